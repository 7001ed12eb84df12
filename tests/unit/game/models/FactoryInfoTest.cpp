/*
 * Drives one factory floor from stocking a job to collecting its goods, and checks state, return
 * values and posted notifications against the fixture's small tables. A job goes into production
 * if nothing is running, otherwise into the waiting queue; finished units get keys in a stocked
 * map and leave it in two steps, collect and finish. Factories come either from a configure row or
 * from JSON text, and a loaded one has no timer until the catch-up call has run. Time moves only
 * through the fixture's tick or through the seconds handed to that call, and random draws are
 * scripted wherever a material might drop.
 */
#include <map>
#include <string>
#include <vector>

#include "FloorModelsFixture.h"
#include "models/FactoryInfo.h"

namespace floor_models {
namespace {

using Cost = std::map<unsigned, int>;

// Builds the JSON of one job. The cost is fixed at three of 101 whatever the goods, so it need not
// match the goods table, and costRealTime stays 60 even when less or more time is left.
std::string job(unsigned goods, int left, int count = 1) {
    return "{\"cost\": {\"101\": 3}, \"key\": " + std::to_string(goods) +
           ", \"left_time\": " + std::to_string(left) +
           ", \"costRealTime\": 60, \"count\": " + std::to_string(count) + "}";
}

class FactoryTest : public FloorModelsTest {
  protected:
    // A factory as a load leaves it: `stocking` in production, `waiting` queued, no timer yet.
    FactoryInfo* loadFactory(const std::string& stocking, const std::string& waiting) {
        auto* factory = addFloor<FactoryInfo>(11001);
        factory->initWithJson(parse(R"({"number": 1, "left_time": 0, "activated": true,
            "key": 11001, "waitingGoods": )" +
                                    waiting + R"(, "stockingGoods": )" + stocking + "}"));
        return factory;
    }
};

TEST_F(FactoryTest, CostAndTimeFollowTheLevelAndTheWorker) {
    struct Case {
        unsigned level;
        unsigned worker;  // 0: none
        Cost cost;
        int seconds;
    };
    const Case cases[] = {
        {1, 0, {{201, 3}, {202, 1}}, 120},
        {2, 0, {{201, 6}, {202, 2}}, 120},
        // Expert on this goods, saves one A per level: (3 - 1) x 2.
        {2, 10001, {{201, 4}, {202, 2}}, 108},
        // A level-3 worker without that speciality: 30 % faster, same inputs.
        {1, 30001, {{201, 3}, {202, 1}}, 84},
        // A saving larger than the input removes it rather than paying the player.
        {1, 30002, {{202, 1}}, 84},
    };
    for (const Case& c : cases) {
        auto* factory = addFloor<FactoryInfo>(11001);
        // A new factory starts at level 1, so the loop begins there and upgrades level - 1 times.
        // upgradeLevel itself does not ask whether enough floors stand; that question belongs to
        // isAbleToUpgrade.
        for (unsigned l = 1; l < c.level; ++l) {
            factory->upgradeLevel();
        }
        if (c.worker != 0) {
            factory->setResident(employ(c.worker), 2);
        }
        EXPECT_EQ(factory->getStockCost(2), c.cost) << c.level << " " << c.worker;
        EXPECT_EQ(factory->getStockTime(2), c.seconds) << c.level << " " << c.worker;

        // The job must carry the same cost that getStockCost just quoted, already reduced by the
        // worker and multiplied by the level, because a cancelled job hands that stored cost back.
        factory->addToStockList(2);
        ASSERT_NE(factory->getStockingGoods(), nullptr);
        EXPECT_EQ(factory->getStockingGoods()->getCount(), static_cast<int>(c.level));
        EXPECT_EQ(factory->getStockingGoods()->getCost(), CostList(c.cost));
    }
}

// The time away is spent on the jobs one after the other. With 60 s away, J1 uses its 30 and J2
// gets the other 30 of its 50, so 20 remain. A job whose time is used up exactly counts as
// finished: 30 s leaves J2 untouched at 50, and 80 s empties the queue.
TEST_F(FactoryTest, CatchUpRunsTheQueueInOrderAndRestartsProduction) {
    // J1 (goods 201) in production with 30 s left, J2 (goods 202) waiting with 50 s.
    struct Case {
        long away;
        std::size_t stocked;
        unsigned producing;  // goods in production afterwards, 0: idle
        int left;
    };
    const Case cases[] = {
        {80, 2, 0, 0},    {60, 1, 202, 20},       {0, 0, 201, 30},
        {29, 0, 201, 1},  {30, 1, 202, 50},       {79, 1, 202, 1},
        {99999, 2, 0, 0}, {30L * 86400, 2, 0, 0},  // a month away
    };
    for (const Case& c : cases) {
        FactoryInfo* factory = loadFactory(job(201, 30), "[" + job(202, 50) + ", null, null]");
        EXPECT_EQ(factory->getStockTimer(), 0u);
        // Zero seconds away is a real case too: nothing advances, but this call is still what
        // starts the timer that loading left at 0.
        factory->updateStockingGoodsWithLeftTime(c.away);
        EXPECT_EQ(factory->getStockedGoods().size(), c.stocked) << c.away;
        StockingGoodsInfo* producing = factory->getStockingGoods();
        if (c.producing == 0) {
            EXPECT_EQ(producing, nullptr) << c.away;
            EXPECT_EQ(factory->getStockTimer(), 0u) << c.away;
            EXPECT_TRUE(factory->hasState(FactoryStateIdle));
            continue;
        }
        ASSERT_NE(producing, nullptr) << c.away;
        EXPECT_EQ(producing->getGoods()->id, c.producing) << c.away;
        EXPECT_EQ(producing->getLeftTime(), c.left) << c.away;
        EXPECT_NE(factory->getStockTimer(), 0u) << c.away;
        // The restarted timer carries the rest of the queue to the end, then stops.
        tick((c.producing == 201 ? c.left + 50 : c.left) + 1);
        EXPECT_EQ(factory->getStockedGoods().size(), 2u) << c.away;
        EXPECT_EQ(factory->getStockingGoods(), nullptr) << c.away;
        EXPECT_EQ(factory->getStockTimer(), 0u) << c.away;
    }
}

TEST_F(FactoryTest, JobsAnnounceTheirWayAndUnitsGetSerialKeys) {
    testsupport::ScriptedRandom draws;
    Posts<FactoryStatus> started(FactoryStatus::StockStarted);
    Posts<FactoryStatus> queued(FactoryStatus::StockQueued);
    // Serves as the store for the last finished batch and, through its address, as the observer's
    // key. The lambda writes to it by reference, so the observer has to be removed before this
    // variable goes out of scope.
    StockedGoodsMap lastFinished;
    NotificationManager::getInstance()->addObserver<FactoryStatus>(
        FactoryStatus::StockFinished,
        [&](FactoryStatus const&, void*, void* payload) {
            // Copies the map inside the callback, so the checks below see the batch as it was
            // posted.
            lastFinished = *fromNotificationWord<StockedGoodsMap*>(payload);
        },
        &lastFinished, nullptr, PriorityLevel3);
    auto* factory = addFloor<FactoryInfo>(11001);
    factory->upgradeLevel();
    factory->upgradeLevel();  // level 3: three units a job

    // The argument is a position in the factory's order list, not a goods key: 0 is 201 and 1 is
    // 202. The first job finds production free and starts; the second lands in waiting slot 0.
    factory->addToStockList(0);
    factory->addToStockList(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started.payloads[0], factory->getStockingGoods());
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.payloads[0], factory->getWaitingGoods(0));
    EXPECT_EQ(factory->getWaitingGoodsCount(), 1);

    // Goods 201 take one minute, and the 61st second covers the timer's rounding. When the job
    // ends, the waiting one moves up by itself, which is why StockStarted is seen a second time.
    tick(61);
    EXPECT_EQ(lastFinished, (StockedGoodsMap{{0, &Configures::goods->at(201)},
                                             {1, &Configures::goods->at(201)},
                                             {2, &Configures::goods->at(201)}}));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(factory->getStockingGoods()->getGoods()->id, 202u);
    EXPECT_EQ(factory->getWaitingGoodsCount(), 0);

    // Collecting a unit rolls for a material. Each draw is one above its group's chance of 30, 20
    // or 10, so the three groups miss and the script is used up by this one collect.
    draws.push({31, 21, 11});  // no material drops
    Posts<FactoryStatus> collected(FactoryStatus::StockedGoodsCollected);
    // Collecting takes the unit out of the stocked map and parks it in the collecting map;
    // finishCollect then removes it there. Both return the goods key, or 0 once the unit is no
    // longer in their map.
    EXPECT_EQ(factory->collectStockedGoods(1), 201u);
    EXPECT_EQ(collected.payloads, std::vector<void*>{toNotificationWord(1u)});
    EXPECT_EQ(factory->getCollectingGoods().count(1), 1u);
    EXPECT_EQ(factory->finishCollect(1), 201u);
    EXPECT_EQ(factory->finishCollect(1), 0u);  // only once
    EXPECT_EQ(factory->collectStockedGoods(1), 0u);

    // Units 0 and 2 are still stocked when the second job ends. The new units are numbered from
    // the largest key plus one, so 3, 4 and 5, and key 1 stays unused. The payload holds just the
    // new batch, not the whole stock.
    tick(62);
    std::vector<unsigned> keys;
    for (const auto& [key, goods] : lastFinished) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<unsigned>{3, 4, 5}));  // after the largest key, not the gap
    EXPECT_EQ(factory->getStockTimer(), 0u);
    NotificationManager::getInstance()->removeObserver(&lastFinished);
}

TEST_F(FactoryTest, CancellingShiftsTheQueueForward) {
    auto* factory = addFloor<FactoryInfo>(11001);
    factory->addToStockList(2);  // in production
    factory->addToStockList(0);  // J1
    factory->addToStockList(1);  // J2
    Posts<FactoryStatus> cancelled(FactoryStatus::StockCancelled);

    // The index counts waiting slots and leaves the job in production alone. The caller receives
    // ownership of the removed job, and with it the stored cost of three 101.
    std::unique_ptr<StockingGoodsInfo> removed = factory->cancelStock(0);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->getGoods()->id, 201u);
    EXPECT_EQ(removed->getCost(), CostList(Cost{{101, 3}}));
    // The queue keeps its three slots: J2 moves from slot 1 to slot 0 and the freed slot returns
    // as null at the end, so a capacity the player has bought is not lost.
    ASSERT_EQ(factory->getGridSize(), 3u);
    EXPECT_EQ(factory->getWaitingGoods(0)->getGoods()->id, 202u);
    EXPECT_EQ(factory->getWaitingGoods(1), nullptr);
    EXPECT_EQ(factory->getWaitingGoods(2), nullptr);
    EXPECT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(factory->cancelStock(1), nullptr);  // an empty slot
    EXPECT_EQ(factory->getStockingGoods()->getGoods()->id, 203u);
}

// The price is the base of 5 diamonds times the number of the extra slot. With 3 slots the first
// extra one costs 5, with 4 slots it costs 10 and with 5 slots 15. The CapacityAdded payload is
// the new slot count, 6 after three purchases.
TEST_F(FactoryTest, SlotPriceRisesWithEverySlotBought) {
    auto* factory = addFloor<FactoryInfo>(11001);
    Posts<FactoryStatus> added(FactoryStatus::CapacityAdded);
    const int prices[] = {5, 10, 15};  // grid_init 3, then 4 and 5 slots
    for (int price : prices) {
        EXPECT_EQ(factory->getUnlockGridCostDiamond(), price);
        factory->addCapacity();
    }
    EXPECT_EQ(added.payloads.back(), toNotificationWord(6u));
    EXPECT_EQ(FactoryInfo::getMaxCapacity(), 8);
}

// A draw hits when it is not above the group's chance. For {31, 20, 2} the first group misses with
// 31 > 30, the second hits with 20 <= 20, and pick 2 takes the third material of that group, 1006.
TEST_F(FactoryTest, MaterialsDropOnlyAfterTheGuide) {
    struct Case {
        bool guideFinish;
        std::vector<unsigned> draws;
        unsigned stuff;  // 0: nothing drops
    };
    // "stuff_p" [30, 20, 10]: one chance per group in order, one pick in the hit group.
    const Case cases[] = {
        {false, {}, 0},
        {true, {31, 21, 11}, 0},
        {true, {30, 0}, 1001},
        {true, {31, 20, 2}, 1006},
        {true, {31, 21, 10, 1}, 1008},
    };
    for (const Case& c : cases) {
        // The guide flag belongs to the user, so each case replaces the account before it creates
        // its factory.
        loadUser(0, c.guideFinish);
        testsupport::ScriptedRandom draws;
        for (unsigned d : c.draws) {
            draws.push({d});
        }
        Posts<FactoryStatus> dropped(FactoryStatus::StuffDropped);
        auto* factory = addFloor<FactoryInfo>(11001);
        factory->dropStuff();
        // An empty script proves that the roll stops at the group it hits. In the guide case
        // nothing is pushed, because no roll is expected there.
        EXPECT_EQ(draws.remaining(), 0u);
        if (c.stuff == 0) {
            EXPECT_TRUE(factory->getDroppedStuff().empty());
            EXPECT_EQ(dropped.size(), 0u);
            continue;
        }
        ASSERT_EQ(factory->getDroppedStuff().size(), 1u);
        EXPECT_EQ(factory->getDroppedStuff().at(0)->id, c.stuff);
        // The payload is the drop's key in the dropped map, 0 for the first one, and not the
        // material's id. collectDroppedStuff takes that key and returns the id.
        EXPECT_EQ(dropped.payloads, std::vector<void*>{toNotificationWord(0u)});
        EXPECT_EQ(factory->collectDroppedStuff(0), c.stuff);
        EXPECT_TRUE(factory->getDroppedStuff().empty());
    }
}

// The entry of "build_unlock" at the current level is the number of factory floors needed for the
// next one: index 1 gives 2 at level 1, index 2 gives 3 at level 2. The length of the list is the
// top level, here 3.
TEST_F(FactoryTest, UpgradeNeedsFactoryFloorsBuiltOrNot) {
    auto* factory = addFloor<FactoryInfo>(11001);  // "build_unlock" [0, 2, 3]
    EXPECT_EQ(factory->getUpgradeNeedFloorCount(), 2u);
    EXPECT_FALSE(factory->isAbleToUpgrade());
    // The second floor is added with activated set to false and still brings the count to 2, so a
    // floor under construction already helps.
    addFloor<FactoryInfo>(11002, false);
    EXPECT_TRUE(factory->isAbleToUpgrade());
    Posts<FactoryStatus> upgraded(FactoryStatus::LevelUpgraded);
    factory->upgradeLevel();
    EXPECT_EQ(upgraded.payloads, std::vector<void*>{toNotificationWord(2u)});
    EXPECT_EQ(factory->getUpgradeNeedFloorCount(), 3u);
    EXPECT_FALSE(factory->isAbleToUpgrade());
    EXPECT_FALSE(factory->isFullLevel());
    // Only two factory floors exist while three are needed, yet the level rises. A caller that
    // wants the rule enforced has to ask isAbleToUpgrade first.
    factory->upgradeLevel();
    EXPECT_TRUE(factory->isFullLevel());
}

TEST_F(FactoryTest, WorkersSetAndClearTheirPlace) {
    auto* factory = addFloor<FactoryInfo>(11001);
    ResidentInfo* worker = employ(10001);
    Posts<FactoryStatus> assigned(FactoryStatus::WorkerAssigned);
    Posts<FactoryStatus> removed(FactoryStatus::WorkerRemoved);
    // Assigning updates both sides: the factory's slot for the line, and the worker's factory
    // pointer and line number. Clearing has to undo both, otherwise the worker would still point
    // at a factory that no longer lists him.
    factory->setResident(worker, 2);
    EXPECT_EQ(worker->getFactory(), factory);
    EXPECT_EQ(worker->getWork(), 2);
    EXPECT_EQ(assigned.payloads, std::vector<void*>{toNotificationWord(10001u)});
    EXPECT_FALSE(worker->isWorking());
    factory->addToStockList(0);
    EXPECT_FALSE(worker->isWorking());  // its line is not in the queue
    factory->addToStockList(2);
    EXPECT_TRUE(worker->isWorking());
    EXPECT_TRUE(worker->isDreamGoods());
    EXPECT_EQ(factory->getResidents(), (std::vector<ResidentInfo*>{nullptr, nullptr, worker}));

    factory->clearResident(2);
    EXPECT_EQ(worker->getFactory(), nullptr);
    EXPECT_EQ(worker->getWork(), 0);
    EXPECT_EQ(removed.payloads, std::vector<void*>{toNotificationWord(10001u)});
    factory->setResident(worker, 3);  // no such line
    EXPECT_EQ(factory->getResident(3), nullptr);
}

// Builds a factory with something in each saved part, then compares text with text: a field that
// is written but not read back, or read differently, shows up as a difference in the second save.
TEST_F(FactoryTest, SaveObjectKeepsItsKeyOrderAndComesBack) {
    testsupport::ScriptedRandom draws;
    ResidentInfo* worker = employ(10001);
    auto* factory = addFloor<FactoryInfo>(11001);
    factory->upgradeLevel();
    factory->setResident(worker, 2);
    factory->addToStockList(0);
    factory->addToStockList(2);
    tick(61);                         // two units of A, C in production
    draws.push({30, 1});              // the first collect drops material 1002
    // At level 2 the finished job left units 0 and 1. Collecting unit 0 moves it out of the
    // stocked map, so the save lists only "1":201.
    factory->collectStockedGoods(0);  // one unit in flight is not saved
    factory->addToStockList(1);

    const std::string text = saveText(*factory);
    rapidjson::Document saved = parse(text);
    EXPECT_EQ(keysOf(saved), (std::vector<std::string>{"number", "left_time", "activated", "key",
                                                       "waitingGoods", "stockedGoods", "worker",
                                                       "stockingGoods", "droppedStuff", "level"}));
    EXPECT_EQ(keysOf(saved["stockingGoods"]),
              (std::vector<std::string>{"cost", "key", "left_time", "costRealTime", "count"}));
    EXPECT_EQ(text.find(R"("stockedGoods":{"1":201})") != std::string::npos, true) << text;
    EXPECT_EQ(text.find(R"("worker":[null,null,10001])") != std::string::npos, true) << text;

    FactoryInfo copy;
    copy.initWithJson(saved);
    EXPECT_EQ(saveText(copy), text);
    // The save holds the worker's key alone. Loading looks it up in the building, so the same
    // resident object must come back and not a second one.
    EXPECT_EQ(copy.getResident(2), worker);
    EXPECT_EQ(copy.getStockTimer(), 0u);  // production restarts with the catch-up
}

TEST_F(FactoryTest, JobCostComesBackInKeyOrder) {
    // Whatever order the file lists them in; a repeated key keeps its last count, as an
    // object's member does; keys the goods table lacks are dropped.
    const struct {
        const char* cost;
        Cost expected;
        const char* saved;
    } cases[] = {
        {R"({"203": 1, "101": 2, "202": 3})",
         {{101, 2}, {202, 3}, {203, 1}},
         R"({"101":2,"202":3,"203":1})"},
        {R"({"202": 1, "202": 4})", {{202, 4}}, R"({"202":4})"},
        {R"({"999": 1, "x": 2, "201": -1})", {{201, -1}}, R"({"201":-1})"},
        {"{}", {}, "{}"},
    };
    // Each cost is checked twice, once in memory and once in the saved text, so that neither
    // reading nor writing can disturb the key order. A negative count is kept as it is.
    for (const auto& c : cases) {
        StockingGoodsInfo job;
        ASSERT_EQ(job.initWithJson(parse(std::string(R"({"key": 201, "cost": )") + c.cost + "}")),
                  0);
        EXPECT_EQ(job.getCost(), CostList(c.expected)) << c.cost;
        const std::string text = saveText(job);
        EXPECT_NE(text.find(std::string(R"("cost":)") + c.saved), std::string::npos) << text;
    }
}

TEST_F(FactoryTest, DamagedSaveLosesOnlyWhatTheTablesLack) {
    LogCapture logs;
    employ(10001);
    auto* factory = addFloor<FactoryInfo>(11001);
    factory->initWithJson(parse(R"({"number": 1, "key": 11001, "activated": true,
        "waitingGoods": [null, )" +
                                job(999, 5) + ", " + job(202, 40, 2000000000) + R"(, 7],
        "stockedGoods": {"0": 201, "1": 999, "x": 201, "2": "201"},
        "worker": [77777, "10001", 10001, 10001],
        "stockingGoods": )" + job(998, 10) +
                                R"(,
        "droppedStuff": {"0": 1001, "1": 5}, "level": 0})"));

    // The job in production named a lost goods: the first surviving waiting job takes over.
    ASSERT_NE(factory->getStockingGoods(), nullptr);
    // The four waiting entries are an empty slot, a job for a goods the table lacks, a valid job
    // and a bare number. Only 202 survives, and its count of 2000000000 is cut to kMaxJobUnits so
    // that finishing it cannot flood the stock.
    EXPECT_EQ(factory->getStockingGoods()->getGoods()->id, 202u);
    EXPECT_EQ(factory->getStockingGoods()->getCount(), FactoryInfo::kMaxJobUnits);
    EXPECT_EQ(factory->getGridSize(), 4u);
    EXPECT_EQ(factory->getWaitingGoodsCount(), 0);
    EXPECT_EQ(factory->getStockedGoods().size(), 1u);
    EXPECT_EQ(factory->getDroppedStuff().size(), 1u);
    EXPECT_EQ(factory->getResidents(),
              (std::vector<ResidentInfo*>{nullptr, nullptr, Models::building->getResident(10001)}));
    EXPECT_EQ(factory->getLevel(), 1u);
    EXPECT_GE(logs.lines.size(), 6u);
    // The surviving job has exactly 40 s left, so this finishes it and its units join the single
    // stocked unit that was loaded.
    factory->updateStockingGoodsWithLeftTime(40);
    EXPECT_EQ(factory->getStockedGoods().size(), 1u + FactoryInfo::kMaxJobUnits);
}

}  // namespace
}  // namespace floor_models
