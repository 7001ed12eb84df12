/*
 * Advances keyed callbacks by frame deltas while letting those callbacks add, remove, pause and
 * resume schedules. Entries are owned by the walked list, the additions, a per-target parked store
 * or the resumed list, while byTarget_ holds plain pointers for lookup. update() runs the queued
 * functions, takes resumed entries back, walks the list and then compacts it. Changes made during
 * the walk mostly set flags, and moving or freeing entries waits for its end. Parked entries
 * remember the first frame they missed, which lets replayFrame() run those frames one at a time.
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

// An existing entry is renewed in place and keeps its order, so scheduling it again does not move
// it in the walk. A new entry of a paused target goes straight to the parked store. Negative
// intervals and delays become 0. The new generation tells a fire() in progress that its old timing
// no longer applies, which ends the catch-up loop for that frame.
void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    Entry* entry = find(key, target);
    if (entry == nullptr) {
        auto created = std::make_unique<Entry>();
        created->target = target;
        created->key = key;
        created->order = ++nextOrder_;
        entry = created.get();
        byTarget_[target].push_back(entry);
        if (isTargetPaused(target)) {
            entry->parked = true;
            entry->stored = true;
            parked_[target].push_back(std::move(created));
        } else {
            (updating_ ? added_ : entries_).push_back(std::move(created));
        }
    }
    entry->callback = std::make_shared<Callback>(std::move(callback));
    entry->interval = std::max(0.0, static_cast<double>(interval));
    entry->delay = std::max(0.0, static_cast<double>(delay));
    entry->useDelay = entry->delay > 0;
    entry->elapsed = 0;
    entry->repeat = repeat;
    entry->timesExecuted = 0;
    entry->paused = paused;
    entry->since = nextFrame();
    ++entry->generation;
}

// An entry in the walk is only marked, because the walk may be inside its callback; compact()
// frees it later. It leaves byTarget_ at once, so scheduling the same key again builds a new
// entry.
void Scheduler::remove(Entry* entry) {
    if (entry->removed) {
        return;
    }
    entry->removed = true;
    // (A call in progress holds its own reference to the callback.)
    entry->callback.reset();
    removedAny_ = true;
    const void* target = entry->target;
    const auto it = byTarget_.find(target);
    if (it != byTarget_.end()) {
        std::vector<Entry*>& list = it->second;
        list.erase(std::find(list.begin(), list.end(), entry));
        if (list.empty()) {
            byTarget_.erase(it);
        }
    }
    // A parked entry is freed at once, unless its target is being replayed.
    if (entry->stored && target != replayTarget_) {
        dropRemovedParked(target);
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Entry* entry = find(key, target)) {
        remove(entry);
    }
}

// Detaches the target's whole list in one step instead of searching it for each entry. The pause
// outlives this call: the target stays in pausedTargets_, so what is scheduled for it next is
// parked until resumeTarget().
void Scheduler::unscheduleAllForTarget(void* target) {
    const auto it = byTarget_.find(target);
    if (it == byTarget_.end()) {
        return;
    }
    const std::vector<Entry*> list = std::move(it->second);
    byTarget_.erase(it);
    bool stored = false;
    for (Entry* entry : list) {
        entry->removed = true;
        entry->callback.reset();
        stored = stored || entry->stored;
    }
    removedAny_ = true;
    if (stored && target != replayTarget_) {
        dropRemovedParked(target);
    }
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&entries_, &added_, &resumed_}) {
        for (auto& entry : *list) {
            entry->removed = true;
            entry->callback.reset();
        }
    }
    for (auto& [target, list] : parked_) {
        for (auto& entry : list) {
            entry->removed = true;
            entry->callback.reset();
        }
    }
    if (replayTarget_ == nullptr) {
        parked_.clear();
    }
    byTarget_.clear();
    removedAny_ = true;
    // Compacting during a walk would shift its indices and free the entry being called, so there
    // it is left to the end of update().
    if (!updating_ && replayTarget_ == nullptr) {
        compact();
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return find(key, target) != nullptr;
}

void Scheduler::pauseTarget(void* target) {
    pausedTargets_.insert(target);
    const auto it = byTarget_.find(target);
    if (it == byTarget_.end()) {
        return;
    }
    const std::uint64_t since = nextFrame();
    for (Entry* entry : it->second) {
        // An entry already parked keeps its earlier frame, so pausing twice loses no missed
        // frames. For a pause made after frame 5, since is 6.
        if (!entry->parked) {
            // It leaves the walk at the end of the next update; the walk skips it until then.
            entry->parked = true;
            entry->since = since;
        }
    }
    removedAny_ = true;
}

void Scheduler::resumeTarget(void* target) {
    pausedTargets_.erase(target);
    const auto it = byTarget_.find(target);
    if (it != byTarget_.end()) {
        for (Entry* entry : it->second) {
            // Schedules created with paused set start here too, not only those stopped by
            // pauseTarget().
            entry->paused = false;
            entry->parked = false;
        }
    }
    if (target == replayTarget_) {
        return;  // the replay hands them back when it ends
    }
    const auto stored = parked_.find(target);
    if (stored == parked_.end()) {
        return;
    }
    // They wait in resumed_, because inserting them into entries_ here could disturb a walk in
    // progress.
    for (auto& entry : stored->second) {
        entry->stored = false;
        resumed_.push_back(std::move(entry));
    }
    parked_.erase(stored);
}

bool Scheduler::isTargetPaused(const void* target) const {
    return !pausedTargets_.empty() && pausedTargets_.count(target) != 0;
}

std::uint64_t Scheduler::missedSince(const void* target) const {
    const auto it = byTarget_.find(target);
    if (it == byTarget_.end()) {
        return 0;
    }
    std::uint64_t first = 0;
    for (const Entry* entry : it->second) {
        if (entry->parked && (first == 0 || entry->since < first)) {
            first = entry->since;
        }
    }
    return first;
}

// Loops over a copy of the target's list, since callbacks may change the original. While
// replayTarget_ names the target, its removed entries stay allocated so the loop can still test
// them. An entry with since 7 is skipped for frame 6 and run for frame 7. A nested replay puts the
// outer values back, and one of the same target leaves the cleanup to the outer call.
void Scheduler::replayFrame(const void* target, std::uint64_t frame, float dt) {
    const auto it = byTarget_.find(target);
    if (it == byTarget_.end()) {
        return;
    }
    const std::vector<Entry*> list = it->second;
    const void* outerTarget = replayTarget_;
    const std::uint64_t outerFrame = replayFrame_;
    replayTarget_ = target;
    replayFrame_ = frame;
    for (Entry* entry : list) {
        if (!entry->removed && entry->parked && entry->since <= frame) {
            runEntry(*entry, dt);
        }
    }
    replayTarget_ = outerTarget;
    replayFrame_ = outerFrame;
    if (replayTarget_ != target) {
        dropRemovedParked(target);
    }
}

void Scheduler::dropRemovedParked(const void* target) {
    const auto it = parked_.find(target);
    if (it == parked_.end()) {
        return;
    }
    auto& list = it->second;
    for (auto& entry : list) {
        if (!entry->removed && !entry->parked) {
            entry->stored = false;  // resumed while it was being replayed
            resumed_.push_back(std::move(entry));
        }
    }
    // Entries moved to resumed_ above leave null pointers behind, hence the null test.
    std::erase_if(list, [](const std::unique_ptr<Entry>& e) { return !e || e->removed; });
    if (list.empty()) {
        parked_.erase(it);
    }
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(function));
}

// Frees entries outright instead of marking them, so it belongs outside update() and
// replayFrame(), whose loops still refer to them.
void Scheduler::reset() {
    entries_.clear();
    added_.clear();
    parked_.clear();
    resumed_.clear();
    byTarget_.clear();
    removedAny_ = false;
    pausedTargets_.clear();
    frames_ = 0;
    seconds_ = 0;
    replayTarget_ = nullptr;
    replayFrame_ = 0;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
}

bool Scheduler::fire(Entry& entry, float argument) {
    const unsigned generation = entry.generation;
    ++entry.timesExecuted;
    // The total is repeat + 1 calls: with repeat 2, the third call brings timesExecuted to 3 and
    // is the last. Removing the entry before that call lets the callback schedule the same key as
    // a new entry.
    const bool last = entry.repeat != kRepeatForever && entry.timesExecuted > entry.repeat;
    // Hold the callback: it may schedule its own key again while it runs.
    const std::shared_ptr<Callback> callback = entry.callback;
    if (last) {
        remove(&entry);
    }
    if (*callback) {
        (*callback)(argument);
    }
    // A replayed entry is expected to be parked, so being resumed is what ends its run; outside a
    // replay, a pause does.
    const bool live = entry.target == replayTarget_ ? entry.parked : !entry.paused && !entry.parked;
    return !entry.removed && live && entry.generation == generation;
}

// With delay 1, interval 0.5 and frames of 0.4, elapsed reaches 1.2 in the third frame: the delay
// call gets 1 and 0.2 is carried. The fourth frame makes it 0.6, so one interval call follows and
// 0.1 remains.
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
        // With interval 0 the delay call is the only one in this frame; calls on every frame begin
        // with the next.
        if (!fire(entry, static_cast<float>(entry.delay)) || entry.interval <= 0) {
            return;
        }
    } else if (entry.interval <= 0) {
        entry.elapsed = 0;
        fire(entry, dt);
        return;
    }
    // From 0, a frame of 0.35 with interval 0.1 makes three calls and carries 0.05.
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
        // Swapping the queue out releases the lock before the functions run, so they can queue
        // more without deadlock.
        functions.swap(queue_);
    }
    for (auto& function : functions) {
        if (function) {
            function();
        }
    }

    // A callback may call update() itself. The nested call walks the entries but counts no frame,
    // and leaves merging and compacting to the outermost call, whose index must stay valid.
    const bool outer = !updating_;
    if (outer) {
        // Done after the queued functions, so a target they resume already runs in this update.
        mergeResumed();
        ++frames_;
        seconds_ += static_cast<double>(dt);
        deltas_[frames_ % kDeltaHistory] = dt;
    }
    updating_ = true;
    // Index walk: entries_ does not grow during the walk (additions go to added_), and entries
    // removed or parked by a callback are only marked.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = *entries_[i];
        if (entry.removed || entry.paused || entry.parked) {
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
        // Removed entries go; parked ones move to their target's store, in order.
        for (auto* list : {&entries_, &added_}) {
            for (auto& entry : *list) {
                if (!entry->removed && entry->parked) {
                    entry->stored = true;
                    parked_[entry->target].push_back(std::move(entry));
                }
            }
            std::erase_if(*list, [](const std::unique_ptr<Entry>& e) { return !e || e->removed; });
        }
        removedAny_ = false;
    }
    // Additions carry the highest order numbers, so appending them keeps entries_ sorted, as the
    // merge below requires.
    for (auto& entry : added_) {
        entries_.push_back(std::move(entry));
    }
    added_.clear();
    mergeResumed();
}

// Restores the original calling order: with orders 1, 4, 6 in the walk and 5, 2 resumed, the
// result is 1, 2, 4, 5, 6.
void Scheduler::mergeResumed() {
    if (resumed_.empty()) {
        return;
    }
    std::vector<std::unique_ptr<Entry>> back;
    for (auto& entry : resumed_) {
        if (entry->removed) {
            continue;
        }
        // Its target was paused again before the entry could rejoin, so it returns to the store.
        if (entry->parked) {
            entry->stored = true;
            parked_[entry->target].push_back(std::move(entry));
            continue;
        }
        back.push_back(std::move(entry));
    }
    resumed_.clear();
    auto byOrder = [](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) {
        return a->order < b->order;
    };
    std::sort(back.begin(), back.end(), byOrder);
    const auto middle = static_cast<std::ptrdiff_t>(entries_.size());
    for (auto& entry : back) {
        entries_.push_back(std::move(entry));
    }
    std::inplace_merge(entries_.begin(), entries_.begin() + middle, entries_.end(), byOrder);
}

// The deltas form a ring. After 5000 frames, frame 905 is 4095 back and still held, while the slot
// of frame 904 now holds frame 5000, so 904 gets the mean.
float Scheduler::frameDelta(std::uint64_t frame) const {
    if (frame >= 1 && frame <= frames_ && frames_ - frame < kDeltaHistory) {
        return deltas_[frame % kDeltaHistory];
    }
    return frames_ > 0 ? static_cast<float>(seconds_ / static_cast<double>(frames_)) : 0.0f;
}

}  // namespace engine
