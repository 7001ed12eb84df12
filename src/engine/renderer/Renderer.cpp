/*
 * Turns drawing requests into a queue of draw records and hands them to SDL later, so that hidden
 * draws can be skipped and unchanged parts of a frame left alone. A request is projected to frame
 * pixels, tested against the frame and the current clip, then queued with the pixels it may touch
 * and those it surely replaces. flush() plays the queue at once; flushChanges() compares it with
 * the last frame's record and replays it just inside the rectangles that differ. Queued draws
 * refer to clips, vertices and indices by position in shared lists, so those lists must live until
 * the queue has been run, and are emptied or swapped together with it.
 */
#include "engine/renderer/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/renderer/Texture.h"

namespace engine {

namespace {

// std::atan2 gives radians, while SDL_RenderCopyExF takes its angle in degrees.
constexpr float kRadToDeg = 57.29577951308232f;

// The tolerance of a hundredth serves both pixel positions in fillQuad() and degrees in
// drawTexture().
bool nearly(float a, float b) {
    return std::fabs(a - b) < 0.01f;
}

}  // namespace

// The clip list starts with one default entry, the same state that clipState() gives for an empty
// stack, so that draws made before the first pushClip() have an entry to refer to.
Renderer::Renderer(SDL_Renderer* renderer, const Affine& designToPixel, int pixelsWide,
                   int pixelsHigh, bool software)
    : renderer_(renderer),
      designToPixel_(designToPixel),
      pixelsWide_(pixelsWide),
      pixelsHigh_(pixelsHigh),
      software_(software),
      clipStates_(1) {
    draws_.reserve(256);
}

// The corners run round the quad from the node's minimum corner: p[1] lies along x from p[0], p[3]
// along y. The texture coordinates and the triangle indices elsewhere depend on this order. With a
// 100 pixel high frame at scale 1 and y flipped, a rectangle at (10, 20) of size 30 by 40 gives
// p[0] = (10, 80), p[3] = (10, 40), minY = 40 and maxY = 80.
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

// The comparisons are strict, so a quad that merely touches the edge of the area is refused, and
// so is anything under an empty clip. The test uses the quad's bounding box, so a rotated quad may
// pass although none of its pixels fall inside.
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

// Picks the cheapest form that shows the quad correctly: a plain copy when upright, a rotated or
// flipped copy while its sides stay at right angles, and two triangles when it is skewed.
void Renderer::drawTexture(Texture* texture, const TextureRect& src, const Rect& quad,
                           const Affine& nodeToWorld, Color3B color, std::uint8_t opacity) {
    // This comes before the opacity test on purpose: while a stencil is in use, a picture with
    // opacity 0 still has to be drawn, so it must not return early below.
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
    // In this mode the whole quad counts, whatever the picture's own transparent pixels; in the
    // other stencil modes the picture itself is drawn, in white.
    if (stencil_ == StencilMode::Shape) {
        fillQuad(q, {255, 255, 255, 255});
        return;
    }
    Draw draw;
    draw.texture = texture;
    // sameAs() compares this number between frames and not the texture pointer.
    draw.serial = texture->getSerial();
    draw.src = src;
    draw.color = {color.r, color.g, color.b, opacity};
    // An opaque picture at full opacity replaces the pixels it is copied onto, tinted or not.
    const bool opaque = texture->isOpaque() && opacity == 255;
    const Vec2 u = q.p[1] - q.p[0];  // texture x axis on screen
    const Vec2 v = q.p[3] - q.p[0];  // texture up axis on screen (points up: negative y)
    // The comparison with zero is exact. A quad that is off by a rounding error goes to the
    // general case below, which drops very small angles itself.
    if (u.y == 0 && v.x == 0 && u.x > 0 && v.y < 0) {
        // Upright and unmirrored, as nearly every picture is: no angle to find.
        const Vec2 centre = (q.p[0] + q.p[2]) * 0.5f;
        // v.y is negative here, so adding half of it moves up to the top edge: with centre.y = 60
        // and v.y = -40 the copy starts at y = 40 and is 40 high.
        draw.x = centre.x - u.x / 2;
        draw.y = centre.y + v.y / 2;
        draw.w = u.x;
        draw.h = -v.y;
        // Other renderers fill pixels by their centres, so the touched pixels can be told closely.
        // The software renderer gets a whole-pixel copy, or, where that is refused, loose bounds
        // that cover nothing.
        if (!software_) {
            keepCentred(draw, q.minX, q.minY, q.maxX, q.maxY, opaque);
        } else if (!keepPixelCopy(draw, centre, opaque)) {
            keep(draw, outer(q.minX, q.minY, q.maxX, q.maxY), false);
        }
        return;
    }
    const float dot = u.x * v.x + u.y * v.y;
    const float ulen = u.length();
    const float vlen = v.length();
    // The dot product is measured against both lengths, so the test is for the angle and does not
    // depend on the quad's size: the sides may be about 0.06 degrees off a right angle.
    // Zero-length sides are kept out, since they have no direction.
    if (ulen > 0 && vlen > 0 && std::fabs(dot) <= 0.001f * ulen * vlen) {
        // With y pointing down, an unmirrored upright quad has u = (w, 0) and v = (0, -h), so the
        // cross product is negative; a positive one means a mirror image. SDL flips horizontally
        // before it rotates, so the angle is taken from -u: u = (-30, 0) gives a flip at angle 0,
        // and a picture turned upside down by a vertical mirror gives a flip with a half turn.
        const float cross = u.x * v.y - u.y * v.x;
        const bool mirrored = cross > 0;
        const Vec2 axis = mirrored ? -u : u;
        const float angle = std::atan2(axis.y, axis.x) * kRadToDeg;
        const Vec2 centre = (q.p[0] + q.p[2]) * 0.5f;
        // This is the rectangle before rotation, placed about the quad's centre, because SDL turns
        // it about its own middle when no other point is given.
        draw.x = centre.x - ulen / 2;
        draw.y = centre.y - vlen / 2;
        draw.w = ulen;
        draw.h = vlen;
        // An angle below a hundredth of a degree is dropped, so that the picture can still take
        // the cheaper plain copy.
        if (!mirrored && nearly(angle, 0)) {
            if (software_ && keepPixelCopy(draw, centre, opaque)) {
                return;
            }
        } else {
            draw.kind = Draw::Kind::CopyEx;
            draw.angle = angle;
            draw.mirrored = mirrored;
        }
        keep(draw, outer(q.minX, q.minY, q.maxX, q.maxY), false);
        return;
    }
    // Skewed: two textured triangles.
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    // Texture rows count from the top while the quad's p[0] and p[1] are its bottom corners, so
    // those two take v1, the lower edge of the source rectangle.
    const float u0 = static_cast<float>(src.x) / tw;
    const float u1 = static_cast<float>(src.x + src.w) / tw;
    const float v0 = static_cast<float>(src.y) / th;
    const float v1 = static_cast<float>(src.y + src.h) / th;
    const Color4B c{color.r, color.g, color.b, opacity};
    const Vertex corners[4] = {
        {q.p[0], c, {u0, v1}},
        {q.p[1], c, {u1, v1}},
        {q.p[2], c, {u1, v0}},
        {q.p[3], c, {u0, v0}},
    };
    // Both triangles share the diagonal from p[0] to p[2].
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    keepTriangles(texture, corners, 4, kQuad, 6, q, true);
}

// Returns false with the draw unchanged when a whole-pixel copy is not possible, so the caller can
// still queue it as it was. On success the bounds are exactly the pixels written, which lets an
// opaque picture count as covering them.
bool Renderer::keepPixelCopy(Draw& draw, Vec2 centre, bool opaque) {
    // The software renderer copies whole pixels: its rectangle's corner and size are cut to
    // integers, and a size off the picture's by a rounding error stretches the picture by a
    // pixel at a far higher cost than a copy. The size is taken to the nearest pixel; a picture
    // drawn at its own size is copied as it is, any other from a copy made at that size once.
    const float rw = std::max(1.0f, std::round(draw.w));
    const float rh = std::max(1.0f, std::round(draw.h));
    const bool ownSize =
        rw == static_cast<float>(draw.src.w) && rh == static_cast<float>(draw.src.h);
    // The limit holds for scaled copies alone, as those need a new texture of that size; a picture
    // at its own size needs none.
    if (!ownSize && (rw > 4096 || rh > 4096)) {
        return false;
    }
    // At its own size, corners as the renderer cuts them (towards zero), unless only a rounding
    // error keeps them off a whole pixel; scaled, to the nearest pixel.
    auto edge = [ownSize](float at) {
        const float whole = std::round(at);
        // At its own size 10.7 becomes 10 but 10.995 becomes 11; scaled, 10.7 becomes 11.
        return !ownSize || std::fabs(at - whole) < 0.01f ? whole : std::trunc(at);
    };
    const float x = edge(centre.x - rw / 2);
    const float y = edge(centre.y - rh / 2);
    // Written as a negated test so that NaN is refused as well; the limit keeps the integer casts
    // below in range.
    if (!(std::fabs(x) < 1e6f && std::fabs(y) < 1e6f)) {
        return false;
    }
    if (!ownSize) {
        // A scaled width above zero tells run() to ask the texture for a copy of this size.
        draw.scaledW = static_cast<int>(rw);
        draw.scaledH = static_cast<int>(rh);
    }
    draw.x = x;
    draw.y = y;
    draw.w = rw;
    draw.h = rh;
    const int left = static_cast<int>(x);
    const int top = static_cast<int>(y);
    keep(draw, {left, top, left + static_cast<int>(rw), top + static_cast<int>(rh)}, opaque);
    return true;
}

// The span 10.2 to 20.5 becomes 9 to 22. Undefined or infinite edges give the widest span, which
// keep() then cuts to the frame, so the draw is redrawn too widely rather than missed.
Renderer::Box Renderer::outer(float x0, float y0, float x1, float y1) {
    // A pixel beyond the bounds on every side: what the renderer's own rounding may touch.
    auto at = [](float v, bool up) {
        if (!std::isfinite(v)) {
            return up ? 1000000 : -1000000;
        }
        const float edge = up ? std::ceil(v) + 1 : std::floor(v) - 1;
        return static_cast<int>(std::clamp(edge, -1e6f, 1e6f));
    };
    return {at(x0, false), at(y0, false), at(x1, true), at(y1, true)};
}

// The frame cut by the clip in force, in the same whole pixels that SDL is given, where visible()
// works on the unconverted clip.
Renderer::Box Renderer::drawable() const {
    Box box{0, 0, pixelsWide_, pixelsHigh_};
    const ClipState& c = clipStates_[clip_];
    if (c.on) {
        box.x0 = std::max(box.x0, c.x);
        box.y0 = std::max(box.y0, c.y);
        box.x1 = std::min(box.x1, c.x + c.w);
        box.y1 = std::min(box.y1, c.y + c.h);
    }
    return box;
}

// Every box is cut to the drawable area before it is stored. markHidden() depends on this: it uses
// the boxes to address rows and bits of the frame without a check of its own. A covering draw
// thereby claims no pixel outside its clip.
void Renderer::keep(Draw draw, Box bounds, bool covers) {
    const Box area = drawable();
    bounds.x0 = std::max(bounds.x0, area.x0);
    bounds.y0 = std::max(bounds.y0, area.y0);
    bounds.x1 = std::min(bounds.x1, area.x1);
    bounds.y1 = std::min(bounds.y1, area.y1);
    if (bounds.empty()) {
        ++culled_;
        return;
    }
    draw.bounds = bounds;
    draw.covered = covers ? bounds : Box{};
    draw.clip = clip_;
    draws_.push_back(draw);
}

// Finds two boxes for renderers that sample at pixel centres: a slightly larger one for the pixels
// that may change and a slightly smaller one for those surely replaced. Mixing them up would
// either leave old pixels behind or hide a draw that still shows at the edge.
void Renderer::keepCentred(Draw draw, float x0, float y0, float x1, float y1, bool opaque) {
    if (!(std::fabs(x0) < 1e6f && std::fabs(y0) < 1e6f && std::fabs(x1) < 1e6f &&
          std::fabs(y1) < 1e6f)) {
        keep(draw, outer(x0, y0, x1, y1), false);
        return;
    }
    // A pixel is drawn when its centre lies inside the quad; one on an edge may go either way,
    // so it counts as touched but not as replaced.
    constexpr float kEdge = 0.001f;
    // A left edge at 10.5 passes through the centre of pixel 10: with -kEdge the first pixel is
    // 10, with +kEdge it is 11, so pixel 10 is touched but not covered. Likewise a right edge at
    // 20.5 ends before 21 for touched and before 20 for covered.
    auto first = [](float v, float e) { return static_cast<int>(std::ceil(v - 0.5f + e)); };
    auto end = [](float v, float e) { return static_cast<int>(std::floor(v - 0.5f + e)) + 1; };
    const Box touched{first(x0, -kEdge), first(y0, -kEdge), end(x1, kEdge), end(y1, kEdge)};
    // keep() may drop the draw, and then draws_.back() would be a different one; the count shows
    // whether this draw was added.
    const std::size_t before = draws_.size();
    keep(draw, touched, false);
    if (!opaque || draws_.size() == before) {
        return;
    }
    // Cut again to the stored bounds, because keep() has narrowed those to the clip and the frame.
    Box inner{first(x0, kEdge), first(y0, kEdge), end(x1, -kEdge), end(y1, -kEdge)};
    const Box& bounds = draws_.back().bounds;
    inner.x0 = std::max(inner.x0, bounds.x0);
    inner.y0 = std::max(inner.y0, bounds.y0);
    inner.x1 = std::min(inner.x1, bounds.x1);
    inner.y1 = std::min(inner.y1, bounds.y1);
    if (!inner.empty()) {
        draws_.back().covered = inner;
    }
}

// Copies the geometry into the shared lists and stores where it begins, so the caller's arrays may
// be temporary. The indices count from the draw's own first vertex, not from the start of the
// shared list. Triangles are never taken to cover what lies below them.
void Renderer::keepTriangles(Texture* texture, const Vertex* vertices, int count,
                             const int* indices, int indexCount, const PixelQuad& q, bool blend) {
    Draw draw;
    draw.kind = Draw::Kind::Triangles;
    draw.texture = texture;
    draw.blend = blend;
    draw.first = static_cast<std::uint32_t>(vertices_.size());
    draw.vertices = static_cast<std::uint32_t>(count);
    draw.firstIndex = static_cast<std::uint32_t>(indices_.size());
    draw.indices = static_cast<std::uint32_t>(indexCount);
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    indices_.insert(indices_.end(), indices, indices + indexCount);
    keep(draw, outer(q.minX, q.minY, q.maxX, q.maxY), false);
}

// Draws the part of a picture that lies inside a polygon, given in the node's coordinates. The
// polygon should stay within the quad: both the visibility test and the redrawn bounds come from
// the quad's corners and not from the points.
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
    const PixelQuad q = project(quad, nodeToWorld);
    if (!visible(q)) {
        ++culled_;
        return;
    }
    const Affine m = designToPixel_ * nodeToWorld;
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    const Color4B c{color.r, color.g, color.b, opacity};
    std::vector<Vertex> vertices;
    vertices.reserve(fan.size());
    for (const Vec2& p : fan) {
        // Each point's place in the quad, from 0 to 1, picks its place in the source rectangle.
        // The vertical share is turned over as rows count from the top: with src.y = 0, src.h = 64
        // and a texture 128 high, the bottom edge gets v = 0.5 and the top edge v = 0. Sides of
        // length zero were refused above, as they would divide by zero.
        const float fx = (p.x - quad.getMinX()) / quad.size.width;
        const float fy = (p.y - quad.getMinY()) / quad.size.height;
        const float u = (static_cast<float>(src.x) + fx * static_cast<float>(src.w)) / tw;
        const float v = (static_cast<float>(src.y) + (1 - fy) * static_cast<float>(src.h)) / th;
        vertices.push_back({m.apply(p), c, {u, v}});
    }
    std::vector<int> indices;
    // Five points give the triangles 0 1 2, 0 2 3 and 0 3 4. This fills the polygon correctly when
    // the whole of it can be seen from point 0, as in a convex one.
    for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<int>(i));
        indices.push_back(static_cast<int>(i + 1));
    }
    keepTriangles(texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                  static_cast<int>(indices.size()), q, true);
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

// Fills the whole frame whatever the clip in force, which is why it does not go through keep().
// With an opaque colour it also hides the draws queued before it, so they are not sent at all.
void Renderer::clear(Color4B color) {
    Draw draw;
    draw.kind = Draw::Kind::Fill;
    draw.blend = false;
    draw.color = color;
    draw.w = static_cast<float>(pixelsWide_);
    draw.h = static_cast<float>(pixelsHigh_);
    draw.bounds = {0, 0, pixelsWide_, pixelsHigh_};
    if (color.a == 255) {
        draw.covered = draw.bounds;
    }
    // The unclipped state is added for this draw alone; clip_ stays as it is, so later draws keep
    // their clip.
    clipStates_.push_back({});
    draw.clip = static_cast<std::uint32_t>(clipStates_.size() - 1);
    draws_.push_back(draw);
}

// Uses a plain rectangle where the sides follow the axes, and two triangles otherwise. A rectangle
// given a quarter turn also takes the triangles, since p[0] and p[1] then differ in y.
void Renderer::fillQuad(const PixelQuad& q, Color4B color) {
    const bool opaque = color.a == 255;
    const bool axisAligned = nearly(q.p[0].y, q.p[1].y) && nearly(q.p[0].x, q.p[3].x);
    if (axisAligned) {
        Draw draw;
        draw.kind = Draw::Kind::Fill;
        draw.blend = !opaque;
        draw.color = color;
        draw.x = q.minX;
        draw.y = q.minY;
        draw.w = q.maxX - q.minX;
        draw.h = q.maxY - q.minY;
        // On whole pixels, an opaque fill replaces exactly its rectangle.
        auto whole = [](float v) { return std::fabs(v - std::round(v)) < 0.001f; };
        // The size limits keep the casts to integers from overflowing, and an undefined value
        // already fails whole(). Positions within a thousandth are snapped, so that the rectangle
        // drawn and the one recorded as covered are the same.
        if (opaque && whole(draw.x) && whole(draw.y) && whole(draw.w) && whole(draw.h) &&
            std::fabs(draw.x) < 1e6f && std::fabs(draw.y) < 1e6f && draw.w < 1e6f &&
            draw.h < 1e6f) {
            draw.x = std::round(draw.x);
            draw.y = std::round(draw.y);
            draw.w = std::round(draw.w);
            draw.h = std::round(draw.h);
            const int x = static_cast<int>(draw.x);
            const int y = static_cast<int>(draw.y);
            keep(draw, {x, y, x + static_cast<int>(draw.w), y + static_cast<int>(draw.h)}, true);
            return;
        }
        if (!software_) {
            keepCentred(draw, q.minX, q.minY, q.maxX, q.maxY, opaque);
            return;
        }
        keep(draw, outer(q.minX, q.minY, q.maxX, q.maxY), false);
        return;
    }
    // There is no texture, so the texture coordinates are mere filler.
    const Vertex corners[4] = {
        {q.p[0], color, {0, 0}},
        {q.p[1], color, {0, 0}},
        {q.p[2], color, {0, 0}},
        {q.p[3], color, {0, 0}},
    };
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    keepTriangles(nullptr, corners, 4, kQuad, 6, q, !opaque);
}

void Renderer::flush() {
    if (draws_.empty()) {
        return;
    }
    // Part of the frame is now on the target and gone from the queue, so flushChanges() can no
    // longer compare this frame with the last one and plays the rest without a record.
    flushedEarly_ = true;
    markHidden();
    runAll(nullptr);
    discard();
}

void Renderer::markHidden() {
    if (!skipHidden_) {
        return;
    }
    // From the top down: a draw is hidden when the opaque draws above it have covered its
    // every pixel; the pixels covered so far are kept one bit each.
    const int words = (pixelsWide_ + 63) / 64;
    // Rows start on a new word: a frame 100 pixels wide takes 2 words a row, the last of them
    // partly unused.
    covered_.assign(static_cast<std::size_t>(words) * static_cast<std::size_t>(pixelsHigh_), 0);
    bool any = false;
    for (auto it = draws_.rbegin(); it != draws_.rend(); ++it) {
        // A hidden draw adds no covered pixels of its own, as they lie within bounds that are
        // covered already. While nothing is covered the bit test is skipped.
        if (any && allCovered(it->bounds, words)) {
            it->hidden = true;
            ++hidden_;
        } else if (!it->covered.empty() &&
                   (it->texture == nullptr || it->texture->getSDLTexture(renderer_) != nullptr)) {
            // (A picture the renderer cannot take draws nothing, and covers nothing.)
            cover(it->covered, words);
            any = true;
        }
    }
}

namespace {

// Boxes that do not meet give a reversed result, which callers must test with empty() or measure
// with area().
Renderer::Box intersect(const Renderer::Box& a, const Renderer::Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Renderer::Box unite(const Renderer::Box& a, const Renderer::Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

long long area(const Renderer::Box& b) {
    // One factor is widened before the multiplication, so the product is computed in 64 bits.
    return b.empty() ? 0 : static_cast<long long>(b.x1 - b.x0) * (b.y1 - b.y0);
}

// Adds `box` to a few rectangles: merged with the one it wastes least pixels with when that
// waste is small or the rectangles are many, so that a frame is drawn in a few passes.
void addChanged(std::vector<Renderer::Box>& boxes, Renderer::Box box) {
    if (box.empty()) {
        return;
    }
    constexpr std::size_t kMostBoxes = 6;
    constexpr long long kSmallWaste = 64 * 64;
    for (;;) {
        std::size_t best = boxes.size();
        long long bestWaste = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // The pixels the merged rectangle would hold that neither box does; the overlap is
            // added back because it was subtracted twice. Two 10 by 10 boxes with a gap of 10
            // between them waste 300 - 200 = 100.
            const long long waste = area(unite(boxes[i], box)) - area(boxes[i]) - area(box) +
                                    area(intersect(boxes[i], box));
            if (best == boxes.size() || waste < bestWaste) {
                best = i;
                bestWaste = waste;
            }
        }
        // A box stays separate when there is nothing to merge with, or when merging wastes more
        // than 4096 pixels and there are fewer than six boxes. Otherwise the loop goes on, and it
        // must end, as each merge takes one box out of the list.
        if (best == boxes.size() || (bestWaste > kSmallWaste && boxes.size() < kMostBoxes)) {
            boxes.push_back(box);
            return;
        }
        // The merged rectangle may now be worth merging with another: take it out and add it
        // again.
        box = unite(boxes[best], box);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(best));
    }
}

bool sameBox(const Renderer::Box& a, const Renderer::Box& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

bool sameColor(Color4B a, Color4B b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

// Tells whether two draws have the same recorded settings, judged by values. The positions in the
// shared lists are left out, because an earlier insertion shifts them without changing the
// picture. A NaN differs from itself, so a draw with one is redrawn.
bool Renderer::sameAs(const Draw& mine, const Draw& old, const FrameRecord& last) const {
    if (mine.kind != old.kind || mine.serial != old.serial || mine.blend != old.blend ||
        mine.mirrored != old.mirrored || !sameBox(mine.bounds, old.bounds) || mine.x != old.x ||
        mine.y != old.y || mine.w != old.w || mine.h != old.h || mine.angle != old.angle ||
        !sameColor(mine.color, old.color) || mine.src.x != old.src.x || mine.src.y != old.src.y ||
        mine.src.w != old.src.w || mine.src.h != old.src.h || mine.scaledW != old.scaledW ||
        mine.scaledH != old.scaledH || mine.vertices != old.vertices ||
        mine.indices != old.indices) {
        return false;
    }
    // The two indices belong to different lists, so the clips they point at are compared instead.
    const ClipState& a = clipStates_[mine.clip];
    const ClipState& b = last.clips[old.clip];
    if (a.on != b.on || (a.on && (a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h))) {
        return false;
    }
    for (std::uint32_t i = 0; i < mine.vertices; ++i) {
        const Vertex& v = vertices_[mine.first + i];
        const Vertex& w = last.vertices[old.first + i];
        if (v.at.x != w.at.x || v.at.y != w.at.y || v.uv.x != w.uv.x || v.uv.y != w.uv.y ||
            !sameColor(v.color, w.color)) {
            return false;
        }
    }
    return std::equal(indices_.begin() + mine.firstIndex,
                      indices_.begin() + mine.firstIndex + mine.indices,
                      last.indices.begin() + old.firstIndex);
}

// Draws what differs from the last frame and then makes this frame the record for the next.
// stalePixels says that the target does not hold the last frame, so that any change at all leads
// to a whole redraw. The result is false when no changed rectangle was found.
bool Renderer::flushChanges(FrameRecord& last, bool stalePixels,
                            const std::function<void()>& beforeWhole) {
    markHidden();
    changed_.clear();
    const Box frame{0, 0, pixelsWide_, pixelsHigh_};
    if (flushedEarly_ || !last.valid) {
        if (!flushedEarly_ && beforeWhole) {
            beforeWhole();
        }
        runAll(nullptr);
        changed_.push_back(frame);
        // After an early flush the queue holds just the end of the frame. Such a record would be
        // incomplete, so it is marked invalid and the next frame is drawn whole.
        last.valid = false;
        if (!flushedEarly_) {
            record(last);
        }
        discard();
        return true;
    }
    // Both frames' draws in order: a draw found in both, the same, keeps its pixels; every
    // other one, dropped, added or changed, is drawn again with all that lies above or below
    // it. Matches keep their order, so a pixel outside the changed rectangles is made by the
    // same draws, in the same order, in both frames.
    constexpr std::size_t kLookAhead = 16;
    const std::vector<Draw>& old = last.draws;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < old.size() || j < draws_.size()) {
        if (i < old.size() && j < draws_.size() && sameAs(draws_[j], old[i], last)) {
            ++i;
            ++j;
            continue;
        }
        std::size_t dropped = 0;
        std::size_t added = 0;
        // Looks for the nearest point where the two lists meet again. With old draws A B C and new
        // draws A C, the mismatch at B finds C one step on, so B alone counts as dropped and its
        // area is redrawn.
        for (std::size_t k = 1; k <= kLookAhead; ++k) {
            if (j < draws_.size() && i + k < old.size() && sameAs(draws_[j], old[i + k], last)) {
                dropped = k;
                break;
            }
            if (i < old.size() && j + k < draws_.size() && sameAs(draws_[j + k], old[i], last)) {
                added = k;
                break;
            }
        }
        // No meeting point within reach: one draw is taken from each list as changed. Both areas
        // are added, so a picture that moved is also wiped from its old place.
        if (dropped == 0 && added == 0) {
            dropped = i < old.size() ? 1 : 0;
            added = j < draws_.size() ? 1 : 0;
        }
        for (std::size_t k = 0; k < dropped; ++k, ++i) {
            addChanged(changed_, old[i].bounds);
        }
        for (std::size_t k = 0; k < added; ++k, ++j) {
            addChanged(changed_, draws_[j].bounds);
        }
    }
    long long total = 0;
    for (Box& box : changed_) {
        box = intersect(box, frame);
        total += area(box);
    }
    // Above 60 percent of the frame, in whole-number arithmetic. Overlapping rectangles are
    // counted twice, so the total may come out too high, which at worst leads to a whole redraw.
    if (total * 10 > area(frame) * 6) {
        // Most of the frame: one pass over the whole of it costs less.
        changed_.assign(1, frame);
        if (beforeWhole) {
            beforeWhole();
        }
    } else if (stalePixels && !changed_.empty()) {
        changed_.assign(1, frame);  // the target's pixels are not the last frame's
    }
    for (const Box& box : changed_) {
        if (!box.empty()) {
            runAll(&box);
        }
    }
    record(last);
    discard();
    return !changed_.empty();
}

// Swaps the lists rather than copying them, so their memory is reused from frame to frame. The
// queue then holds the older frame's draws, and discard() has to follow before anything new is
// queued. The current clip is read first, since the swap takes its list away.
void Renderer::record(FrameRecord& last) {
    const ClipState current = clipStates_[clip_];
    last.draws.swap(draws_);
    last.clips.swap(clipStates_);
    last.vertices.swap(vertices_);
    last.indices.swap(indices_);
    last.valid = true;
    clipStates_.assign(1, current);
    clip_ = 0;
}

// Plays the queue in order, either whole or limited to one rectangle. For a rectangle, every draw
// that is not hidden and reaches into it is sent again, changed or not, because the pixels there
// are built up anew.
void Renderer::runAll(const Box* box) {
    // This value stands for no list entry, so the first draw sets its clip in SDL.
    std::uint32_t applied = ~0u;
    for (const Draw& draw : draws_) {
        if (draw.hidden) {
            continue;
        }
        if (box == nullptr) {
            if (draw.clip != applied) {
                setSDLClip(clipStates_[draw.clip]);
                applied = draw.clip;
            }
            run(draw);
            continue;
        }
        const Box part = intersect(draw.bounds, *box);
        if (part.empty()) {
            continue;
        }
        const ClipState& own = clipStates_[draw.clip];
        // The draw's own clip is narrowed to the rectangle; without that, blended draws would be
        // laid a second time over pixels outside it that are already right.
        const Box clip =
            own.on ? intersect(*box, {own.x, own.y, own.x + own.w, own.y + own.h}) : *box;
        if (clip.empty()) {
            continue;
        }
        setSDLClip({true, clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0});
        applied = ~0u;
        run(draw);
    }
    // SDL is left with the clip now in force, for code that draws with the same SDL renderer
    // afterwards.
    if (applied != clip_) {
        setSDLClip(clipStates_[clip_]);
    }
}

// Empties the queue but keeps the clip in force, moved to the front of the list as entry 0. The
// stack in clips_ is not touched, so a flush between pushClip() and popClip() does no harm.
void Renderer::discard() {
    draws_.clear();
    vertices_.clear();
    indices_.clear();
    const ClipState current = clipStates_[clip_];
    clipStates_.assign(1, current);
    clip_ = 0;
}

namespace {

// The bits of the 64-pixel word `w` that the pixels [x0, x1) take.
std::uint64_t wordMask(int w, int x0, int x1) {
    // Bit 0 is the leftmost pixel of a word. For x0 = 70, x1 = 100 and w = 1, the first test
    // clears bits 0 to 5 and the second keeps bits up to 35, which leaves 30 bits for pixels 70 to
    // 99. Both tests apply when the span lies in a single word.
    std::uint64_t mask = ~std::uint64_t{0};
    if (w == x0 / 64) {
        mask &= ~std::uint64_t{0} << (x0 % 64);
    }
    if (w == (x1 - 1) / 64) {
        mask &= ~std::uint64_t{0} >> (63 - (x1 - 1) % 64);
    }
    return mask;
}

}  // namespace

// Expects a box that is not empty and lies inside the frame, as keep() stores them, and stops at
// the first word with a gap.
bool Renderer::allCovered(const Box& box, int words) const {
    for (int y = box.y0; y < box.y1; ++y) {
        const std::uint64_t* row = covered_.data() + static_cast<std::size_t>(y) * words;
        for (int w = box.x0 / 64; w <= (box.x1 - 1) / 64; ++w) {
            const std::uint64_t mask = wordMask(w, box.x0, box.x1);
            if ((row[w] & mask) != mask) {
                return false;
            }
        }
    }
    return true;
}

void Renderer::cover(const Box& box, int words) {
    for (int y = box.y0; y < box.y1; ++y) {
        std::uint64_t* row = covered_.data() + static_cast<std::size_t>(y) * words;
        for (int w = box.x0 / 64; w <= (box.x1 - 1) / 64; ++w) {
            row[w] |= wordMask(w, box.x0, box.x1);
        }
    }
}

// Sends one draw to SDL under the clip that runAll() has set. The count goes up before the texture
// is looked up, so it includes draws whose texture turns out to be missing.
void Renderer::run(const Draw& draw) {
    ++drawCalls_;
    switch (draw.kind) {
        case Draw::Kind::Fill: {
            SDL_SetRenderDrawBlendMode(renderer_,
                                       draw.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, draw.color.r, draw.color.g, draw.color.b,
                                   draw.color.a);
            const SDL_FRect r{draw.x, draw.y, draw.w, draw.h};
            SDL_RenderFillRectF(renderer_, &r);
            return;
        }
        case Draw::Kind::Triangles: {
            SDL_Texture* sdl = nullptr;
            if (draw.texture != nullptr) {
                sdl = draw.texture->getSDLTexture(renderer_);
                if (sdl == nullptr) {
                    return;
                }
                // The colour is carried by the vertices here. Tint and opacity left on the texture
                // by an earlier copy would be multiplied in, so they are set back to white.
                setLooks(sdl, {255, 255, 255, 255});
            } else {
                SDL_SetRenderDrawBlendMode(renderer_,
                                           draw.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            }
            // One buffer is shared by all renderers, so run() must not be active on two threads at
            // once.
            static std::vector<SDL_Vertex> sdlVertices;  // reused from draw to draw
            std::vector<SDL_Vertex>& sdlVertices_ = sdlVertices;
            sdlVertices_.clear();
            for (std::uint32_t i = 0; i < draw.vertices; ++i) {
                const Vertex& v = vertices_[draw.first + i];
                sdlVertices_.push_back({{v.at.x, v.at.y},
                                        {v.color.r, v.color.g, v.color.b, v.color.a},
                                        {v.uv.x, v.uv.y}});
            }
            // The vertex buffer starts at this draw's first vertex, so its indices can be passed
            // on unchanged.
            SDL_RenderGeometry(renderer_, sdl, sdlVertices_.data(),
                               static_cast<int>(sdlVertices_.size()),
                               indices_.data() + draw.firstIndex, static_cast<int>(draw.indices));
            return;
        }
        case Draw::Kind::Copy:
        case Draw::Kind::CopyEx:
            break;
    }
    SDL_Texture* sdl = draw.texture->getSDLTexture(renderer_);
    if (sdl == nullptr) {
        return;
    }
    const SDL_FRect dst{draw.x, draw.y, draw.w, draw.h};
    const SDL_Rect src{draw.src.x, draw.src.y, draw.src.w, draw.src.h};
    if (draw.kind == Draw::Kind::CopyEx) {
        setLooks(sdl, draw.color);
        SDL_RenderCopyExF(renderer_, sdl, &src, &dst, draw.angle, nullptr,
                          draw.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        return;
    }
    // Uses the copy made at the final size, whole and without stretching. If there is none, the
    // original is stretched to the same rectangle below.
    if (draw.scaledW > 0) {
        SDL_Texture* scaled = draw.texture->getScaledSDLTexture(renderer_, src.x, src.y, src.w,
                                                                src.h, draw.scaledW, draw.scaledH);
        if (scaled != nullptr) {
            setLooks(scaled, draw.color);
            SDL_RenderCopyF(renderer_, scaled, nullptr, &dst);
            return;
        }
    }
    setLooks(sdl, draw.color);
    SDL_RenderCopyF(renderer_, sdl, &src, &dst);
}

// SDL keeps these values on the texture until they are set again, so they are set before each use.
void Renderer::setLooks(SDL_Texture* texture, Color4B looks) {
    SDL_SetTextureColorMod(texture, looks.r, looks.g, looks.b);
    SDL_SetTextureAlphaMod(texture, looks.a);
}

// SDL clips to upright rectangles, so a rotated node clips to its bounding box.
void Renderer::pushClip(const Rect& nodeRect, const Affine& nodeToWorld) {
    const PixelQuad q = project(nodeRect, nodeToWorld);
    pushPixelClip(q.minX, q.minY, q.maxX, q.maxY);
}

// Both edges are rounded by the same rule, 10.4 to 10 and 10.5 to 11, so clips that share an edge
// leave no gap. Cutting with the clip below on the stack means that a nested clip can narrow the
// area but not widen it.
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

// The bounding box in frame pixels, cut neither to the clip nor to the frame.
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

Renderer::ClipState Renderer::clipState() const {
    if (clips_.empty()) {
        return {};
    }
    const Clip& c = clips_.back();
    // Far-off or undefined corners (a node scaled to infinity) must not overflow the casts.
    auto px = [](float v) {
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e6f, 1e6f)) : 0;
    };
    // Nested clips that do not overlap have their right edge left of their left one; the width is
    // then taken as 0 instead of a negative number.
    const int w = std::max(0, px(c.x1) - px(c.x0));
    const int h = std::max(0, px(c.y1) - px(c.y0));
    if (w == 0 || h == 0) {
        // An empty clip: SDL treats an empty rectangle as "no clip", so clip to one pixel that
        // visible() already refuses to draw into.
        return {true, 0, 0, 1, 1};
    }
    return {true, px(c.x0), px(c.y0), w, h};
}

// A new entry is added, and the current one is not overwritten, because queued draws still refer
// to it.
void Renderer::applyClip() {
    // Draws kept from now on are made under the new clip; SDL is handed it when they are.
    clipStates_.push_back(clipState());
    clip_ = static_cast<std::uint32_t>(clipStates_.size() - 1);
}

void Renderer::setSDLClip(const ClipState& clip) {
    if (!clip.on) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
    SDL_RenderSetClipRect(renderer_, &r);
}

// Queued draws belong to the former target, so they are played before the switch.
void Renderer::setTarget(SDL_Texture* target) {
    flush();
    // Set here as well, because flush() returns without setting it when the queue is empty.
    flushedEarly_ = true;
    SDL_SetRenderTarget(renderer_, target);
    // The clip is handed to SDL again for the new target, as a change of target does not carry it
    // over.
    setSDLClip(clipStates_[clip_]);
}

}  // namespace engine
