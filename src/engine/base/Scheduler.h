#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Keyed repeating schedules and the one thread-safe door into the main thread.
// Everything but performFunctionInMainThread() is main-thread only.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

    // Calls `callback` every `interval` seconds (0 = every frame) after `delay` seconds, `repeat`
    // more times after the first call (kRepeatForever = for ever). Scheduling the same
    // (target, key) again updates its interval, repeat and delay.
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

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Thread-safe: queues `function` to run on the main thread at the next update, in the order
    // functions were queued.
    void performFunctionInMainThread(std::function<void()> function);

    // One frame: runs the queued main-thread functions, then advances every schedule by `dt`.
    void update(float dt);

private:
    struct Entry {
        Callback callback;
        void* target = nullptr;
        std::string key;
        float interval = 0;
        float delay = 0;
        float elapsed = -1;  // -1: not started yet
        unsigned repeat = kRepeatForever;
        unsigned timesExecuted = 0;
        bool useDelay = false;
        bool paused = false;
        bool removed = false;
    };
    Entry* find(const std::string& key, const void* target);
    const Entry* find(const std::string& key, const void* target) const;
    void runEntry(Entry& entry, float dt);

    std::vector<Entry> entries_;
    std::vector<Entry> added_;  // schedules added while update() is walking entries_
    bool updating_ = false;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
