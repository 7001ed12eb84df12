#include "core/TimerManager.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"

namespace {

// Truncates a tick quotient to an unsigned count; values outside the unsigned range (negative
// intervals, NaN, overflow) are clamped instead of converted undefined.
unsigned truncateTicks(float quotient) {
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

unsigned TimerManager::alloc(TimerCallback const& callback, float interval, float delay,
                             unsigned repeat) {
    if (!callback) {
        engine::log("TimerManager: refused a timer without a callback");
        return 0;
    }
    const unsigned id = ++lastId_;
    Timer& timer = timers_[id];
    timer.delay = delay;
    timer.interval = interval;
    timer.repeat = repeat;
    timer.callback = callback;
    timer.state = state_;
    return id;
}

void TimerManager::stop(unsigned id) {
    auto found = timers_.find(id);
    if (found != timers_.end()) {
        found->second.state = kStopped;
    }
}

void TimerManager::pause(unsigned id) {
    auto found = timers_.find(id);
    if (found != timers_.end() && found->second.state == kRunning) {
        found->second.state = kPaused;
    }
}

void TimerManager::resume(unsigned id) {
    auto found = timers_.find(id);
    if (found != timers_.end() && found->second.state == kPaused) {
        found->second.state = kRunning;
    }
}

void TimerManager::stopAll() {
    for (auto& entry : timers_) {
        entry.second.state = kStopped;
    }
}

void TimerManager::pauseAll() {
    for (auto& entry : timers_) {
        if (entry.second.state == kRunning) {
            entry.second.state = kPaused;
        }
    }
    state_ = kPaused;
}

void TimerManager::resumeAll() {
    for (auto& entry : timers_) {
        if (entry.second.state == kPaused) {
            entry.second.state = kRunning;
        }
    }
    state_ = kRunning;
}

unsigned TimerManager::execAtNextFrame(std::function<void()> const& function) {
    if (!function) {
        engine::log("TimerManager: refused an empty next-frame function");
        return 0;
    }
    return alloc([function](void*) { function(); }, 0.0f, 0.0f, 1);
}

void TimerManager::onTimer(float /*dt*/) {
    if (state_ != kRunning) {
        return;
    }
    if (ticking_) {
        // A callback drove the tick again; the walk in progress owns the map.
        engine::log("TimerManager: nested tick ignored");
        return;
    }
    ticking_ = true;
    // Map nodes stay put when timers are added, so the walk reaches timers created by the
    // callbacks it calls (their identifiers are the largest) in this same tick.
    for (auto it = timers_.begin(); it != timers_.end();) {
        Timer& timer = it->second;
        if (timer.state == kStopped) {
            it = timers_.erase(it);
            continue;
        }
        if (timer.state == kRunning) {
            timer.elapsed = timer.elapsed + kTick;
            if (timer.elapsed >= timer.delay) {
                const unsigned ticks = truncateTicks(timer.interval / kTick);
                bool fire = ticks == 0;
                if (!fire) {
                    fire = truncateTicks(timer.elapsed / kTick) % ticks == 0;
                }
                if (fire) {
                    timer.count = timer.count + 1;
                    if (timer.count >= timer.repeat) {
                        timer.state = kStopped;
                    }
                    timer.callback(nullptr);
                }
            }
        }
        ++it;
    }
    ticking_ = false;
}

int TimerManager::getTimerState(unsigned id) const {
    auto found = timers_.find(id);
    return found == timers_.end() ? 0 : found->second.state;
}

unsigned TimerManager::getTimerCount(unsigned id) const {
    auto found = timers_.find(id);
    return found == timers_.end() ? 0 : found->second.count;
}

void TimerManager::resetForTest() {
    timers_.clear();
    lastId_ = 0;
    state_ = kRunning;
    ticking_ = false;
    registerSchedule();
}
