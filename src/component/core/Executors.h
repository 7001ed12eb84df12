#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "component/core/LifeCycle.h"
#include "engine/base/Ref.h"

// How a finished piece of work reaches its caller.
class Callbacker {
  public:
    virtual ~Callbacker() = default;
    virtual void callback(std::function<void()> task) = 0;
};

// Runs the callback at once, on the thread that finished the work.
class SyncCallbacker : public Callbacker {
  public:
    void callback(std::function<void()> task) override;
};

// Runs the callback on the GL thread, at the start of a coming frame.
class GLThreadCallbacker : public Callbacker {
  public:
    void callback(std::function<void()> task) override;
};

// One heap-held task.
struct Runnable {
    explicit Runnable(std::function<void()> function) : task(std::move(function)) {}
    std::function<void()> task;
};

class ThreadExecutor {
  public:
    // Takes ownership of the runnable.
    virtual void run(Runnable* runnable) = 0;
    virtual ~ThreadExecutor() = default;
    void run(std::function<void()> task) { run(new Runnable(std::move(task))); }
};

// Runs every task on the GL thread, one after another, in the order they were queued. Safe to
// call from any thread.
class SingleThreadExecutor : public ThreadExecutor {
  public:
    using ThreadExecutor::run;
    void run(Runnable* runnable) override;
};

// A one-shot task the engine scheduler fires on the GL thread unless it has been stopped.
// setStop() may come from any thread: it waits for a run that has already begun, so once it
// returns the task is either finished or never starts. The task itself may stop its own worker.
class GLThreadWorker : public engine::Ref {
  public:
    explicit GLThreadWorker(std::function<void()> task) : task_(std::move(task)) {}
    void run(float elapsed);
    void setStop();
    bool isStopped() const { return stop_.load(); }

  private:
    std::function<void()> task_;
    std::atomic<bool> stop_{false};
    std::recursive_mutex running_;
};

// Named, cancellable delayed tasks that run on the GL thread. runDelayTask and cancelDelayTask
// may be called from any thread; the scheduler itself is only touched on the GL thread.
class TimerExecutor : public QN::LifeCycle {
  public:
    static TimerExecutor* getInstance();

    void applicationDidFinishLaunching() override {}

    // Runs `task` once on the GL thread after `delayMs` milliseconds. Reusing a name that is
    // still registered replaces the entry without stopping the earlier task: cancel first.
    void runDelayTask(const std::string& name, std::function<void()> task, long delayMs);
    // Stops and forgets the named task; an unknown name does nothing. Once it returns, the task
    // has either run to its end or never runs.
    void cancelDelayTask(const std::string& name);

    bool hasTask(const std::string& name);

  private:
    TimerExecutor() = default;
    std::mutex mutex_;
    std::map<std::string, GLThreadWorker*> workers_;
};
