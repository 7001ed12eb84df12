#pragma once

#include <functional>

#include "engine/scene/Geometry.h"

namespace engine {
class Armature;
namespace ui {
class Widget;
}  // namespace ui
}  // namespace engine

// The delivery truck on the street track: parked at its base at the right edge, it drives off to
// the left with an order, is away a while, and comes back in from the right. One trip lasts the
// configured sending time, split into the three legs below; a trip can start at any point of it
// (the game was closed while the truck was away).
class DeliveryTruck {
  public:
    // Shares of the trip: driving out, away (the rest), coming back.
    static constexpr float kOutShare = 0.375f;
    static constexpr float kBackShare = 0.25f;
    // How far the truck drives left on the way out, in points.
    static constexpr float kDriveOutDistance = 600;
    // A truck found away is pushed this far right of where it stands, off the screen.
    static constexpr float kAwayShift = 500;
    // The track is the screen's width; the truck comes back from just past its right end.
    static constexpr float kTrackWidth = 480;
    // The parked truck stands this far above the track's bottom edge.
    static constexpr float kParkedLift = 10;
    // Its touch target is this much taller than the truck, so that a moving finger still hits.
    static constexpr float kButtonExtraHeight = 20;
    static constexpr int kTag = 8801;

    // Loads the truck animation and parks it on `track` with its touch target, whose click runs
    // `onClick`. False when the truck cannot be made (nothing is added then).
    bool build(engine::ui::Widget* track, std::function<void()> onClick);
    // Runs one trip of `tripSeconds` from the point where `leftSeconds` of it remain. A trip of
    // no length parks the truck at once. The touch target is off until the truck is back.
    void drive(float leftSeconds, float tripSeconds);

    engine::Armature* armature() const { return truck_; }
    engine::ui::Widget* button() const { return button_; }
    engine::Vec2 base() const { return base_; }

  private:
    void arrive();

    engine::Armature* truck_ = nullptr;
    engine::ui::Widget* button_ = nullptr;
    engine::Vec2 base_;
};
