/*
 * Checks the order in which components receive life-cycle events and the threads and moments at
 * which the executors run their work. Tasks may be handed over from any thread, but they run when
 * the main thread turns the director with step or advance, so the tests decide exactly when that
 * happens. ComponentManager and TimerExecutor are singletons shared by the whole executable, so
 * components a test moves are put back and tasks are cancelled under their own names.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "component/bridge/PlatFormInfo.h"
#include "component/core/BaseUserInfo.h"
#include "component/core/ComponentManager.h"
#include "component/core/Executors.h"
#include "component/pay/Pay.h"
#include "component/stats/StatsCollector.h"
#include "component/usercenter/UserCenter.h"
#include "engine/base/Director.h"

namespace {

engine::Director* director() {
    return engine::Director::getInstance();
}

class Fresh : public ::testing::Test {
  protected:
    // The tests count turns and seconds of the director's loop, so each one starts from a reset
    // director.
    void SetUp() override { director()->reset(); }
};

// A component that writes its name and each event it sees into a shared journal.
class Journal : public QN::LifeCycle {
  public:
    Journal(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void applicationDidFinishLaunching() override { log_->push_back(name_ + ":launch"); }
    void applicationDidEnterBackground() override { log_->push_back(name_ + ":bg"); }
    void applicationWillEnterForeground() override { log_->push_back(name_ + ":fg"); }
    void applicationWillExit() override { log_->push_back(name_ + ":exit"); }

  private:
    std::string name_;
    // Not owned: the vector must outlive the journal. Several journals write into the same one, so
    // the order of its entries is the order of the calls.
    std::vector<std::string>* log_;
};

}  // namespace

TEST(ComponentManagerTest, RegistersTheFourStartComponentsInOrder) {
    const auto& components = QN::ComponentManager::getInstance()->getComponents();
    // Guards the four indexes below; further components may follow the start components in the
    // list.
    ASSERT_GE(components.size(), 4u);
    EXPECT_EQ(components[0], PlatFormInfo::getInstance());
    EXPECT_EQ(components[1], static_cast<QN::LifeCycle*>(QN::StatsCollector::getInstance()));
    EXPECT_EQ(components[2], QN::UserCenter::getInstance());
    EXPECT_EQ(components[3], QN::Pay::getInstance());
}

TEST(ComponentManagerTest, ForwardsEventsInListOrderAndHonoursRemoval) {
    auto* manager = QN::ComponentManager::getInstance();
    // Leave the start components out of this test: they talk to the host.
    std::vector<QN::LifeCycle*> saved = manager->getComponents();
    // saved is a copy, so removing from the manager does not disturb this loop, and it keeps the
    // order needed for putting the components back.
    for (auto* component : saved) {
        manager->removeComponent(component);
    }
    std::vector<std::string> log;
    Journal a("a", &log), b("b", &log), c("c", &log), stranger("x", &log);
    manager->addComponent(&a);
    manager->addComponent(&b);
    manager->addComponent(&c);
    manager->addComponent(&a);  // twice: called twice
    manager->applicationDidFinishLaunching();
    EXPECT_EQ(log, (std::vector<std::string>{"a:launch", "b:launch", "c:launch", "a:launch"}));

    log.clear();
    manager->removeComponent(&b);
    manager->removeComponent(&stranger);  // not registered: ignored
    manager->removeComponent(&a);         // the first occurrence only
    manager->applicationDidEnterBackground();
    manager->applicationWillEnterForeground();
    manager->applicationWillExit();
    // The list was a, b, c, a. Without b and the first a it is c, a, so c now comes before a in
    // each event.
    EXPECT_EQ(log, (std::vector<std::string>{"c:bg", "a:bg", "c:fg", "a:fg", "c:exit", "a:exit"}));

    // The journals are locals, so they must leave the list before the test ends, or the manager
    // would keep pointers to destroyed objects.
    manager->removeComponent(&c);
    manager->removeComponent(&a);
    // Adding in the saved order restores the positions that the registration test checks,
    // whichever of the two tests runs first.
    for (auto* component : saved) {
        manager->addComponent(component);
    }
}

TEST_F(Fresh, DelayedTaskRunsOnceAfterItsDelay) {
    int runs = 0;
    TimerExecutor::getInstance()->runDelayTask(
        "t1500", [&] { ++runs; }, 1500);
    // advance takes seconds while the delay is in milliseconds: 1.4 s is still short of 1500 ms,
    // and 0.2 s more makes 1.6 s.
    director()->advance(1.4f);
    EXPECT_EQ(runs, 0);
    director()->advance(0.2f);
    EXPECT_EQ(runs, 1);
    director()->advance(5.0f);
    EXPECT_EQ(runs, 1);
    // Cancelling a task that has already run is allowed, and after the next step the name is no
    // longer known.
    TimerExecutor::getInstance()->cancelDelayTask("t1500");
    director()->step();
    EXPECT_FALSE(TimerExecutor::getInstance()->hasTask("t1500"));
}

TEST_F(Fresh, CancelledTaskNeverRunsAndUnknownNamesAreIgnored) {
    struct Case {
        const char* name;
        long delayMs;
        float cancelAfter;  // seconds of play before the cancel
    };
    const Case cases[] = {
        {"beforeQueued", 500, 0.0f},   // cancelled before the main loop even scheduled it
        {"whileWaiting", 1500, 1.0f},  // cancelled while it waits
        {"zeroDelay", 0, 0.0f},        // cancelled in the same turn it was given
    };
    for (const auto& c : cases) {
        int runs = 0;
        TimerExecutor::getInstance()->runDelayTask(
            c.name, [&] { ++runs; }, c.delayMs);
        // With 0 the loop does not turn at all between giving the task and cancelling it.
        if (c.cancelAfter > 0) {
            director()->advance(c.cancelAfter);
        }
        TimerExecutor::getInstance()->cancelDelayTask(c.name);
        // Longer than the longest delay, 1.5 s, so a task that survived its cancel would have run
        // by now.
        director()->advance(3.0f);
        EXPECT_EQ(runs, 0) << c.name;
    }
    TimerExecutor::getInstance()->cancelDelayTask("never-given");
    director()->step();
}

TEST_F(Fresh, DelayedTasksMayBeGivenAndCancelledFromAnyThread) {
    std::atomic<int> runs{0};
    std::thread worker([&] {
        TimerExecutor::getInstance()->runDelayTask(
            "kept", [&] { ++runs; }, 100);
        TimerExecutor::getInstance()->runDelayTask(
            "dropped", [&] { runs += 100; }, 100);
        TimerExecutor::getInstance()->cancelDelayTask("dropped");
    });
    worker.join();
    director()->advance(0.5f);
    // The dropped task would add 100, so exactly 1 means that the kept one ran once and the other
    // not at all.
    EXPECT_EQ(runs.load(), 1);
    TimerExecutor::getInstance()->cancelDelayTask("kept");
    director()->step();  // the cancel lets go of the worker on the main loop
}

TEST_F(Fresh, ACancelFromAnotherThreadWaitsForARunThatHasBegun) {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> ranAfterCancel{false};
    std::atomic<bool> cancelled{false};
    // The task runs on the main thread inside step and holds it there until the canceller sets
    // release. The flags are atomic because both threads use them.
    TimerExecutor::getInstance()->runDelayTask(
        "slow",
        [&] {
            entered = true;
            while (!release) {
                std::this_thread::yield();
            }
            ranAfterCancel = cancelled.load();
            finished = true;
        },
        0);
    std::thread canceller([&] {
        while (!entered) {
            std::this_thread::yield();
        }
        // Must come before the cancel: the cancel waits for the task to end and the task waits for
        // release, so in the other order both would wait forever.
        release = true;
        TimerExecutor::getInstance()->cancelDelayTask("slow");
        cancelled = true;
        // The task had begun before the cancel, so the cancel returns only after its end.
        EXPECT_TRUE(finished.load());
    });
    director()->step();  // queues the schedule
    director()->step();  // fires it; the task waits for the canceller
    canceller.join();
    EXPECT_FALSE(ranAfterCancel.load());
    director()->step();

    // A task may cancel its own name without waiting on itself.
    int runs = 0;
    TimerExecutor::getInstance()->runDelayTask(
        "self",
        [&] {
            ++runs;
            // The task is still running here, so a cancel that waited for its end would never
            // return.
            TimerExecutor::getInstance()->cancelDelayTask("self");
        },
        0);
    director()->advance(0.5f);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(TimerExecutor::getInstance()->hasTask("self"));
}

TEST_F(Fresh, WorkFromOtherThreadsRunsOnTheMainThreadInQueueOrder) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    SingleThreadExecutor executor;
    GLThreadCallbacker glCallbacker;
    executor.run([&] {
        order.push_back(1);
        threads.push_back(std::this_thread::get_id());
    });
    std::thread worker([&] {
        executor.run([&] {
            order.push_back(2);
            threads.push_back(std::this_thread::get_id());
        });
        glCallbacker.callback([&] {
            order.push_back(3);
            threads.push_back(std::this_thread::get_id());
        });
    });
    worker.join();
    // Even the work given on the main thread waits for a step, so 1 is not in the list yet.
    EXPECT_TRUE(order.empty());
    director()->step();
    // Both executor types keep one common order, and a single step runs all three. The vectors
    // need no lock, since they are written only during that step.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    for (auto id : threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }

    bool ranAtOnce = false;
    // Runs the function before callback returns, without a turn of the director.
    SyncCallbacker().callback([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
}

TEST(BaseUserInfoTest, MapUsesTheThreeKeys) {
    // The values are given in member order: uid, name, device id.
    BaseUserInfo info{"u1", "Ann", "dev9"};
    EXPECT_EQ(info.toMap(), (std::map<std::string, std::string>{
                                {"uid", "u1"}, {"name", "Ann"}, {"deviceId", "dev9"}}));
}
