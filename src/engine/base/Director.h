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

    // One frame of real time: the scheduler with the measured delta, then the frame's drawing
    // hook, then the autorelease pool.
    void mainLoop();
    // Test control: `frames` frames of exactly the animation interval each.
    void step(unsigned frames = 1);
    // Test control: as many frames as it takes for `seconds` of game time.
    void advance(float seconds);

    // What the application's background and foreground do: a stopped loop runs no schedules.
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }

    unsigned long long getTotalFrames() const { return totalFrames_; }

    // Called after the schedules of every frame (the renderer hooks in here later).
    void setFrameHook(std::function<void(float dt)> hook) { frameHook_ = std::move(hook); }

    // Clears schedules, queued functions and counters: a fresh director for the next test.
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
    std::function<void(float)> frameHook_;
};

}  // namespace engine
