/*
 * Checks the queue that hands functions from other threads to the main thread, which runs them at
 * the start of a frame. The first test lets several threads queue while frames are running and
 * verifies that nothing is lost, reordered within a thread or run elsewhere. The second fixes the
 * place of queued functions within a frame. Both reset the Director at each end, since the queue
 * belongs to its scheduler.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Director.h"

namespace {

using engine::Director;

TEST(MainThreadQueue, RunsEverythingInQueueOrderOnTheMainThread) {
    Director::getInstance()->reset();
    auto* scheduler = Director::getInstance()->getScheduler();
    const auto mainThread = std::this_thread::get_id();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;

    std::vector<std::pair<int, int>> ran;  // touched on the main thread only
    std::atomic<int> offThread{0};
    std::atomic<int> queued{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // The loop variables are copied, because they have moved on or are gone when the
                // function runs. What is captured by reference lives in the test body until the
                // last frame is over.
                scheduler->performFunctionInMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) {
                        ++offThread;
                    }
                    ran.emplace_back(t, i);
                });
                // Counted after the hand-over, so once the total is reached, every function is in
                // the queue.
                ++queued;
            }
        });
    }
    // Frames run while the threads are still queueing.
    while (queued.load() < kThreads * kPerThread) {
        Director::getInstance()->step(1);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Picks up what was queued after the last frame of the loop had emptied the queue.
    Director::getInstance()->step(1);

    EXPECT_EQ(offThread.load(), 0);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kPerThread));
    // Holds the number expected next from each thread. Threads may interleave freely: (0,0),
    // (1,0), (0,1) passes, while (0,1) before (0,0) fails.
    std::vector<int> next(kThreads, 0);
    for (const auto& [t, i] : ran) {
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
    }
    Director::getInstance()->reset();
}

TEST(MainThreadQueue, RunsBeforeSchedulesAndDefersWhatItQueues) {
    Director::getInstance()->reset();
    auto* scheduler = Director::getInstance()->getScheduler();
    std::vector<std::string> calls;
    int target = 0;
    // Registered before the function is queued, yet called after it: the queue runs first in a
    // frame.
    scheduler->schedule([&](float) { calls.push_back("schedule"); }, &target, 0.0f, false, "s");
    scheduler->performFunctionInMainThread([&] {
        calls.push_back("first");
        // Waits for the next frame. Otherwise a function that queues itself again would keep its
        // frame from ever ending.
        scheduler->performFunctionInMainThread([&] { calls.push_back("queued while running"); });
    });
    EXPECT_TRUE(calls.empty());  // nothing runs until a frame
    Director::getInstance()->step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "schedule"}));
    Director::getInstance()->step(1);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first", "schedule", "queued while running", "schedule"}));
    Director::getInstance()->reset();
}

}  // namespace
