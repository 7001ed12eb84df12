/*
 * Draws a sprite's picture partly, as a straight bar or as a pie-like sweep, according to a
 * percentage. The timer holds a reference to the sprite but uses it only as a source: draw() takes
 * its texture and texture rectangle, while placement, colour and opacity come from the timer's own
 * DrawState. A bar becomes one cropped rectangle. A sweep becomes a fan of points around the
 * midpoint, built with boundary() for its two ends and clockwiseAngle() for the corners between
 * them.
 */
#include "engine/scene/ProgressTimer.h"

#include <cmath>
#include <numbers>

#include "engine/renderer/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine {

// The returned timer is autoreleased, so a caller that wants to keep it has to retain it or hand
// it to an owner that does.
ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    timer->anchorPoint_ = {0.5f, 0.5f};
    timer->setSprite(sprite);
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_ != nullptr) {
        sprite_->release();
    }
}

void ProgressTimer::setSprite(Sprite* sprite) {
    changed();
    // The new sprite is retained before the old one is released, so passing the sprite already
    // held cannot destroy it in between. A null sprite leaves the content size as it was.
    if (sprite != nullptr) {
        sprite->retain();
        setContentSize(sprite->getContentSize());
    }
    if (sprite_ != nullptr) {
        sprite_->release();
    }
    sprite_ = sprite;
}

void ProgressTimer::setPercentage(float percent) {
    changed();
    // draw() relies on this range: divided by 100 it gives a fraction from 0 to 1, so 120 is kept
    // as 100 and -5 as 0.
    percentage_ = std::clamp(percent, 0.0f, 100.0f);
}

namespace {

// Where a ray from `c` at clockwise angle `a` (radians from straight up) leaves the rectangle.
Vec2 boundary(const Rect& r, Vec2 c, float a) {
    const float dx = std::sin(a);
    const float dy = std::cos(a);
    float t = 1e9f;
    // A direction component this close to zero never reaches its edge, so that axis is skipped
    // rather than divided by. This also covers the float sine of a full turn, which is not exactly
    // 0.
    if (dx > 1e-6f) {
        t = std::min(t, (r.getMaxX() - c.x) / dx);
    } else if (dx < -1e-6f) {
        t = std::min(t, (r.getMinX() - c.x) / dx);
    }
    if (dy > 1e-6f) {
        t = std::min(t, (r.getMaxY() - c.y) / dy);
    } else if (dy < -1e-6f) {
        t = std::min(t, (r.getMinY() - c.y) / dy);
    }
    return {c.x + dx * t, c.y + dy * t};
}

float clockwiseAngle(Vec2 c, Vec2 p) {
    // With x passed before y, atan2 measures from straight up and grows clockwise. A point to the
    // right gives pi/2; one to the left gives -pi/2, which becomes 3*pi/2.
    float a = std::atan2(p.x - c.x, p.y - c.y);
    if (a < 0) {
        a += 2 * std::numbers::pi_v<float>;
    }
    return a;
}

}  // namespace

void ProgressTimer::draw(Renderer& renderer, const DrawState& state) {
    if (sprite_ == nullptr || sprite_->getTexture() == nullptr || percentage_ <= 0) {
        return;
    }
    Texture* texture = state.grey ? sprite_->getTexture()->getGreyCopy() : sprite_->getTexture();
    const Rect tr = sprite_->getTextureRect();
    const TextureRect src{static_cast<int>(tr.origin.x), static_cast<int>(tr.origin.y),
                          static_cast<int>(tr.size.width), static_cast<int>(tr.size.height)};
    const Rect quad = getContentRect();
    const float p = percentage_ / 100.0f;
    if (type_ == Type::Bar) {
        // An axis with a change rate of 0 keeps its full extent; any positive rate makes it follow
        // the percentage.
        const float fx = barChangeRate_.x > 0 ? p : 1.0f;
        const float fy = barChangeRate_.y > 0 ? p : 1.0f;
        const float w = quad.size.width;
        const float h = quad.size.height;
        // The midpoint decides how the empty part is shared between the two sides. At 25% of a
        // width of 200, midpoint 0 gives 0 to 50, 0.5 gives 75 to 125 and 1 gives 150 to 200.
        const float x0 = midpoint_.x * (1 - fx) * w;
        const float y0 = midpoint_.y * (1 - fy) * h;
        const Rect part{x0, y0, fx * w, fy * h};
        // Picture rows run top down.
        const TextureRect cut{
            src.x + static_cast<int>(std::lround(x0 / w * static_cast<float>(src.w))),
            src.y +
                static_cast<int>(std::lround((1 - (y0 + fy * h) / h) * static_cast<float>(src.h))),
            static_cast<int>(std::lround(fx * static_cast<float>(src.w))),
            static_cast<int>(std::lround(fy * static_cast<float>(src.h)))};
        // A very small percentage can round to zero source pixels, and then nothing is drawn.
        if (cut.w > 0 && cut.h > 0) {
            renderer.drawTexture(texture, cut, part, state.transform, state.color, state.opacity);
        }
        return;
    }
    if (p >= 1) {
        renderer.drawTexture(texture, src, quad, state.transform, state.color, state.opacity);
        return;
    }
    const Vec2 c{midpoint_.x * quad.size.width, midpoint_.y * quad.size.height};
    const float sweep = p * 2 * std::numbers::pi_v<float>;
    std::vector<Vec2> fan{c};
    const Vec2 corners[4] = {{quad.getMaxX(), quad.getMaxY()},
                             {quad.getMaxX(), quad.getMinY()},
                             {quad.getMinX(), quad.getMinY()},
                             {quad.getMinX(), quad.getMaxY()}};
    if (!reverse_) {
        // The outline runs from the top edge through the corners passed to the end of the sweep.
        // For 25% of a 100 by 100 quad with a centred midpoint the fan is (50,50), (50,100),
        // (100,100), (100,50).
        fan.push_back(boundary(quad, c, 0));
        std::vector<std::pair<float, Vec2>> inside;
        for (const Vec2& k : corners) {
            const float a = clockwiseAngle(c, k);
            // The comparisons are strict because a corner lying exactly on either end of the sweep
            // is already supplied by boundary().
            if (a > 0 && a < sweep) {
                inside.emplace_back(a, k);
            }
        }
        std::sort(inside.begin(), inside.end(),
                  [](const auto& l, const auto& r) { return l.first < r.first; });
        for (const auto& [a, k] : inside) {
            fan.push_back(k);
        }
        fan.push_back(boundary(quad, c, sweep));
    } else {
        // Anticlockwise from twelve o'clock.
        const float full = 2 * std::numbers::pi_v<float>;
        fan.push_back(boundary(quad, c, full));
        std::vector<std::pair<float, Vec2>> inside;
        for (const Vec2& k : corners) {
            const float a = clockwiseAngle(c, k);
            // The swept angles count down from a full turn: 25% covers 3*pi/2 to 2*pi, which takes
            // in the top left corner at 7*pi/4 when the midpoint is centred. The sort below is
            // descending for the same reason.
            if (a > full - sweep && a < full) {
                inside.emplace_back(a, k);
            }
        }
        std::sort(inside.begin(), inside.end(),
                  [](const auto& l, const auto& r) { return l.first > r.first; });
        for (const auto& [a, k] : inside) {
            fan.push_back(k);
        }
        fan.push_back(boundary(quad, c, full - sweep));
    }
    renderer.drawFan(texture, src, quad, fan, state.transform, state.color, state.opacity);
}

}  // namespace engine
