#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture;

// Pixel rectangle of a texture, origin top-left.
struct TextureRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The drawing context of one frame. Nodes hand it quads in their own space together with their
// node-to-design transform; it maps design space to the view's pixels, drops what lies outside
// the visible area (or the current clip) and picks the cheapest SDL call for the quad: a plain
// copy, a rotated or mirrored copy, or a textured triangle pair for skewed transforms.
class Renderer {
  public:
    Renderer(SDL_Renderer* renderer, const Affine& designToPixel, int pixelsWide, int pixelsHigh,
             bool software);

    SDL_Renderer* getSDLRenderer() const { return renderer_; }
    const Affine& getDesignToPixel() const { return designToPixel_; }

    // Draws `src` of `texture` stretched over the node-space rectangle `quad` (bottom-left origin).
    void drawTexture(Texture* texture, const TextureRect& src, const Rect& quad,
                     const Affine& nodeToWorld, Color3B color, std::uint8_t opacity);
    void fillRect(const Rect& quad, const Affine& nodeToWorld, Color4B color);
    // A triangle fan (fan[0] is the centre) cut out of `src` stretched over `quad`: texture
    // coordinates follow from where each node-space point lies in `quad`.
    void drawFan(Texture* texture, const TextureRect& src, const Rect& quad,
                 const std::vector<Vec2>& fan, const Affine& nodeToWorld, Color3B color,
                 std::uint8_t opacity);

    // Scissor clipping in design space; clips nest by intersection.
    void pushClip(const Rect& nodeRect, const Affine& nodeToWorld);
    // The same with a rectangle of frame pixels (x0, y0 top-left, x1, y1 bottom-right).
    void pushPixelClip(float x0, float y0, float x1, float y1);
    void popClip();
    // The pixel rectangle a node-space rectangle covers (its bounds).
    Rect pixelBounds(const Rect& nodeRect, const Affine& nodeToWorld) const;

    // While drawing a stencil, what counts is where something is drawn, not how it looks:
    // Shape draws every quad as solid white whatever its picture or opacity (any drawn pixel
    // counts); Alpha draws pictures with their own alpha at full opacity (for thresholds).
    enum class StencilMode { None, Shape, Alpha };
    void setStencilMode(StencilMode mode) { stencil_ = mode; }
    StencilMode getStencilMode() const { return stencil_; }

    // True when the node-space rectangle under `nodeToWorld` touches the drawable area.
    bool isOnScreen(const Rect& quad, const Affine& nodeToWorld) const;

    // Redirects drawing into `target` (an SDL render target of the frame's size) or back to the
    // frame when null. Used by stencil clipping.
    void setTarget(SDL_Texture* target);
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }

    unsigned getDrawCalls() const { return drawCalls_; }
    unsigned getCulled() const { return culled_; }

  private:
    struct PixelQuad {
        Vec2 p[4];  // bottom-left, bottom-right, top-right, top-left in pixels (y down)
        float minX, minY, maxX, maxY;
    };
    PixelQuad project(const Rect& quad, const Affine& nodeToWorld) const;
    bool visible(const PixelQuad& q) const;
    void applyClip();
    // Sets the tint and opacity `texture` is copied with.
    static void setLooks(SDL_Texture* texture, Color3B color, std::uint8_t opacity);
    // The software renderer's copy of an upright, unmirrored quad of size (w, h) around `centre`
    // (pixels); false when it has to be stretched by the renderer instead.
    bool copyPixels(Texture* texture, SDL_Texture* sdl, const TextureRect& src, Vec2 centre,
                    float w, float h, Color3B color, std::uint8_t opacity);

    SDL_Renderer* renderer_;
    Affine designToPixel_;
    int pixelsWide_;
    int pixelsHigh_;
    bool software_;
    struct Clip {
        float x0, y0, x1, y1;
    };
    std::vector<Clip> clips_;
    StencilMode stencil_ = StencilMode::None;
    void fillQuad(const PixelQuad& q, Color4B color);
    unsigned drawCalls_ = 0;
    unsigned culled_ = 0;
};

}  // namespace engine
