/*
 * Drives the engine's frame loop through the Director singleton, with time fed in by the tests,
 * and checks what a frame does: it runs scheduled and queued functions, calls the frame hook,
 * drains the autorelease pool and counts itself. The fixture resets the singleton before and after
 * each of its tests, since schedules, hook and frame count would otherwise carry over. Callbacks
 * and tracked objects write into vectors and counters local to a test, which therefore have to
 * outlive them. A last test, outside the fixture, covers the log sink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace {

using engine::AutoreleasePool;
using engine::Director;
using engine::Ref;

// Reports its own deletion into a shared vector, and can autorelease a second object from its
// destructor, which puts a new entry into the pool while the pool is being drained.
class Tracked : public Ref {
  public:
    explicit Tracked(std::vector<std::string>* events, std::string name, Tracked* next = nullptr)
        : events_(events), name_(std::move(name)), next_(next) {}
    ~Tracked() override {
        events_->push_back("deleted " + name_);
        if (next_ != nullptr) {
            next_->autorelease();  // lands in the next drain, not the one running now
        }
    }

  private:
    std::vector<std::string>* events_;
    std::string name_;
    Tracked* next_;
};

class DirectorTest : public ::testing::Test {
  protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }
    Director* director() { return Director::getInstance(); }
};

TEST_F(DirectorTest, PoolIsDrainedAtTheEndOfEachFrame) {
    std::vector<std::string> events;
    auto* kept = new Tracked(&events, "kept");
    kept->autorelease();
    // The pool takes over the creating reference, so this extra one brings the count to 2; the
    // drain takes it back to 1 and the object lives on.
    kept->retain();
    auto* second = new Tracked(&events, "second");
    (new Tracked(&events, "first", second))->autorelease();

    // The hook runs before the drain: it still counts "kept" and "first". "second" is not in the
    // pool yet, because only the deletion of "first" puts it there.
    director()->setFrameHook([&](float) {
        events.push_back("hook, pool holds " +
                         std::to_string(AutoreleasePool::getInstance()->size()));
    });
    director()->step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"hook, pool holds 2", "deleted first"}));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(second));

    director()->step(1);
    EXPECT_EQ(events.back(), "deleted second");
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
    // Gives up the last reference while the events vector still exists, as the destructor writes
    // into it.
    kept->release();
    EXPECT_EQ(events.back(), "deleted kept");
}

TEST_F(DirectorTest, StoppedLoopRunsNothing) {
    int scheduled = 0;
    int queued = 0;
    int hooked = 0;
    int target = 0;
    director()->getScheduler()->schedule([&](float) { ++scheduled; }, &target, 0.0f, false, "s");
    director()->setFrameHook([&](float) { ++hooked; });
    director()->stopAnimation();
    // Work queued while the loop is stopped is held, not dropped: it runs once, on the first frame
    // after the restart.
    director()->getScheduler()->performFunctionInMainThread([&] { ++queued; });
    director()->step(5);
    director()->mainLoop();
    EXPECT_EQ(scheduled + queued + hooked, 0);
    EXPECT_EQ(director()->getTotalFrames(), 0u);

    director()->startAnimation();
    director()->step(2);
    EXPECT_EQ(scheduled, 2);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(hooked, 2);
    EXPECT_EQ(director()->getTotalFrames(), 2u);
}

TEST_F(DirectorTest, AdvanceRunsWholeFrames) {
    // The frame counts fit rounding to the nearest whole frame: 0.026 s at 60 per second is 1.56
    // frames and gives 2, 0.007 s is 0.42 and gives 0, and 0.94 s at 0.1 s is 9.4 and gives 9. The
    // hour-long case would expose a drift from summing up float intervals.
    const struct {
        float interval;
        float seconds;
        unsigned long long frames;
    } cases[] = {
        {1.0f / 60.0f, 1.0f, 60},        {1.0f / 60.0f, 0.026f, 2}, {1.0f / 60.0f, 0.007f, 0},
        {1.0f / 60.0f, 3600.0f, 216000}, {0.1f, 0.94f, 9},
    };
    for (const auto& c : cases) {
        director()->reset();
        director()->setAnimationInterval(c.interval);
        director()->advance(c.seconds);
        EXPECT_EQ(director()->getTotalFrames(), c.frames) << c.seconds << " s";
    }
}

TEST_F(DirectorTest, RealTimeDeltasAreMeasuredAndClamped) {
    double now = 100.0;
    std::vector<float> deltas;
    director()->setClock([&] { return now; });
    director()->setFrameHook([&](float dt) { deltas.push_back(dt); });
    director()->mainLoop();  // first frame: nothing measured yet
    now += 0.02;
    director()->mainLoop();
    now += 3.0;  // a stall
    director()->mainLoop();
    director()->stopAnimation();
    now += 60.0;  // the background
    // A stopped loop does not call the hook, so the six mainLoop calls leave five deltas.
    director()->mainLoop();
    director()->startAnimation();
    // Measuring starts afresh after a restart: this frame gets 0, not the 60 seconds spent stopped
    // nor the 0.5 limit that the stall ran into.
    director()->mainLoop();
    now += 0.01;
    director()->mainLoop();
    ASSERT_EQ(deltas.size(), 5u);
    EXPECT_FLOAT_EQ(deltas[0], 0.0f);
    EXPECT_FLOAT_EQ(deltas[1], 0.02f);
    EXPECT_FLOAT_EQ(deltas[2], 0.5f);
    EXPECT_FLOAT_EQ(deltas[3], 0.0f);
    EXPECT_FLOAT_EQ(deltas[4], 0.01f);
}

TEST(Log, LongLinesAreCutAndCaptured) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    const std::string longText(10000, 'x');
    engine::log("value %d", 42);
    engine::log("%s", longText.c_str());
    // The sink refers to the local vector, so it has to be taken out before the test returns.
    engine::setLogSink({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "value 42");
    // Only a range is checked, so the exact cut may change; the last check demands that nothing
    // but the original characters remains, with no marker at the cut.
    EXPECT_GT(lines[1].size(), 1000u);
    EXPECT_LT(lines[1].size(), longText.size());
    EXPECT_EQ(lines[1].find_first_not_of('x'), std::string::npos);
}

}  // namespace
