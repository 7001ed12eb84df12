/*
 * Runs keyed callbacks from per-frame time steps. update() first runs the functions queued from
 * other threads, then walks entries_; runEntry() turns elapsed time into calls and fire() makes
 * each one. Callbacks may schedule and unschedule during the walk, so new entries wait in added_
 * and unscheduled ones are only marked, until compact() tidies both lists after the outermost
 * update.
 */
#include "engine/base/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Frame deltas and intervals are floats; sums that land within this much of a boundary count
// as reaching it, and remainders this small are rounding noise and are dropped.
constexpr double kTolerance = 1e-6;

}  // namespace

Scheduler::Entry* Scheduler::find(const std::string& key, const void* target) {
    for (auto* list : {&entries_, &added_}) {
        for (auto& entry : *list) {
            // Marked entries are skipped, so a key can be scheduled anew in the same frame in
            // which it was removed.
            if (!entry->removed && entry->target == target && entry->key == key) {
                return entry.get();
            }
        }
    }
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(const std::string& key, const void* target) const {
    return const_cast<Scheduler*>(this)->find(key, target);
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    Entry* entry = find(key, target);
    if (entry == nullptr) {
        auto created = std::make_unique<Entry>();
        created->target = target;
        created->key = key;
        entry = created.get();
        (updating_ ? added_ : entries_).push_back(std::move(created));
    }
    entry->callback = std::make_shared<Callback>(std::move(callback));
    entry->interval = std::max(0.0, static_cast<double>(interval));
    entry->delay = std::max(0.0, static_cast<double>(delay));
    entry->useDelay = entry->delay > 0;
    entry->elapsed = 0;
    entry->repeat = repeat;
    entry->timesExecuted = 0;
    entry->paused = paused;
    // Tells a fire() in progress that its callback has scheduled this entry again.
    ++entry->generation;
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Entry* entry = find(key, target)) {
        entry->removed = true;
        if (!updating_) {
            compact();
        }
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto* list : {&entries_, &added_}) {
        for (auto& entry : *list) {
            if (entry->target == target) {
                entry->removed = true;
            }
        }
    }
    if (!updating_) {
        compact();
    }
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&entries_, &added_}) {
        for (auto& entry : *list) {
            entry->removed = true;
        }
    }
    if (!updating_) {
        compact();
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return find(key, target) != nullptr;
}

void Scheduler::pauseTarget(void* target) {
    // The pause is kept by target, apart from the entries, so it also holds back schedules added
    // later, until resumeTarget() or reset().
    pausedTargets_.insert(target);
}

void Scheduler::resumeTarget(void* target) {
    pausedTargets_.erase(target);
    for (auto* list : {&entries_, &added_}) {
        for (auto& entry : *list) {
            if (entry->target == target) {
                // Resuming also starts schedules that were created with `paused` set.
                entry->paused = false;
            }
        }
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    return pausedTargets_.count(target) != 0;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(function));
}

void Scheduler::reset() {
    entries_.clear();
    added_.clear();
    pausedTargets_.clear();
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
}

bool Scheduler::fire(Entry& entry, float argument) {
    const unsigned generation = entry.generation;
    ++entry.timesExecuted;
    // `repeat` counts the calls after the first: with repeat 2, the third call gives 3 > 2 and is
    // the last.
    const bool last = entry.repeat != kRepeatForever && entry.timesExecuted > entry.repeat;
    // Hold the callback: it may schedule its own key again while it runs.
    const std::shared_ptr<Callback> callback = entry.callback;
    if (last) {
        // Marked before the call, so a callback that schedules its own key gets a new entry
        // instead of reviving this finished one.
        entry.removed = true;
    }
    if (*callback) {
        (*callback)(argument);
    }
    // The callback may have unscheduled, paused or rescheduled its entry. Any of these must end
    // the catch-up loop in runEntry(), which would otherwise go on with calls that are no longer
    // wanted.
    return !entry.removed && !entry.paused && entry.generation == generation &&
           !isTargetPaused(entry.target);
}

void Scheduler::runEntry(Entry& entry, float dt) {
    entry.elapsed += static_cast<double>(dt);
    if (entry.useDelay) {
        if (entry.elapsed + kTolerance < entry.delay) {
            return;
        }
        // Time beyond the delay counts towards the interval. With delay 0.5, interval 0.25 and a
        // frame of 1.25, the delay call leaves 0.75, and the loop below adds three more calls.
        entry.elapsed -= entry.delay;
        if (entry.elapsed < kTolerance) {
            entry.elapsed = 0;
        }
        entry.useDelay = false;
        if (!fire(entry, static_cast<float>(entry.delay)) || entry.interval <= 0) {
            return;
        }
    } else if (entry.interval <= 0) {
        // Every-frame schedules carry no remainder, so whatever a delay left over is dropped.
        entry.elapsed = 0;
        fire(entry, dt);
        return;
    }
    while (entry.elapsed + kTolerance >= entry.interval) {
        entry.elapsed -= entry.interval;
        // The tolerance lets a call come slightly early, which can leave a tiny negative
        // remainder; it is set to zero so that rounding errors do not build up.
        if (entry.elapsed < kTolerance) {
            entry.elapsed = 0;
        }
        if (!fire(entry, static_cast<float>(entry.interval))) {
            return;
        }
    }
}

void Scheduler::update(float dt) {
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Taking the whole queue lets the functions run without the lock, so they can queue more
        // without a deadlock; those wait for the next update.
        functions.swap(queue_);
    }
    for (auto& function : functions) {
        if (function) {
            function();
        }
    }

    // A callback may call update() itself. Only the outermost call clears the flag and compacts,
    // because the outer walk still relies on its indexes.
    const bool outer = !updating_;
    updating_ = true;
    // Index walk: entries_ does not grow during the walk (additions go to added_), and entries
    // removed by a callback are only marked.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = *entries_[i];
        if (entry.removed || entry.paused || isTargetPaused(entry.target)) {
            continue;
        }
        runEntry(entry, dt);
    }
    if (outer) {
        updating_ = false;
        compact();
    }
}

void Scheduler::compact() {
    auto isRemoved = [](const std::unique_ptr<Entry>& entry) { return entry->removed; };
    // Removal comes before the merge, so an entry both added and unscheduled during one walk never
    // reaches entries_.
    std::erase_if(entries_, isRemoved);
    std::erase_if(added_, isRemoved);
    for (auto& entry : added_) {
        entries_.push_back(std::move(entry));
    }
    added_.clear();
}

}  // namespace engine
