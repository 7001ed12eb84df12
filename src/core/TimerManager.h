#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// The registry of numbered game timers. One engine schedule calls onTimer every 0.1 seconds and
// every running timer advances by exactly 0.1 seconds per call, whatever the frame time was.
class TimerManager {
  public:
    using TimerCallback = std::function<void(void*)>;

    // Repeat count meaning "for ever" (written -2 at call sites); 0 and 1 both mean once.
    static constexpr unsigned kRepeatForever = 4294967294u;
    static constexpr float kTick = 0.1f;

    static constexpr int kRunning = 1;
    static constexpr int kPaused = 2;
    static constexpr int kStopped = 4;

    // The first call creates the manager and registers its 0.1-second engine schedule under
    // the key "timer_manager".
    static TimerManager* getInstance();

    // Stops every timer; returns 0.
    int init();

    // A new timer in the manager's current state (paused while the manager is paused). Returns
    // its identifier; identifiers start at 1 and never come back. An empty callback is refused
    // with a log line and 0.
    unsigned alloc(TimerCallback const& callback, float interval, float delay, unsigned repeat);

    void stop(unsigned id);
    void pause(unsigned id);
    void resume(unsigned id);
    void stopAll();
    void pauseAll();
    void resumeAll();

    // Runs `function` once at the next tick (from inside a callback: later in the same tick).
    unsigned execAtNextFrame(std::function<void()> const& function);

    // The scheduled tick; the frame delta is ignored.
    void onTimer(float dt);

    int getState() const { return state_; }
    // The state of a timer (kRunning, kPaused, kStopped), 0 when it is not in the registry.
    int getTimerState(unsigned id) const;
    unsigned getTimerCount(unsigned id) const;
    // Timers not yet reaped.
    std::size_t size() const { return live_; }

    // Test-only: forgets every timer, restarts identifiers at 1, sets the manager running and
    // registers the engine schedule again (a test may have reset the director).
    void resetForTest();

  private:
    struct Timer {
        unsigned id = 0;
        float delay = 0;
        float interval = 0;
        unsigned ticks = 0;  // truncate(interval / 0.1), fixed with the interval
        unsigned repeat = 0;
        unsigned count = 0;
        TimerCallback callback;
        int state = kRunning;
        float elapsed = 0;
        bool reaped = false;  // freed by the walk; compacted away when the walk ends
    };

    TimerManager();
    void registerSchedule();
    Timer* find(unsigned id);
    const Timer* find(unsigned id) const;

    unsigned lastId_ = 0;
    // Identifier order: identifiers only grow, so a new timer goes to the back. Records live on
    // the heap, so one stays in place while callbacks add timers during the walk.
    std::vector<std::unique_ptr<Timer>> timers_;
    std::size_t live_ = 0;
    int state_ = kRunning;
    bool ticking_ = false;
};
