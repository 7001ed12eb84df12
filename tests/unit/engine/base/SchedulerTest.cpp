/*
 * Checks on which frames scheduled callbacks fire, and that they may change the schedule while it
 * is being walked. The tests step the Director by whole frames of a fixed length, so no real time
 * is involved and frame numbers can be compared exactly. A schedule is identified by its key
 * together with its target, and pausing works on the target. The fixture resets the Director
 * around each test, which also removes callbacks that refer to local variables of the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

namespace {

using engine::Director;
using engine::Scheduler;

constexpr float kFrame = 1.0f / 60.0f;

class SchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }

    Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
    // The total counts finished frames only, so inside a callback the running frame is one more:
    // the first frame is 1.
    unsigned long long frame() { return Director::getInstance()->getTotalFrames() + 1; }

    // Only the addresses are used, to tell the targets apart; the values are not read.
    int targetA = 0;
    int targetB = 0;
};

// One schedule, the frame length to step with, and the frames on which its callback has to run.
struct FiringCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    float frameDelta;
    unsigned frames;
    std::vector<unsigned long long> calls;  // frame number of every call, 1-based
};

TEST_F(SchedulerTest, FiresOnTheExpectedFrames) {
    constexpr unsigned kForever = Scheduler::kRepeatForever;
    // A delay replaces the first interval: 0.25 s is 15 frames, then every 6 more gives 21 and 27.
    // The repeat count comes on top of the first call. Long frames catch up: 0.35 s covers 3
    // intervals, 0.70 s 7 and 1.05 s 10, so the frames make 3, 4 and 3 calls. With frames of 0.06
    // s, the marks 0.1, 0.2 and 0.3 are reached at 0.12, 0.24 and 0.30 s, which are frames 2, 4
    // and 5.
    const FiringCase cases[] = {
        {"every frame", 0.0f, kForever, 0.0f, kFrame, 5, {1, 2, 3, 4, 5}},
        {"tenth of a second", 0.1f, kForever, 0.0f, kFrame, 30, {6, 12, 18, 24, 30}},
        {"twentieth of a second", 0.05f, kForever, 0.0f, kFrame, 12, {3, 6, 9, 12}},
        {"repeat 2 means three calls", 0.1f, 2, 0.0f, kFrame, 40, {6, 12, 18}},
        {"repeat 0 means one call", 0.1f, 0, 0.0f, kFrame, 40, {6}},
        {"delay then interval", 0.1f, kForever, 0.25f, kFrame, 30, {15, 21, 27}},
        {"delay then every frame", 0.0f, 3, 0.05f, kFrame, 10, {3, 4, 5, 6}},
        {"delay equal to interval", 0.1f, 1, 0.1f, kFrame, 30, {6, 12}},
        {"catch up on long frames", 0.1f, kForever, 0.0f, 0.35f, 3, {1, 1, 1, 2, 2, 2, 2, 3, 3, 3}},
        {"interval longer than a frame", 0.1f, kForever, 0.0f, 0.06f, 6, {2, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the frame count and drops the schedule of the previous case, whose callback
        // refers to a vector that no longer exists. It has to come before the step below.
        Director::getInstance()->reset();
        std::vector<unsigned long long> calls;
        scheduler()->schedule([&](float) { calls.push_back(frame()); }, &targetA, c.interval,
                              c.repeat, c.delay, false, "probe");
        // The step uses the animation interval as the frame time, so this is what makes the long
        // frames of the table.
        Director::getInstance()->setAnimationInterval(c.frameDelta);
        Director::getInstance()->step(c.frames);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(SchedulerTest, TenthOfASecondStaysOnEverySixthFrame) {
    std::vector<unsigned long long> calls;
    scheduler()->schedule(
        [&](float dt) {
            // The callback receives the interval, not the length of the frame it runs in.
            EXPECT_FLOAT_EQ(dt, 0.1f);
            calls.push_back(frame());
        },
        &targetA, 0.1f, false, "timer_manager");
    Director::getInstance()->step(10000);
    // 10000 / 6 is 1666 in whole numbers, so the last call falls on frame 9996. Neither 0.1 nor
    // 1/60 is exact as a float; an error adding up over the run would shift some call by a frame.
    ASSERT_EQ(calls.size(), 10000u / 6);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i], 6 * (i + 1)) << "call " << i;
    }
}

TEST_F(SchedulerTest, UnscheduleInsideCallbacks) {
    std::vector<std::string> calls;
    // "self" removes itself on its second call; "killer" removes "victim", which comes after it
    // in the walk, on frame 2, so the victim never runs on frame 2.
    scheduler()->schedule(
        [&](float) {
            calls.push_back("self");
            // The vector is shared by all three callbacks. On frame 1 it holds one entry here, on
            // frame 2 it holds four, so the removal happens on the second call.
            if (calls.size() > 1) {
                scheduler()->unschedule("self", &targetA);
            }
        },
        &targetA, 0.0f, false, "self");
    scheduler()->schedule(
        [&](float) {
            calls.push_back("killer");
            if (frame() == 2) {
                scheduler()->unschedule("victim", &targetB);
            }
        },
        &targetA, 0.0f, false, "killer");
    scheduler()->schedule([&](float) { calls.push_back("victim"); }, &targetB, 0.0f, false,
                          "victim");
    Director::getInstance()->step(3);
    // Frame 1 runs all three, frame 2 "self" and "killer", frame 3 only "killer".
    const std::vector<std::string> expected = {"self", "killer", "victim",
                                               "self", "killer", "killer"};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(scheduler()->isScheduled("self", &targetA));
    EXPECT_FALSE(scheduler()->isScheduled("victim", &targetB));
    EXPECT_TRUE(scheduler()->isScheduled("killer", &targetA));

    // Removing every schedule from inside a callback stops the rest of the walk too.
    calls.clear();
    scheduler()->schedule(
        [&](float) {
            calls.push_back("all");
            scheduler()->unscheduleAll();
        },
        &targetB, 0.0f, false, "all");
    // The first of these frames runs "killer" and then "all", which removes every schedule
    // including itself, so the second frame runs nothing.
    Director::getInstance()->step(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"killer", "all"}));
}

TEST_F(SchedulerTest, ScheduleInsideCallbacks) {
    std::vector<std::string> calls;
    scheduler()->schedule(
        [&](float) {
            calls.push_back("outer@" + std::to_string(frame()));
            if (frame() == 1) {
                // A new schedule counts from the next frame; the catch-up loop of a long interval
                // would otherwise see it mid-walk.
                scheduler()->schedule(
                    [&](float) { calls.push_back("inner@" + std::to_string(frame())); }, &targetB,
                    0.0f, 1, 0.0f, false, "inner");
                // Scheduling itself again takes the new interval and restarts its count.
                scheduler()->schedule(
                    [&](float) { calls.push_back("outer2@" + std::to_string(frame())); }, &targetA,
                    0.05f, false, "outer");
            }
        },
        &targetA, 0.0f, false, "outer");
    EXPECT_TRUE(scheduler()->isScheduled("outer", &targetA));
    Director::getInstance()->step(6);
    // "inner" has a repeat count of 1 and so runs twice, on frames 2 and 3. The new "outer" needs
    // 0.05 s, or 3 frames, counted from frame 1: it runs on 4 and would run again on 7, after the
    // last step.
    const std::vector<std::string> expected = {"outer@1", "inner@2", "inner@3", "outer2@4"};
    EXPECT_EQ(calls, expected);
    // A schedule that has used up its repeats is removed without an unschedule call.
    EXPECT_FALSE(scheduler()->isScheduled("inner", &targetB));
}

TEST_F(SchedulerTest, PausedTargetsNeitherRunNorCountTime) {
    std::vector<std::string> calls;
    // The two schedules differ in the flag after the interval: "a" starts running, "b" starts
    // paused.
    scheduler()->schedule([&](float) { calls.push_back("a@" + std::to_string(frame())); }, &targetA,
                          0.05f, false, "a");
    scheduler()->schedule([&](float) { calls.push_back("b@" + std::to_string(frame())); }, &targetB,
                          0.05f, true, "b");
    EXPECT_FALSE(scheduler()->isTargetPaused(&targetB));  // only that schedule starts paused

    Director::getInstance()->step(3);  // a@3
    scheduler()->pauseTarget(&targetA);
    EXPECT_TRUE(scheduler()->isTargetPaused(&targetA));
    Director::getInstance()->step(6);  // frames 4..9: nothing
    scheduler()->resumeTarget(&targetA);
    scheduler()->resumeTarget(&targetB);
    Director::getInstance()->step(3);  // frames 10..12: both count from where they stood
    // "a" had just fired on frame 3 and "b" had not counted any time, so both need their full 3
    // frames after the resume and meet on frame 12. Had the 6 paused frames counted, they would
    // have fired earlier.
    const std::vector<std::string> expected = {"a@3", "a@12", "b@12"};
    EXPECT_EQ(calls, expected);

    // A target paused before its schedules exist stays paused for them.
    calls.clear();
    scheduler()->unscheduleAllForTarget(&targetA);
    EXPECT_FALSE(scheduler()->isScheduled("a", &targetA));
    // The target has no schedule left at this point, so the pause must be remembered for the
    // target itself. "late" would otherwise run on each of the next three frames.
    scheduler()->pauseTarget(&targetA);
    scheduler()->schedule([&](float) { calls.push_back("late"); }, &targetA, 0.0f, false, "late");
    Director::getInstance()->step(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"b@15"}));
}

}  // namespace
