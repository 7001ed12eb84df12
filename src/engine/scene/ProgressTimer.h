#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Sprite;

// Shows part of a sprite by a percentage: radial (a clockwise sweep from twelve o'clock around
// the midpoint) or bar (grows from the midpoint along the axes whose change rate is 1).
class ProgressTimer : public Node {
  public:
    enum class Type { Radial, Bar };

    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    void setType(Type type) {
        type_ = type;
        changed();
    }
    Type getType() const { return type_; }
    void setPercentage(float percent);
    float getPercentage() const { return percentage_; }
    // Bar: (0, y) grows rightwards, (1, y) leftwards; radial: the centre of the sweep.
    void setMidpoint(const Vec2& midpoint) {
        midpoint_ = midpoint;
        changed();
    }
    const Vec2& getMidpoint() const { return midpoint_; }
    // Bar: (1, 0) horizontal, (0, 1) vertical.
    void setBarChangeRate(const Vec2& rate) {
        barChangeRate_ = rate;
        changed();
    }
    void setReverseDirection(bool reverse) {
        reverse_ = reverse;
        changed();
    }
    Sprite* getSprite() const { return sprite_; }
    void setSprite(Sprite* sprite);

    void draw(Renderer& renderer, const DrawState& state) override;

  private:
    ProgressTimer() = default;
    Sprite* sprite_ = nullptr;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 0};
    bool reverse_ = false;
};

}  // namespace engine
