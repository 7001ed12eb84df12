#pragma once

#include "core/GameClock.h"

namespace testsupport {

// Fixes the game's wall clock for the lifetime of the object; advance() moves it on, as if the
// player had been away. The system clock is back once the object goes away.
class FixedClock {
  public:
    explicit FixedClock(long long now = 1700000000) : now_(now) {
        setGameClock([this] { return now_; });
    }
    ~FixedClock() { setGameClock(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void set(long long now) { now_ = now; }
    void advance(long long seconds) { now_ += seconds; }
    long long now() const { return now_; }

  private:
    long long now_;
};

}  // namespace testsupport
