#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Keyed repeating schedules and the one thread-safe door into the main thread.
// Everything but performFunctionInMainThread() is main-thread only.
//
// Timing: each schedule counts the frame deltas it has seen (in double precision). It first
// waits out its delay, and the call that ends the delay is the first call; after that it is
// called once per whole interval that has elapsed, so a long frame catches up with several
// calls, and the remainder is carried to the next frame so the rate never drifts. An interval
// of 0 means once per frame. A schedule added during update() starts counting at the next frame.
// The callback's argument is the time the call stands for: the interval (the delay for the call
// that ends the delay, the frame delta for every-frame schedules).
//
// Cost: the schedules are also listed by target, so finding, unscheduling, pausing or resuming
// one target's schedules costs what that target has, whatever the scheduler holds; the entries
// they leave are dropped by the next update's walk. A paused target's schedules are parked out
// of the walk (a frame costs what the running targets have) and remember the frame from which
// they stood still, so that `replayFrame` can run them through the frames they missed.
class Scheduler {
  public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

    // Calls `callback` every `interval` seconds (0 = every frame) after `delay` seconds, `repeat`
    // more times after the first call (kRepeatForever = for ever). Scheduling the same
    // (target, key) again updates its callback, interval, repeat and delay and starts its
    // count afresh.
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, void* target, float interval, bool paused,
                  const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;

    // A paused target's schedules neither run nor count time until it is resumed.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Thread-safe: queues `function` to run on the main thread at the next update, in the order
    // functions were queued.
    void performFunctionInMainThread(std::function<void()> function);

    // One frame: runs the queued main-thread functions, then advances every schedule by `dt`.
    // Functions queued while the queue runs wait for the next frame.
    void update(float dt);

    // Drops every schedule, pause and queued function.
    void reset();

    // Updates run so far and the seconds they stood for.
    // The delta of frame `frame` (numbered from 1), kept for the last kDeltaHistory frames; the
    // mean delta for older or unknown ones.
    float frameDelta(std::uint64_t frame) const;
    static constexpr std::size_t kDeltaHistory = 4096;
    std::uint64_t getFrames() const { return frames_; }
    // True while update() runs.
    bool isUpdating() const { return updating_; }
    double getSeconds() const { return seconds_; }
    // The first update a paused target's schedules missed (updates are numbered by getFrames()
    // after them, from 1); 0 when it has none parked.
    std::uint64_t missedSince(const void* target) const;
    // Runs a paused target's parked schedules once by `dt`, as update `frame` would have: only
    // those already parked before it. Schedules it adds or renews count from the next one.
    void replayFrame(const void* target, std::uint64_t frame, float dt);

  private:
    struct Entry {
        // Shared so that a call in progress keeps its callback alive while the callback
        // schedules its own key again.
        std::shared_ptr<Callback> callback;
        void* target = nullptr;
        std::string key;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = kRepeatForever;
        unsigned timesExecuted = 0;
        unsigned generation = 0;  // bumped when the entry is scheduled again
        std::uint64_t order = 0;  // when it was first scheduled: the walk's order
        std::uint64_t since = 0;  // the first update it stood still in, once parked
        bool useDelay = false;
        bool paused = false;
        bool removed = false;
        bool parked = false;  // its target is paused: out of the walk (or leaving it)
        bool stored = false;  // held in parked_ (else in entries_, added_ or resumed_)
    };
    Entry* find(const std::string& key, const void* target);
    const Entry* find(const std::string& key, const void* target) const;
    void runEntry(Entry& entry, float dt);
    // Calls the entry once; false when the entry must not be called again in this frame.
    bool fire(Entry& entry, float argument);
    void compact();
    // Puts resumed entries back into the walk, in their order.
    void mergeResumed();
    // Frees the removed entries a parked target holds.
    void dropRemovedParked(const void* target);
    // Marks the entry removed, lets its callback go and takes it off its target's list.
    void remove(Entry* entry);
    std::uint64_t nextFrame() const { return replayFrame_ != 0 ? replayFrame_ + 1 : frames_ + 1; }

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const void*, std::vector<Entry*>> byTarget_;  // live entries, in order
    bool removedAny_ = false;                    // entries_ or added_ hold removed entries
    std::vector<std::unique_ptr<Entry>> added_;  // schedules added while update() walks entries_
    std::set<const void*> pausedTargets_;
    // Parked entries by target, and resumed ones waiting to rejoin the walk.
    std::unordered_map<const void*, std::vector<std::unique_ptr<Entry>>> parked_;
    std::vector<std::unique_ptr<Entry>> resumed_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t frames_ = 0;
    double seconds_ = 0;
    std::vector<float> deltas_ = std::vector<float>(kDeltaHistory, 0.0f);
    const void* replayTarget_ = nullptr;
    std::uint64_t replayFrame_ = 0;
    bool updating_ = false;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
