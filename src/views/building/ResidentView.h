#pragma once

#include <cstdint>
#include <functional>

#include "engine/animation/Armature.h"

class ResidentConfigure;

// The animated figure of one resident: the shared "woman" armature dressed with the resident's
// parts. Movement 0 stands, 1 walks; the art faces left and a negative x scale turns it right.
class ResidentView : public engine::Armature {
  public:
    static constexpr float kScale = 0.8f;
    static constexpr int kWalkTag = 7301;
    // The band the idle walk keeps to.
    static constexpr int kMinY = 247;
    static constexpr int kMaxY = 253;
    static constexpr float kWalkSpeed = 45;

    static ResidentView* create(ResidentConfigure* configure);
    ResidentConfigure* getConfigure() const { return configure_; }
    void setResidentState(bool state) { residentState_ = state; }
    bool getResidentState() const { return residentState_; }

    // One leg of the idle walk: wait, then walk to `target`, then pause.
    struct WalkPlan {
        float wait = 0;
        float pause = 0;
        engine::Vec2 target;
    };
    // A draw in [min, max]; none means the game's shared random source.
    using Draw = std::function<unsigned(unsigned min, unsigned max)>;
    // Draws the next leg from `from` (redrawing until the target lies in the band and away from
    // the current x).
    static WalkPlan planWalk(const engine::Vec2& from, const Draw& draw = nullptr);
    // Starts the endless idle walk.
    void walk();

  protected:
    ResidentView() = default;
    bool initWithConfigure(ResidentConfigure* configure);

  private:
    void dress();
    ResidentConfigure* configure_ = nullptr;
    // The walk draws from a stream of its own, seeded by one draw of the game's at creation, so
    // that how much a figure walks (on screen, or caught up when its floor comes back into
    // view) never moves the game's own chance events.
    struct WalkRandom {
        std::uint64_t state = 0;
        std::uint32_t operator()();  // SplitMix64's next value, its high half
    };
    WalkRandom walkRandom_;
    bool residentState_ = false;
};
