/*
 * Runs timers from a scheduler callback that advances each running record by the fixed kTick,
 * whatever frame time is passed in. alloc() appends records with rising identifiers, which keeps
 * the list sorted for the binary search in find(). Stopping only marks a record; a later walk
 * drops its callback and erases it, so callbacks may stop or create timers. While the manager is
 * paused no tick runs, and new timers start paused.
 */
#include "core/TimerManager.h"

#include <algorithm>

#include "engine/base/Director.h"
#include "engine/base/Log.h"

namespace {

// Truncates a tick quotient to an unsigned count; values outside the unsigned range (negative
// intervals, NaN, overflow) are clamped instead of converted undefined.
unsigned truncateTicks(float quotient) {
    // Negated so that NaN, which fails every ordered comparison, also yields 0.
    if (!(quotient >= 1.0f)) {
        return 0;
    }
    if (quotient >= 4294967296.0f) {
        return 4294967295u;
    }
    return static_cast<unsigned>(quotient);
}

}  // namespace

TimerManager* TimerManager::getInstance() {
    static TimerManager* instance = new TimerManager();
    return instance;
}

TimerManager::TimerManager() {
    registerSchedule();
}

void TimerManager::registerSchedule() {
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { onTimer(dt); },
                                                              this, kTick, false, "timer_manager");
}

int TimerManager::init() {
    stopAll();
    return 0;
}

TimerManager::Timer* TimerManager::find(unsigned id) {
    return const_cast<Timer*>(static_cast<const TimerManager*>(this)->find(id));
}

const TimerManager::Timer* TimerManager::find(unsigned id) const {
    auto found = std::lower_bound(
        timers_.begin(), timers_.end(), id,
        [](const std::unique_ptr<Timer>& timer, unsigned key) { return timer->id < key; });
    // A reaped record stays listed until the walk ends, so it must count as not found.
    if (found == timers_.end() || (*found)->id != id || (*found)->reaped) {
        return nullptr;
    }
    return found->get();
}

unsigned TimerManager::alloc(TimerCallback const& callback, float interval, float delay,
                             unsigned repeat) {
    if (!callback) {
        engine::log("TimerManager: refused a timer without a callback");
        return 0;
    }
    Timer& timer = *timers_.emplace_back(std::make_unique<Timer>());
    timer.id = ++lastId_;
    timer.delay = delay;
    timer.interval = interval;
    // An interval below one tick gives 0, which onTimer() takes as firing on every tick once the
    // delay is reached.
    timer.ticks = truncateTicks(interval / kTick);
    timer.repeat = repeat;
    timer.callback = callback;
    timer.state = state_;
    ++live_;
    return timer.id;
}

void TimerManager::stop(unsigned id) {
    if (Timer* timer = find(id)) {
        // Final, because resume() acts only on paused records.
        timer->state = kStopped;
    }
}

void TimerManager::pause(unsigned id) {
    Timer* timer = find(id);
    if (timer != nullptr && timer->state == kRunning) {
        timer->state = kPaused;
    }
}

void TimerManager::resume(unsigned id) {
    Timer* timer = find(id);
    if (timer != nullptr && timer->state == kPaused) {
        timer->state = kRunning;
    }
}

void TimerManager::stopAll() {
    for (auto& timer : timers_) {
        timer->state = kStopped;
    }
}

void TimerManager::pauseAll() {
    for (auto& timer : timers_) {
        if (timer->state == kRunning) {
            timer->state = kPaused;
        }
    }
    state_ = kPaused;
}

void TimerManager::resumeAll() {
    for (auto& timer : timers_) {
        if (timer->state == kPaused) {
            timer->state = kRunning;
        }
    }
    state_ = kRunning;
}

unsigned TimerManager::execAtNextFrame(std::function<void()> const& function) {
    if (!function) {
        engine::log("TimerManager: refused an empty next-frame function");
        return 0;
    }
    // Fires on the first running tick that reaches it, then stops.
    return alloc([function](void*) { function(); }, 0.0f, 0.0f, 1);
}

void TimerManager::onTimer(float /*dt*/) {
    if (state_ != kRunning) {
        return;
    }
    if (ticking_) {
        // A callback drove the tick again; the walk in progress owns the records.
        engine::log("TimerManager: nested tick ignored");
        return;
    }
    ticking_ = true;
    bool reapedAny = false;
    // Walked by position, and the size is read again each step: timers created by the callbacks
    // (appended at the back, their identifiers the largest) are visited in this same tick.
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        // Callbacks may grow the vector; the record stays in place because only the owning
        // pointers move.
        Timer& timer = *timers_[i];
        if (timer.reaped) {
            continue;
        }
        if (timer.state == kStopped) {
            timer.callback = nullptr;
            timer.reaped = true;
            --live_;
            reapedAny = true;
            continue;
        }
        if (timer.state != kRunning) {
            continue;
        }
        timer.elapsed = timer.elapsed + kTick;
        if (timer.elapsed < timer.delay) {
            continue;
        }
        bool fire = timer.ticks == 0;
        if (!fire) {
            // Elapsed time includes the delay, so firings fall on multiples of the interval
            // counted from creation. Float rounding aside, 10 ticks with a delay of 25 ticks first
            // fires at tick 30.
            fire = truncateTicks(timer.elapsed / kTick) % timer.ticks == 0;
        }
        if (fire) {
            timer.count = timer.count + 1;
            // Counted and stopped before the call, so the callback already sees its timer's final
            // state. A repeat of 0 fires once, like 1.
            if (timer.count >= timer.repeat) {
                timer.state = kStopped;
            }
            timer.callback(nullptr);
        }
    }
    if (reapedAny) {
        // Erasing during the walk would shift the positions the loop index relies on.
        std::erase_if(timers_, [](const std::unique_ptr<Timer>& timer) { return timer->reaped; });
    }
    ticking_ = false;
}

int TimerManager::getTimerState(unsigned id) const {
    const Timer* timer = find(id);
    return timer == nullptr ? 0 : timer->state;
}

unsigned TimerManager::getTimerCount(unsigned id) const {
    const Timer* timer = find(id);
    return timer == nullptr ? 0 : timer->count;
}

void TimerManager::resetForTest() {
    timers_.clear();
    live_ = 0;
    lastId_ = 0;
    state_ = kRunning;
    ticking_ = false;
    registerSchedule();
}
