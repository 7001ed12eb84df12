/*
 * Computes the time given to gameNow() from one static state: an optional epoch, the frame count
 * at install and the accumulated jumps. install() resets all three, and uninstall() clears them
 * after restoring the system clock.
 */
#include "core/GameWallClock.h"

#include <chrono>
#include <cmath>

#include "core/GameClock.h"
#include "engine/base/Director.h"

namespace {

struct ClockState {
    std::optional<long long> epoch;
    unsigned long long startFrame = 0;
    double jumped = 0;
};

ClockState& state() {
    static ClockState instance;
    return instance;
}

long long systemSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void GameWallClock::install(std::optional<long long> epoch) {
    ClockState& s = state();
    s.epoch = epoch;
    s.startFrame = engine::Director::getInstance()->getTotalFrames();
    s.jumped = 0;
    setGameClock([] { return GameWallClock::now(); });
}

void GameWallClock::uninstall() {
    setGameClock(nullptr);
    state() = ClockState{};
}

void GameWallClock::jump(double seconds) {
    if (seconds > 0) {
        state().jumped += seconds;
    }
}

long long GameWallClock::now() {
    const ClockState& s = state();
    const double away = std::floor(s.jumped);
    if (!s.epoch) {
        return systemSeconds() + static_cast<long long>(away);
    }
    auto* director = engine::Director::getInstance();
    // A director reset (between tests) restarts its frame count.
    const unsigned long long total = director->getTotalFrames();
    // With a start frame of 600, a total of 900 counts 300 frames, while a total of 60 counts all
    // 60.
    const double frames = static_cast<double>(total >= s.startFrame ? total - s.startFrame : total);
    const double played = frames * static_cast<double>(director->getAnimationInterval());
    // Summed before rounding down, so fractions combine: 10.6 played and 0.5 jumped add 11
    // seconds.
    return *s.epoch + static_cast<long long>(std::floor(played + s.jumped));
}
