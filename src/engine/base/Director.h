#pragma once

#include <functional>

#include "engine/base/Scheduler.h"

namespace engine {

// Runs the frame loop. In real time (with a window) mainLoop() is called by the platform once
// per displayed frame; under test control step() advances the game by whole frames of the
// fixed animation interval, without sleeping.
class Director {
  public:
    static Director* getInstance();

    Scheduler* getScheduler() { return &scheduler_; }

    // Seconds per frame; 1/60 by default.
    void setAnimationInterval(float seconds) { animationInterval_ = seconds; }
    float getAnimationInterval() const { return animationInterval_; }

    // One frame of real time: the scheduler with the measured delta (steady clock, at most half
    // a second, 0 for the first frame after a start), then the frame's drawing hook, then the
    // autorelease pool.
    void mainLoop();
    // Test control: `frames` frames of exactly the animation interval each.
    void step(unsigned frames = 1);
    // Test control: as many frames as it takes for `seconds` of game time (rounded to the
    // nearest whole frame).
    void advance(float seconds);

    // What the application's background and foreground do. A stopped loop runs nothing at all:
    // no schedules, no queued main-thread functions, no frame hook, no pool drain, and frames are
    // not counted. Starting again resets the real-time clock, so the first frame after a pause
    // does not count the pause.
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }

    unsigned long long getTotalFrames() const { return totalFrames_; }

    // Decorative motions (engine::Paced actions, paced armatures) move on every kPaceFrames-th
    // frame only, all on the same frames, each handed the time of the frames between: where
    // they are all that moves, half the frames change nothing and present nothing, and at 60
    // frames a second they look the same.
    static constexpr unsigned kPaceFrames = 2;
    // Whether paced motions move in the frame being run, or in the one a catch-up replays
    // (Node::wake sets it: 0 for none).
    bool isPacedFrame() const {
        const unsigned long long frame = replayFrame_ != 0 ? replayFrame_ : totalFrames_ + 1;
        return frame % kPaceFrames == 0;
    }
    void setReplayFrame(unsigned long long frame) { replayFrame_ = frame; }

    // The real-time clock of mainLoop(), in seconds on a steady scale; tests replace it, an
    // empty function restores the steady clock.
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }

    // Called after the schedules of every frame (the renderer hooks in here later).
    void setFrameHook(std::function<void(float dt)> hook) { frameHook_ = std::move(hook); }

    // Clears schedules, pauses, queued functions, the frame hook and counters, drains the pool
    // and restores the default interval: a fresh director for the next test.
    void reset();

  private:
    Director() = default;
    void runFrame(float dt);

    Scheduler scheduler_;
    float animationInterval_ = 1.0f / 60.0f;
    bool animating_ = true;
    bool resetClock_ = true;
    double lastTime_ = 0;
    unsigned long long totalFrames_ = 0;
    unsigned long long replayFrame_ = 0;
    std::function<void(float)> frameHook_;
    std::function<double()> clock_;
};

}  // namespace engine
