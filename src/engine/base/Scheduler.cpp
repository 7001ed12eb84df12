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
    const auto it = byTarget_.find(target);
    if (it == byTarget_.end()) {
        return nullptr;
    }
    for (Entry* entry : it->second) {
        if (entry->key == key) {
            return entry;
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
        byTarget_[target].push_back(entry);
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
    ++entry->generation;
}

void Scheduler::remove(Entry* entry) {
    if (entry->removed) {
        return;
    }
    entry->removed = true;
    // (A call in progress holds its own reference to the callback.)
    entry->callback.reset();
    removedAny_ = true;
    const auto it = byTarget_.find(entry->target);
    if (it == byTarget_.end()) {
        return;
    }
    std::vector<Entry*>& list = it->second;
    list.erase(std::find(list.begin(), list.end(), entry));
    if (list.empty()) {
        byTarget_.erase(it);
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Entry* entry = find(key, target)) {
        remove(entry);
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    const auto it = byTarget_.find(target);
    if (it == byTarget_.end()) {
        return;
    }
    const std::vector<Entry*> list = std::move(it->second);
    byTarget_.erase(it);
    for (Entry* entry : list) {
        entry->removed = true;
        entry->callback.reset();
    }
    removedAny_ = true;
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&entries_, &added_}) {
        for (auto& entry : *list) {
            entry->removed = true;
            entry->callback.reset();
        }
    }
    byTarget_.clear();
    removedAny_ = true;
    if (!updating_) {
        compact();
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return find(key, target) != nullptr;
}

void Scheduler::pauseTarget(void* target) {
    pausedTargets_.insert(target);
}

void Scheduler::resumeTarget(void* target) {
    pausedTargets_.erase(target);
    const auto it = byTarget_.find(target);
    if (it != byTarget_.end()) {
        for (Entry* entry : it->second) {
            entry->paused = false;
        }
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    return !pausedTargets_.empty() && pausedTargets_.count(target) != 0;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(function));
}

void Scheduler::reset() {
    entries_.clear();
    added_.clear();
    byTarget_.clear();
    removedAny_ = false;
    pausedTargets_.clear();
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
}

bool Scheduler::fire(Entry& entry, float argument) {
    const unsigned generation = entry.generation;
    ++entry.timesExecuted;
    const bool last = entry.repeat != kRepeatForever && entry.timesExecuted > entry.repeat;
    // Hold the callback: it may schedule its own key again while it runs.
    const std::shared_ptr<Callback> callback = entry.callback;
    if (last) {
        remove(&entry);
    }
    if (*callback) {
        (*callback)(argument);
    }
    return !entry.removed && !entry.paused && entry.generation == generation &&
           !isTargetPaused(entry.target);
}

void Scheduler::runEntry(Entry& entry, float dt) {
    entry.elapsed += static_cast<double>(dt);
    if (entry.useDelay) {
        if (entry.elapsed + kTolerance < entry.delay) {
            return;
        }
        entry.elapsed -= entry.delay;
        if (entry.elapsed < kTolerance) {
            entry.elapsed = 0;
        }
        entry.useDelay = false;
        if (!fire(entry, static_cast<float>(entry.delay)) || entry.interval <= 0) {
            return;
        }
    } else if (entry.interval <= 0) {
        entry.elapsed = 0;
        fire(entry, dt);
        return;
    }
    while (entry.elapsed + kTolerance >= entry.interval) {
        entry.elapsed -= entry.interval;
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
        functions.swap(queue_);
    }
    for (auto& function : functions) {
        if (function) {
            function();
        }
    }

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
    if (removedAny_) {
        auto isRemoved = [](const std::unique_ptr<Entry>& entry) { return entry->removed; };
        std::erase_if(entries_, isRemoved);
        std::erase_if(added_, isRemoved);
        removedAny_ = false;
    }
    for (auto& entry : added_) {
        entries_.push_back(std::move(entry));
    }
    added_.clear();
}

}  // namespace engine
