#include "engine/renderer/Renderer.h"

#include <SDL.h>

#include <cmath>

#include "engine/renderer/Texture.h"

namespace engine {

namespace {

constexpr float kRadToDeg = 57.29577951308232f;

bool nearly(float a, float b) {
    return std::fabs(a - b) < 0.01f;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, const Affine& designToPixel, int pixelsWide,
                   int pixelsHigh, bool software)
    : renderer_(renderer),
      designToPixel_(designToPixel),
      pixelsWide_(pixelsWide),
      pixelsHigh_(pixelsHigh),
      software_(software) {}

Renderer::PixelQuad Renderer::project(const Rect& quad, const Affine& nodeToWorld) const {
    const Affine m = designToPixel_ * nodeToWorld;
    PixelQuad q{};
    q.p[0] = m.apply({quad.getMinX(), quad.getMinY()});
    q.p[1] = m.apply({quad.getMaxX(), quad.getMinY()});
    q.p[2] = m.apply({quad.getMaxX(), quad.getMaxY()});
    q.p[3] = m.apply({quad.getMinX(), quad.getMaxY()});
    q.minX = q.maxX = q.p[0].x;
    q.minY = q.maxY = q.p[0].y;
    for (const Vec2& p : q.p) {
        q.minX = std::min(q.minX, p.x);
        q.maxX = std::max(q.maxX, p.x);
        q.minY = std::min(q.minY, p.y);
        q.maxY = std::max(q.maxY, p.y);
    }
    return q;
}

bool Renderer::visible(const PixelQuad& q) const {
    float x0 = 0;
    float y0 = 0;
    auto x1 = static_cast<float>(pixelsWide_);
    auto y1 = static_cast<float>(pixelsHigh_);
    if (!clips_.empty()) {
        const Clip& c = clips_.back();
        x0 = std::max(x0, c.x0);
        y0 = std::max(y0, c.y0);
        x1 = std::min(x1, c.x1);
        y1 = std::min(y1, c.y1);
    }
    return q.maxX > x0 && q.minX < x1 && q.maxY > y0 && q.minY < y1 && x1 > x0 && y1 > y0;
}

bool Renderer::isOnScreen(const Rect& quad, const Affine& nodeToWorld) const {
    return visible(project(quad, nodeToWorld));
}

void Renderer::drawTexture(Texture* texture, const TextureRect& src, const Rect& quad,
                           const Affine& nodeToWorld, Color3B color, std::uint8_t opacity) {
    if (stencil_ != StencilMode::None) {
        color = Color3B::white();
        opacity = 255;
    }
    if (texture == nullptr || opacity == 0 || src.w <= 0 || src.h <= 0) {
        return;
    }
    const PixelQuad q = project(quad, nodeToWorld);
    if (!visible(q)) {
        ++culled_;
        return;
    }
    if (stencil_ == StencilMode::Shape) {
        fillQuad(q, {255, 255, 255, 255});
        return;
    }
    SDL_Texture* sdl = texture->getSDLTexture(renderer_);
    if (sdl == nullptr) {
        return;
    }
    ++drawCalls_;
    const SDL_Rect srcRect{src.x, src.y, src.w, src.h};
    const Vec2 u = q.p[1] - q.p[0];  // texture x axis on screen
    const Vec2 v = q.p[3] - q.p[0];  // texture up axis on screen (points up: negative y)
    const float dot = u.x * v.x + u.y * v.y;
    const float ulen = u.length();
    const float vlen = v.length();
    if (ulen > 0 && vlen > 0 && std::fabs(dot) <= 0.001f * ulen * vlen) {
        const float cross = u.x * v.y - u.y * v.x;
        const bool mirrored = cross > 0;
        const Vec2 axis = mirrored ? -u : u;
        const float angle = std::atan2(axis.y, axis.x) * kRadToDeg;
        const Vec2 centre = (q.p[0] + q.p[2]) * 0.5f;
        if (!mirrored && nearly(angle, 0)) {
            if (software_ && copyPixels(texture, sdl, src, centre, ulen, vlen, color, opacity)) {
                return;
            }
            const SDL_FRect dst{centre.x - ulen / 2, centre.y - vlen / 2, ulen, vlen};
            setLooks(sdl, color, opacity);
            SDL_RenderCopyF(renderer_, sdl, &srcRect, &dst);
        } else {
            const SDL_FRect dst{centre.x - ulen / 2, centre.y - vlen / 2, ulen, vlen};
            setLooks(sdl, color, opacity);
            SDL_RenderCopyExF(renderer_, sdl, &srcRect, &dst, angle, nullptr,
                              mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
        return;
    }
    // Skewed: two textured triangles.
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    const float u0 = static_cast<float>(src.x) / tw;
    const float u1 = static_cast<float>(src.x + src.w) / tw;
    const float v0 = static_cast<float>(src.y) / th;
    const float v1 = static_cast<float>(src.y + src.h) / th;
    const SDL_Color c{color.r, color.g, color.b, opacity};
    setLooks(sdl, Color3B::white(), 255);
    const SDL_Vertex vertices[4] = {
        {{q.p[0].x, q.p[0].y}, c, {u0, v1}},
        {{q.p[1].x, q.p[1].y}, c, {u1, v1}},
        {{q.p[2].x, q.p[2].y}, c, {u1, v0}},
        {{q.p[3].x, q.p[3].y}, c, {u0, v0}},
    };
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, sdl, vertices, 4, indices, 6);
}

void Renderer::setLooks(SDL_Texture* texture, Color3B color, std::uint8_t opacity) {
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, opacity);
}

bool Renderer::copyPixels(Texture* texture, SDL_Texture* sdl, const TextureRect& src, Vec2 centre,
                          float w, float h, Color3B color, std::uint8_t opacity) {
    // The software renderer copies whole pixels: its rectangle's corner and size are cut to
    // integers, and a size off the picture's by a rounding error stretches the picture by a
    // pixel at a far higher cost than a copy. The size is taken to the nearest pixel; a picture
    // drawn at its own size is copied as it is, any other from a copy made at that size once.
    const float rw = std::max(1.0f, std::round(w));
    const float rh = std::max(1.0f, std::round(h));
    if (rw == static_cast<float>(src.w) && rh == static_cast<float>(src.h)) {
        // Corners as the renderer cuts them (towards zero), unless only a rounding error keeps
        // them off a whole pixel.
        auto edge = [](float at) {
            const float whole = std::round(at);
            return std::fabs(at - whole) < 0.01f ? whole : std::trunc(at);
        };
        const SDL_Rect part{src.x, src.y, src.w, src.h};
        const SDL_FRect dst{edge(centre.x - rw / 2), edge(centre.y - rh / 2), rw, rh};
        setLooks(sdl, color, opacity);
        SDL_RenderCopyF(renderer_, sdl, &part, &dst);
        return true;
    }
    if (rw > 4096 || rh > 4096) {
        return false;
    }
    SDL_Texture* scaled = texture->getScaledSDLTexture(renderer_, src.x, src.y, src.w, src.h,
                                                       static_cast<int>(rw), static_cast<int>(rh));
    if (scaled == nullptr) {
        return false;
    }
    const SDL_FRect dst{std::round(centre.x - rw / 2), std::round(centre.y - rh / 2), rw, rh};
    setLooks(scaled, color, opacity);
    SDL_RenderCopyF(renderer_, scaled, nullptr, &dst);
    return true;
}

void Renderer::drawFan(Texture* texture, const TextureRect& src, const Rect& quad,
                       const std::vector<Vec2>& fan, const Affine& nodeToWorld, Color3B color,
                       std::uint8_t opacity) {
    if (stencil_ != StencilMode::None) {
        color = Color3B::white();
        opacity = 255;
    }
    if (texture == nullptr || fan.size() < 3 || opacity == 0 || quad.size.width == 0 ||
        quad.size.height == 0) {
        return;
    }
    if (!isOnScreen(quad, nodeToWorld)) {
        ++culled_;
        return;
    }
    SDL_Texture* sdl = texture->getSDLTexture(renderer_);
    if (sdl == nullptr) {
        return;
    }
    setLooks(sdl, Color3B::white(), 255);
    const Affine m = designToPixel_ * nodeToWorld;
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    const SDL_Color c{color.r, color.g, color.b, opacity};
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(fan.size());
    for (const Vec2& p : fan) {
        const Vec2 s = m.apply(p);
        const float fx = (p.x - quad.getMinX()) / quad.size.width;
        const float fy = (p.y - quad.getMinY()) / quad.size.height;
        const float u = (static_cast<float>(src.x) + fx * static_cast<float>(src.w)) / tw;
        const float v = (static_cast<float>(src.y) + (1 - fy) * static_cast<float>(src.h)) / th;
        vertices.push_back({{s.x, s.y}, c, {u, v}});
    }
    std::vector<int> indices;
    for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<int>(i));
        indices.push_back(static_cast<int>(i + 1));
    }
    ++drawCalls_;
    SDL_RenderGeometry(renderer_, sdl, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

void Renderer::fillRect(const Rect& quad, const Affine& nodeToWorld, Color4B color) {
    if (stencil_ != StencilMode::None) {
        color = {255, 255, 255, 255};  // a colour rectangle counts wherever it lies
    }
    if (color.a == 0) {
        return;
    }
    const PixelQuad q = project(quad, nodeToWorld);
    if (!visible(q)) {
        ++culled_;
        return;
    }
    fillQuad(q, color);
}

void Renderer::fillQuad(const PixelQuad& q, Color4B color) {
    ++drawCalls_;
    SDL_SetRenderDrawBlendMode(renderer_,
                               color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    const bool axisAligned = nearly(q.p[0].y, q.p[1].y) && nearly(q.p[0].x, q.p[3].x);
    if (axisAligned) {
        const SDL_FRect r{q.minX, q.minY, q.maxX - q.minX, q.maxY - q.minY};
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    const SDL_Color c{color.r, color.g, color.b, color.a};
    const SDL_Vertex vertices[4] = {
        {{q.p[0].x, q.p[0].y}, c, {0, 0}},
        {{q.p[1].x, q.p[1].y}, c, {0, 0}},
        {{q.p[2].x, q.p[2].y}, c, {0, 0}},
        {{q.p[3].x, q.p[3].y}, c, {0, 0}},
    };
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, vertices, 4, indices, 6);
}

void Renderer::pushClip(const Rect& nodeRect, const Affine& nodeToWorld) {
    const PixelQuad q = project(nodeRect, nodeToWorld);
    pushPixelClip(q.minX, q.minY, q.maxX, q.maxY);
}

void Renderer::pushPixelClip(float x0, float y0, float x1, float y1) {
    Clip c{std::floor(x0 + 0.5f), std::floor(y0 + 0.5f), std::floor(x1 + 0.5f),
           std::floor(y1 + 0.5f)};
    if (!clips_.empty()) {
        const Clip& outer = clips_.back();
        c.x0 = std::max(c.x0, outer.x0);
        c.y0 = std::max(c.y0, outer.y0);
        c.x1 = std::min(c.x1, outer.x1);
        c.y1 = std::min(c.y1, outer.y1);
    }
    clips_.push_back(c);
    applyClip();
}

Rect Renderer::pixelBounds(const Rect& nodeRect, const Affine& nodeToWorld) const {
    const PixelQuad q = project(nodeRect, nodeToWorld);
    return {q.minX, q.minY, q.maxX - q.minX, q.maxY - q.minY};
}

void Renderer::popClip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
    applyClip();
}

void Renderer::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const Clip& c = clips_.back();
    // Far-off or undefined corners (a node scaled to infinity) must not overflow the casts.
    auto px = [](float v) {
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e6f, 1e6f)) : 0;
    };
    const SDL_Rect r{px(c.x0), px(c.y0), std::max(0, px(c.x1) - px(c.x0)),
                     std::max(0, px(c.y1) - px(c.y0))};
    if (r.w == 0 || r.h == 0) {
        // An empty clip: SDL treats an empty rectangle as "no clip", so clip to one pixel that
        // visible() already refuses to draw into.
        const SDL_Rect none{0, 0, 1, 1};
        SDL_RenderSetClipRect(renderer_, &none);
        return;
    }
    SDL_RenderSetClipRect(renderer_, &r);
}

void Renderer::setTarget(SDL_Texture* target) {
    SDL_SetRenderTarget(renderer_, target);
    applyClip();
}

}  // namespace engine
