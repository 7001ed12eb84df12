#include "component/core/Executors.h"

#include "engine/base/Director.h"

namespace {

void performOnGLThread(std::function<void()> function) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        std::move(function));
}

const char* const kWorkerKey = "GLThreadWorker::run";

}  // namespace

void SyncCallbacker::callback(std::function<void()> task) {
    if (task) {
        task();
    }
}

void GLThreadCallbacker::callback(std::function<void()> task) {
    if (task) {
        performOnGLThread(std::move(task));
    }
}

void SingleThreadExecutor::run(Runnable* runnable) {
    if (runnable == nullptr) {
        return;
    }
    performOnGLThread([runnable] {
        if (runnable->task) {
            runnable->task();
        }
        delete runnable;
    });
}

void GLThreadWorker::run(float /*elapsed*/) {
    std::lock_guard<std::recursive_mutex> lock(running_);
    if (!stop_.load() && task_) {
        task_();
    }
}

void GLThreadWorker::setStop() {
    stop_.store(true);
    // Wait for a run that got past the check before the flag was set.
    std::lock_guard<std::recursive_mutex> lock(running_);
}

TimerExecutor* TimerExecutor::getInstance() {
    static TimerExecutor* instance = new TimerExecutor();
    return instance;
}

void TimerExecutor::runDelayTask(const std::string& name, std::function<void()> task,
                                 long delayMs) {
    float delay = static_cast<float>(delayMs) / 1000.0f;
    auto* worker = new GLThreadWorker(std::move(task));  // the reference the map holds
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workers_[name] = worker;
    }
    // The schedule holds a reference of its own until it has run, so a cancel that lands
    // between queueing and firing never leaves the scheduler with a dangling target.
    worker->retain();
    performOnGLThread([worker, delay] {
        engine::Director::getInstance()->getScheduler()->schedule(
            [worker](float elapsed) {
                worker->run(elapsed);
                worker->release();
            },
            worker, 0.0f, 0u, delay, false, kWorkerKey);
    });
}

void TimerExecutor::cancelDelayTask(const std::string& name) {
    GLThreadWorker* worker = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = workers_.find(name);
        if (it == workers_.end()) {
            return;
        }
        worker = it->second;
        workers_.erase(it);
    }
    // Outside the map's lock: a running task may itself use the executor.
    worker->setStop();
    performOnGLThread([worker] {
        auto* scheduler = engine::Director::getInstance()->getScheduler();
        if (scheduler->isScheduled(kWorkerKey, worker)) {
            // It never fired: drop the schedule's reference too.
            scheduler->unschedule(kWorkerKey, worker);
            worker->release();
        }
        worker->release();
    });
}

bool TimerExecutor::hasTask(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return workers_.count(name) != 0;
}
