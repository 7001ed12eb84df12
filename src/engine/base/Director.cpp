/*
 * Runs game frames from two sources: mainLoop() with measured time, step() and advance() with the
 * fixed interval. Both go through runFrame(), which is where a stopped director refuses to do any
 * work.
 */
#include "engine/base/Director.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/base/Ref.h"

namespace engine {

namespace {

// A real-time frame never counts for more than this: after a stall (a debugger, a slow disk)
// the game moves on instead of replaying seconds of schedules at once.
constexpr double kMaxFrameDelta = 0.5;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Director* Director::getInstance() {
    static Director director;
    return &director;
}

void Director::runFrame(float dt) {
    if (!animating_) {
        return;
    }
    scheduler_.update(dt);
    if (frameHook_) {
        frameHook_(dt);
    }
    // Drained last, so objects autoreleased during the schedules are still there for the hook.
    AutoreleasePool::getInstance()->clear();
    ++totalFrames_;
}

void Director::mainLoop() {
    if (!animating_) {
        resetClock_ = true;
        return;
    }
    const double now = clock_ ? clock_() : steadySeconds();
    double dt = 0;
    if (!resetClock_) {
        // A clock that goes backwards gives 0, and a stall of 2 seconds counts as 0.5.
        dt = std::clamp(now - lastTime_, 0.0, kMaxFrameDelta);
    }
    resetClock_ = false;
    lastTime_ = now;
    runFrame(static_cast<float>(dt));
}

void Director::step(unsigned frames) {
    for (unsigned i = 0; i < frames; ++i) {
        runFrame(animationInterval_);
    }
}

void Director::advance(float seconds) {
    if (seconds <= 0 || animationInterval_ <= 0) {
        return;
    }
    // Rounded because float division can fall just short: 0.1 s at 1/60 s gives about 5.9999998,
    // which truncation would make 5 frames instead of 6.
    const double frames =
        std::round(static_cast<double>(seconds) / static_cast<double>(animationInterval_));
    step(static_cast<unsigned>(frames));
}

void Director::startAnimation() {
    animating_ = true;
    resetClock_ = true;
}

void Director::reset() {
    scheduler_.reset();
    AutoreleasePool::getInstance()->clear();
    animationInterval_ = 1.0f / 60.0f;
    animating_ = true;
    resetClock_ = true;
    lastTime_ = 0;
    totalFrames_ = 0;
    frameHook_ = nullptr;
    clock_ = nullptr;
}

}  // namespace engine
