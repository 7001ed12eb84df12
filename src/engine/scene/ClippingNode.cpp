/*
 * Draws a node's content only where a stencil node covers it, or only where it does not, and
 * offers a plain rectangular clip as a simpler variant. Each visit picks the cheapest way that
 * fits: an ordinary visit without a stencil, scissor rectangles for a plain colour rectangle, and
 * otherwise an off-screen pass. That pass draws content and stencil in turn into one target, reads
 * both back, combines them pixel by pixel on the CPU and draws the result onto the previous
 * target. The stencil is retained but is not a child, so its enter and exit calls are forwarded by
 * hand.
 */
#include "engine/scene/ClippingNode.h"

#include <SDL.h>

#include <cmath>
#include <vector>

#include "engine/renderer/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

ClippingNode::~ClippingNode() {
    if (stencil_ != nullptr) {
        stencil_->release();
    }
}

void ClippingNode::setStencil(Node* stencil) {
    changed();
    // The new stencil is retained before the old one is released, so setting the same node again
    // cannot destroy it.
    if (stencil != nullptr) {
        stencil->retain();
    }
    if (stencil_ != nullptr) {
        // A running node must tell the old stencil to exit before letting it go, and the new one
        // to enter; when not running, onEnter does this later.
        if (running_) {
            stencil_->onExit();
        }
        stencil_->release();
    }
    stencil_ = stencil;
    if (stencil_ != nullptr && running_) {
        stencil_->onEnter();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ != nullptr) {
        stencil_->onEnter();
    }
}

void ClippingNode::onExit() {
    // The reverse of onEnter: the stencil leaves before the node itself does.
    if (stencil_ != nullptr) {
        stencil_->onExit();
    }
    Node::onExit();
}

// True when a scissor rectangle can replace the off-screen pass. Children of the stencil would add
// shapes beyond its rectangle, so they rule it out, as does any stencil that is not a colour
// layer.
bool ClippingNode::scissorable(const DrawState& self) const {
    if (stencil_ == nullptr || stencil_->getChildrenCount() != 0 ||
        dynamic_cast<LayerColor*>(stencil_) == nullptr || !stencil_->isVisible()) {
        return false;
    }
    // The combined transform is tested, not the stencil's own, because this node and its ancestors
    // can also affect the final shape.
    const Affine m = self.transform * stencil_->getNodeToParentTransform();
    return std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f;
}

void ClippingNode::visit(Renderer& renderer, const DrawState& parent) {
    if (!visible_) {
        return;
    }
    if (stencil_ == nullptr) {
        Node::visit(renderer, parent);
        return;
    }
    // Sorted once up front, since the content function below may run several times in one visit.
    sortAllChildren();
    const DrawState self = childState(parent);
    auto content = [&](Renderer& r) {
        visitChildren(r, self, true);
        draw(r, self);
        visitChildren(r, self, false);
    };
    if (scissorable(self)) {
        // A colour rectangle: clip by scissor; inverted, draw the content in the up to four
        // bands around the hole.
        const Affine m = self.transform * stencil_->getNodeToParentTransform();
        if (!inverted_) {
            renderer.pushClip(stencil_->getContentRect(), m);
            content(renderer);
            renderer.popClip();
            return;
        }
        const Rect hole = renderer.pixelBounds(stencil_->getContentRect(), m);
        const auto w = static_cast<float>(renderer.getPixelsWide());
        const auto h = static_cast<float>(renderer.getPixelsHigh());
        // On a 100x80 target with a hole from (20,10) to (60,50), the bands are (0,0)-(100,10),
        // (0,50)-(100,80), (0,10)-(20,50) and (60,10)-(100,50). They do not overlap, so
        // translucent content is not blended twice.
        const float bands[4][4] = {
            {0, 0, w, hole.getMinY()},                            // above
            {0, hole.getMaxY(), w, h},                            // below
            {0, hole.getMinY(), hole.getMinX(), hole.getMaxY()},  // left
            {hole.getMaxX(), hole.getMinY(), w, hole.getMaxY()},  // right
        };
        for (const auto& b : bands) {
            // Skips bands under half a pixel in either direction, including negative ones from a
            // hole that reaches past the edge. A hole over the whole target therefore draws
            // nothing.
            if (b[2] - b[0] < 0.5f || b[3] - b[1] < 0.5f) {
                continue;
            }
            renderer.pushPixelClip(b[0], b[1], b[2], b[3]);
            content(renderer);
            renderer.popClip();
        }
        return;
    }
    drawStenciled(
        renderer, self, content,
        [&](Renderer& r) {
            // With the default threshold any drawn pixel counts (even a transparent one);
            // below it the stencil pictures' own alpha decides.
            r.setStencilMode(alphaThreshold_ >= 1 ? Renderer::StencilMode::Shape
                                                  : Renderer::StencilMode::Alpha);
            stencil_->visit(r, self);
            // The same renderer goes on to draw ordinary nodes, so the stencil mode must not
            // outlast the stencil.
            r.setStencilMode(Renderer::StencilMode::None);
        },
        inverted_, alphaThreshold_);
}

namespace {

// Reads the current render target into tightly packed rows, w * 4 bytes each, so content and mask
// can be walked with one index.
std::vector<Uint32> capture(SDL_Renderer* sdl, int w, int h) {
    std::vector<Uint32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                         w * static_cast<int>(sizeof(Uint32)));
    return pixels;
}

// Leaves every pixel at zero, which the mask test reads as not covered by the stencil.
void clearTransparent(SDL_Renderer* sdl) {
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
}

}  // namespace

// Costs two full read-backs and one upload per call, which is why visit prefers scissoring. Both
// callbacks must draw through the renderer they are given, into whatever target is current.
void drawStenciled(Renderer& renderer, const DrawState& /*self*/,
                   const std::function<void(Renderer&)>& drawContent,
                   const std::function<void(Renderer&)>& drawStencil, bool inverted,
                   float alphaThreshold) {
    SDL_Renderer* sdl = renderer.getSDLRenderer();
    const int w = renderer.getPixelsWide();
    const int h = renderer.getPixelsHigh();
    SDL_Texture* previous = SDL_GetRenderTarget(sdl);
    SDL_Texture* target =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (target == nullptr) {
        drawContent(renderer);  // no off-screen target: draw unclipped rather than nothing
        return;
    }
    renderer.setTarget(target);
    SDL_RenderSetClipRect(sdl, nullptr);
    clearTransparent(sdl);
    renderer.setTarget(target);
    drawContent(renderer);
    // Pending draws must reach the target before it is read; the same holds for the stencil
    // further down.
    renderer.flush();
    std::vector<Uint32> content = capture(sdl, w, h);
    // Drawing the content may have left a clip behind, which would cut the stencil, so it is
    // removed before the second pass.
    SDL_RenderSetClipRect(sdl, nullptr);
    clearTransparent(sdl);
    renderer.setTarget(target);
    drawStencil(renderer);
    renderer.flush();
    const std::vector<Uint32> mask = capture(sdl, w, h);
    // The old target comes back before the off-screen one is destroyed, and the result is later
    // drawn onto it.
    renderer.setTarget(previous);
    SDL_DestroyTexture(target);

    // Keep content where the stencil says so. Content drawn onto a transparent target holds
    // colours multiplied by their alpha; undo that so the blend below is right.
    const auto limit = static_cast<Uint32>(std::clamp(alphaThreshold, 0.0f, 1.0f) * 255.0f);
    for (std::size_t i = 0; i < content.size(); ++i) {
        const Uint32 stencilAlpha = mask[i] >> 24;
        const bool covered = alphaThreshold >= 1 ? stencilAlpha > 0 : stencilAlpha > limit;
        // Covers both modes in one test: normally uncovered pixels are cleared, inverted the
        // covered ones are.
        if (covered == inverted) {
            content[i] = 0;
            continue;
        }
        const Uint32 p = content[i];
        const Uint32 a = p >> 24;
        // Alpha 0 would divide by zero and alpha 255 needs no change. Full red at alpha 128 is
        // stored as 128, and 128 * 255 / 128 restores 255; the cap handles rounding, where a
        // stored 129 would give 256.
        if (a != 0 && a != 255) {
            const Uint32 r = std::min<Uint32>(255, ((p >> 16) & 0xFF) * 255 / a);
            const Uint32 g = std::min<Uint32>(255, ((p >> 8) & 0xFF) * 255 / a);
            const Uint32 b = std::min<Uint32>(255, (p & 0xFF) * 255 / a);
            content[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    SDL_Texture* result =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (result == nullptr) {
        return;
    }
    // The pitch matches the packed rows from capture, and blending then expects the straight
    // colours restored above.
    SDL_UpdateTexture(result, nullptr, content.data(), w * static_cast<int>(sizeof(Uint32)));
    SDL_SetTextureBlendMode(result, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(sdl, result, nullptr, nullptr);
    SDL_DestroyTexture(result);
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& region) {
    auto* node = new ClippingRectangleNode();
    node->region_ = region;
    node->autorelease();
    return node;
}

void ClippingRectangleNode::visit(Renderer& renderer, const DrawState& parent) {
    if (!enabled_ || !visible_) {
        // Without a clip pushed there is none to pop, so this path returns before the paired calls
        // below.
        Node::visit(renderer, parent);
        return;
    }
    const DrawState self = childState(parent);
    // The region is given in this node's own space, hence its own transform here, while
    // Node::visit still receives the parent's state.
    renderer.pushClip(region_, self.transform);
    Node::visit(renderer, parent);
    renderer.popClip();
}

}  // namespace engine
