/*
 * Drives the timer manager by calling its tick function directly and counting the ticks, so each
 * firing can be checked against an exact tick number without waiting for real time. Stopping or
 * finishing a timer only marks it; a later walk over the timers removes it, which is why the tests
 * read both its state and the size. The last test goes through the director's scheduler instead
 * and checks how frames turn into ticks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TimerManager.h"
#include "engine/base/Director.h"

namespace {

class TimerTest : public ::testing::Test {
  protected:
    // The director is reset before the timers here and after them in TearDown(). The last test
    // asserts that this order leaves the manager registered with the scheduler.
    void SetUp() override {
        engine::Director::getInstance()->reset();
        timers()->resetForTest();
    }
    void TearDown() override {
        timers()->resetForTest();
        engine::Director::getInstance()->reset();
    }

    static TimerManager* timers() { return TimerManager::getInstance(); }

    // One scheduled call per tick; the frame delta it gets must not matter.
    void tick(unsigned n = 1) {
        for (unsigned i = 0; i < n; ++i) {
            // Raised before the call, so callbacks see the number of the tick they run in and the
            // first tick is 1. If the delta passed below were summed, a one second timer would
            // fire at tick 3 (1.11) instead of 10.
            ++now;
            timers()->onTimer(0.37f);
        }
    }
    // A timer that records the tick numbers it fired at.
    unsigned record(std::vector<unsigned>& fired, float interval, float delay, unsigned repeat) {
        return timers()->alloc([this, &fired](void*) { fired.push_back(now); }, interval, delay,
                               repeat);
    }

    unsigned now = 0;  // ticks run so far
};

TEST_F(TimerTest, FiresOnTheTicksTheSinglePrecisionCountGives) {
    struct Case {
        const char* label;
        float interval;
        float delay;
        unsigned repeat;
        unsigned ticks;
        std::vector<unsigned> fired;
    };
    // The expected ticks fit a running single-precision sum of 0.1 that is not restarted at a
    // firing. After 10 and 20 additions it lies just above 1 and 2, but after 30 just below 3, so
    // the third firing slips to 31. A delay is not an offset: with interval 1 and delay 2 the
    // first firing comes at 2 seconds, not 3.
    const Case cases[] = {
        {"one second drifts: 10th, 20th, 31st",
         1,
         0,
         TimerManager::kRepeatForever,
         31,
         {10, 20, 31}},
        {"one second once", 1, 0, 1, 40, {10}},
        {"repeat 0 is once", 1, 0, 0, 40, {10}},
        {"sixty seconds once at the 601st tick", 60, 0, 1, 700, {601}},
        {"interval 0 fires every tick", 0, 0, TimerManager::kRepeatForever, 4, {1, 2, 3, 4}},
        {"interval 0 with repeat 3", 0, 0, 3, 6, {1, 2, 3}},
        {"a delay suppresses earlier multiples", 1, 2, TimerManager::kRepeatForever, 31, {20, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        timers()->resetForTest();
        now = 0;
        std::vector<unsigned> fired;
        record(fired, c.interval, c.delay, c.repeat);
        tick(c.ticks);
        EXPECT_EQ(fired, c.fired);
    }
}

TEST_F(TimerTest, LongRunRateOfAOneSecondTimerIsOnePerTenTicks) {
    std::vector<unsigned> fired;
    record(fired, 1, 0, TimerManager::kRepeatForever);
    tick(10000);
    // The total bounds the drift over 1000 seconds, while the gaps below allow a rounding shift of
    // one tick for each firing.
    ASSERT_GE(fired.size(), 999u);
    EXPECT_LE(fired.size(), 1001u);
    for (std::size_t i = 1; i < fired.size(); ++i) {
        const unsigned gap = fired[i] - fired[i - 1];
        EXPECT_TRUE(gap >= 9 && gap <= 11) << "gap " << gap << " before firing " << i;
    }
}

// The tenth tick fires the timer and marks it stopped, and the eleventh removes it, after which
// the state reads 0 as for an unknown id. Ids count up from 1 after a reset, so the next one is 2.
TEST_F(TimerTest, AFinishedTimerIsReapedAtTheNextTickAndItsIdNeverReturns) {
    std::vector<unsigned> fired;
    const unsigned first = record(fired, 1, 0, 1);
    EXPECT_EQ(first, 1u);
    tick(10);
    EXPECT_EQ(timers()->getTimerState(first), TimerManager::kStopped);
    EXPECT_EQ(timers()->size(), 1u);
    tick();
    EXPECT_EQ(timers()->getTimerState(first), 0);
    EXPECT_EQ(timers()->size(), 0u);
    EXPECT_EQ(record(fired, 1, 0, 1), 2u);
}

TEST_F(TimerTest, StopInsideACallback) {
    std::vector<std::string> calls;
    unsigned later = 0;
    unsigned self = 0;
    self = timers()->alloc(
        [&](void*) {
            calls.push_back("self");
            timers()->stop(self);
            timers()->stop(later);  // not visited yet this tick: must not fire
        },
        0, 0, TimerManager::kRepeatForever);
    later = timers()->alloc([&](void*) { calls.push_back("later"); }, 0, 0,
                            TimerManager::kRepeatForever);
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
    EXPECT_EQ(timers()->getTimerState(self), TimerManager::kStopped) << "only marked";
    EXPECT_EQ(timers()->getTimerState(later), 0) << "reaped when the walk reached it";
    tick(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
    EXPECT_EQ(timers()->size(), 0u);
}

// The walk also reaches timers added while it runs. Here execAtNextFrame() therefore runs its
// callback within tick 1, whereas a call made outside a tick waits for the next one.
TEST_F(TimerTest, WorkCreatedInsideACallbackRunsInTheSameWalk) {
    std::vector<std::string> calls;
    std::vector<unsigned> childFired;
    timers()->alloc(
        [&](void*) {
            calls.push_back("parent");
            // Counted from this tick: its tenth 0.1 s is tick 10, not 11.
            record(childFired, 1, 0, TimerManager::kRepeatForever);
            timers()->alloc([&](void*) { calls.push_back("immediate"); }, 0, 0, 1);
            timers()->execAtNextFrame([&] { calls.push_back("next frame"); });
        },
        0, 0, 1);
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"parent", "immediate", "next frame"}));
    tick(19);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(childFired, (std::vector<unsigned>{10, 20}));
}

TEST_F(TimerTest, ExecAtNextFrameFromOutsideATickRunsOnceAtTheNextTick) {
    int runs = 0;
    timers()->execAtNextFrame([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    tick(3);
    EXPECT_EQ(runs, 1);
}

TEST_F(TimerTest, PauseAllFreezesCountingAndReapingAndResumeAllRunsOn) {
    std::vector<unsigned> kept;
    std::vector<unsigned> stoppedInPause;
    std::vector<unsigned> bornInPause;
    const unsigned keptId = record(kept, 1, 0, TimerManager::kRepeatForever);
    const unsigned stopId = record(stoppedInPause, 0, 0, TimerManager::kRepeatForever);
    tick(5);
    ASSERT_EQ(stoppedInPause.size(), 5u);

    timers()->pauseAll();
    EXPECT_EQ(timers()->getState(), TimerManager::kPaused);
    timers()->stop(stopId);
    const unsigned bornId = record(bornInPause, 0, 0, TimerManager::kRepeatForever);
    EXPECT_EQ(timers()->getTimerState(bornId), TimerManager::kPaused);
    // now goes on counting to 55 while the timers stand still, so the kept timer's tenth counted
    // tick is 60.
    tick(50);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(stoppedInPause.size(), 5u);
    EXPECT_TRUE(bornInPause.empty());
    EXPECT_EQ(timers()->getTimerState(stopId), TimerManager::kStopped) << "not reaped in pause";

    timers()->resumeAll();
    EXPECT_EQ(timers()->getTimerState(keptId), TimerManager::kRunning);
    EXPECT_EQ(timers()->getTimerState(stopId), TimerManager::kStopped);
    EXPECT_EQ(timers()->getTimerState(bornId), TimerManager::kRunning);
    tick();
    EXPECT_EQ(timers()->getTimerState(stopId), 0) << "reaped at the first tick after resuming";
    EXPECT_EQ(stoppedInPause.size(), 5u);
    EXPECT_EQ(bornInPause.size(), 1u);
    tick(4);
    // Five ticks before the pause and five after: the kept timer's tenth tick.
    EXPECT_EQ(kept, (std::vector<unsigned>{60}));
}

TEST_F(TimerTest, SingleTimerPauseResumeAndUnknownIds) {
    std::vector<unsigned> fired;
    const unsigned id = record(fired, 0, 0, TimerManager::kRepeatForever);
    timers()->pause(id);
    tick(3);
    EXPECT_TRUE(fired.empty());
    timers()->resume(id);
    tick();
    EXPECT_EQ(fired, (std::vector<unsigned>{4}));

    timers()->stop(id);
    timers()->resume(id);  // a stopped timer stays stopped
    timers()->pause(id);
    EXPECT_EQ(timers()->getTimerState(id), TimerManager::kStopped);

    // 0 is what a refused alloc() returns and 99 was never handed out; neither may disturb the
    // stopped timer still waiting to be removed.
    for (unsigned unknown : {0u, 99u}) {
        timers()->stop(unknown);
        timers()->pause(unknown);
        timers()->resume(unknown);
    }
    tick();
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(timers()->size(), 0u);
}

TEST_F(TimerTest, InitStopsEveryTimer) {
    std::vector<unsigned> fired;
    record(fired, 0, 0, TimerManager::kRepeatForever);
    record(fired, 1, 0, TimerManager::kRepeatForever);
    EXPECT_EQ(timers()->init(), 0);
    tick(20);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(timers()->size(), 0u);
}

TEST_F(TimerTest, RefusesEmptyCallbacks) {
    EXPECT_EQ(timers()->alloc(nullptr, 1, 0, 1), 0u);
    EXPECT_EQ(timers()->execAtNextFrame(nullptr), 0u);
    EXPECT_EQ(timers()->size(), 0u);
}

TEST_F(TimerTest, TheEngineScheduleTicksEveryTenthOfASecond) {
    auto* director = engine::Director::getInstance();
    ASSERT_TRUE(director->getScheduler()->isScheduled("timer_manager", timers()));
    director->setAnimationInterval(1.0f / 60.0f);
    std::vector<unsigned> everyTick;
    // tick() is not used here, so now stays 0 and the recorded numbers say nothing;
    // getTimerCount() is read instead. With interval 0 it rises by one each tick: 5 frames are
    // about 0.083 s and give none, 6 give the first, 60 give 10.
    const unsigned id = record(everyTick, 0, 0, TimerManager::kRepeatForever);
    director->step(5);
    EXPECT_EQ(timers()->getTimerCount(id), 0u);
    director->step(1);
    EXPECT_EQ(timers()->getTimerCount(id), 1u) << "six frames of 1/60 s make one tick";
    director->step(54);
    EXPECT_EQ(timers()->getTimerCount(id), 10u);
}

}  // namespace
