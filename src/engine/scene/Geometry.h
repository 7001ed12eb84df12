/*
 * Supplies the small value types that positions, sizes, tints and transforms are computed with:
 * plain structs with inline arithmetic and no shared state. Rect is built from a Vec2 corner and a
 * Size, and derives its edges on demand. Affine maps a Vec2 from one space to another; transforms
 * are chained with operator* and undone with inverse(), which is how a node's place in its parent
 * becomes a place in the world and back.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// Points in design space: origin bottom-left, y up.
struct Vec2 {
    float x = 0;
    float y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares exactly, with no tolerance. Node's setters use this to return early, so even a tiny
    // difference counts as a change.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0;
    float height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMinY() const { return origin.y; }
    float getMaxX() const { return origin.x + size.width; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMidY() const { return origin.y + size.height / 2; }
    // All four edges count as inside: {0, 0, 10, 10} contains (10, 10), so a point on an edge
    // shared by two rectangles lies in both.
    bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rectangles that merely touch also intersect, although their intersection() then has no width
    // or no height.
    bool intersectsRect(const Rect& o) const {
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
                 o.getMaxY() < getMinY());
    }
    // Disjoint rectangles give a size clamped to zero, not a negative one: {0, 0, 10, 10} with
    // {20, 0, 5, 5} gives {20, 0, 0, 5}.
    Rect intersection(const Rect& o) const {
        const float x0 = std::max(getMinX(), o.getMinX());
        const float y0 = std::max(getMinY(), o.getMinY());
        const float x1 = std::min(getMaxX(), o.getMaxX());
        const float y1 = std::min(getMaxY(), o.getMaxY());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    constexpr bool operator==(const Color3B&) const = default;
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

// 2-D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    // The defaults form the identity, which is what an empty {} means below.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine identity() { return {}; }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this ∘ o: applies o first, then this.
    Affine operator*(const Affine& o) const {
        // Order matters: translation(10, 0) times a scale of 2 sends x = 1 to 12, the reverse
        // product to 22.
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // A matrix that flattens space, such as a scale of 0, has no inverse; the identity is
    // returned, so points pass through unchanged.
    Affine inverse() const {
        const float det = a * d - b * c;
        if (det == 0) {
            return {};
        }
        const float inv = 1.0f / det;
        // With a = d = 2 and tx = 10, inv is 0.25, giving a scale of 0.5 and a tx of -5: x = 14
        // goes back to 2.
        return {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    static Affine translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
};

}  // namespace engine
