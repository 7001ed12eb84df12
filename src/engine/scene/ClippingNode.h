#pragma once

#include "engine/scene/Node.h"

namespace engine {

// Shows its children only where its stencil node has drawn, or, inverted, only where it has
// not. The stencil is not drawn itself; it is placed in this node's space like a child. With the
// default alpha threshold of 1 every pixel the stencil covers counts, whatever its picture or
// opacity (a transparent colour rectangle makes a hole); below 1 only stencil pixels whose
// alpha exceeds threshold x 255 count. A colour-rectangle stencil that is not rotated clips by
// scissor (inverted: the content is drawn in the bands around it); any other stencil is drawn
// off screen and combined pixel by pixel.
class ClippingNode : public Node {
  public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    // Stencil pixels with alpha above threshold × 255 count as drawn; 1 means "any pixel
    // drawn", the default.
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const DrawState& parent) override;

  private:
    ClippingNode() = default;
    bool scissorable(const DrawState& self) const;

    Node* stencil_ = nullptr;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

// Clips its children to a rectangle of its own space by scissor.
class ClippingRectangleNode : public Node {
  public:
    static ClippingRectangleNode* create(const Rect& region);
    void setClippingRegion(const Rect& region) { region_ = region; }
    const Rect& getClippingRegion() const { return region_; }
    void setClippingEnabled(bool enabled) { enabled_ = enabled; }
    void visit(Renderer& renderer, const DrawState& parent) override;

  private:
    ClippingRectangleNode() = default;
    Rect region_;
    bool enabled_ = true;
};

// Draws the children of `node` through off-screen targets so that only stencil-covered pixels
// (or, inverted, uncovered ones) reach the frame. Shared with the widgets' stencil clipping.
void drawStenciled(Renderer& renderer, const DrawState& self,
                   const std::function<void(Renderer&)>& drawContent,
                   const std::function<void(Renderer&)>& drawStencil, bool inverted,
                   float alphaThreshold);

}  // namespace engine
