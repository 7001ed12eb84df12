#pragma once

#include <functional>

#include "views/BaseBoxView.h"

// A normal box that observes the models while it is on the stage and may run a one-second
// countdown. Leaving the stage, or going, removes its observers and stops the countdown.
class CountdownBoxView : public BaseNormalBoxView {
  public:
    ~CountdownBoxView() override;
    void onExit() override;

    // The timer-registry id of the running countdown, 0 when none runs.
    unsigned getCountdownTimer() const { return countdownTimer_; }

  protected:
    CountdownBoxView() = default;
    // Calls `tick` every second from now on; a countdown already running is replaced when
    // `restart` is set and kept otherwise.
    void startCountdown(std::function<void()> tick, bool restart);
    void stopCountdown();

    // Set by the box once it has registered its observers.
    bool observing_ = false;

  private:
    unsigned countdownTimer_ = 0;
};
