#pragma once

#include "engine/scene/Geometry.h"

namespace engine {
class Node;
}
class ResidentConfigure;

// The delivered elevator passenger's walk on the floor they asked for: they fade in beside the
// shaft, walk right, step up through the floor's door and fade out, carrying their reward (its
// picture and "+n" bobbing over their head). The figure is mirrored to face right, so the
// reward's own x scale undoes the mirror.
class ElevatorReward {
  public:
    // Where the walk starts on the floor's background item, and its z-order there.
    static constexpr engine::Vec2 kStart{150, 40};
    static constexpr int kZ = 3;
    // The walk: fade in, cross to the door, step up into it, fade out.
    static constexpr float kFadeInSeconds = 0.5f;
    static constexpr float kWalkDistance = 135;
    static constexpr float kWalkSeconds = 2.5f;
    static constexpr float kStepUp = 25;
    static constexpr float kStepSeconds = 0.3f;
    static constexpr float kFadeOutSeconds = 1.2f;
    // The reward over the head, in the figure's own (mirrored) space.
    static constexpr engine::Vec2 kIconAt{10, 120};
    static constexpr float kIconScale = 0.9f;
    static constexpr engine::Vec2 kCountAt{-20, 120};
    static constexpr float kCountFontSize = 22;
    // One bob: up this far and back, each half in kBobSeconds.
    static constexpr float kBobHeight = 5;
    static constexpr float kBobSeconds = 0.5f;

    // Plays the walk on `floorItem` for `passenger` with reward type 0 coins, 1 diamonds or
    // 2 the basic goods (another type shows the count alone). Nothing without a figure.
    static void play(engine::Node* floorItem, ResidentConfigure* passenger, int rewardType,
                     unsigned count);
};
