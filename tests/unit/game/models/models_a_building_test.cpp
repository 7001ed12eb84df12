/*
 * Drives the building model of the tower game from end to end: JSON text describing floors,
 * residents and orders goes through the normal load path, and the tests then act on the resulting
 * objects. The fixtures build on one another, from a bare tower, through one with three housed
 * residents, to one filled with jobs, orders and a candidate bed. The game tables in Configures
 * are shared with the models, so tests that need particular values change them before the step
 * that reads them. Random draws come from a script and time from the fixture's clock, which makes
 * elevator tasks and countdowns exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "ScriptedRandom.h"
#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "models/BedInfo.h"
#include "models/BuildingInfo.h"
#include "models/CollectionRoomInfo.h"
#include "models/ElevatorInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderInfo.h"
#include "models/ResidentInfo.h"
#include "models/RoughInfo.h"
#include "models/UserInfo.h"
#include "models_a_fixture.h"

using models_test::LogCapture;
using models_test::ModelsTest;
using models_test::parse;
using models_test::StatusCounter;

namespace {

// Writes one floor as it stands in the save's floor list. `extra` is pasted in just before the
// closing brace, so it has to start with its own comma, as in `,"worker":[10001]`.
std::string floorJson(unsigned number, unsigned key, bool activated, int left = 0,
                      const std::string& extra = "") {
    return R"({"number":)" + std::to_string(number) + R"(,"left_time":)" + std::to_string(left) +
           R"(,"activated":)" + (activated ? "true" : "false") + R"(,"key":)" +
           std::to_string(key) + extra + "}";
}

// Builds a tower from floor snippets and hands out its parts. The accessors look the building up
// anew through Models at each call, so they follow a reload.
class WholeBuildingTest : public ModelsTest {
  protected:
    // Loads the four models; `floors` and `residents` are the insides of the building's lists.
    void load(const std::string& floors, const std::string& residents = "",
              const std::string& orders = "") {
        // The saved moment is the clock's present less `away`; with `away` at 0 there is no
        // absence to catch up, and countdowns load exactly as written.
        const std::string text =
            R"({"user":{"guideFinish":true,"coin":5000,"bagLevel":3,"warehouseLevel":2,"leftTime":)" +
            std::to_string(clock.now() - away) + R"(},"building":{"resident":{)" + residents +
            R"(},"floor":[)" + floors + R"(]},"order":{"generated":[)" + orders + "]}}";
        Models::initWithDocument(parse(text));
    }
    BuildingInfo& building() { return *Models::building; }
    // The cast is unchecked, so `number` must be that of a factory floor. Floors are numbered from
    // 1, and in these towers floor 1 is the hall.
    FactoryInfo* factory(unsigned number) {
        return static_cast<FactoryInfo*>(building().getFloor(number));
    }
    // The building-level table keyed 1..n.
    void levels(unsigned n) {
        // Call this before load() and with n of at least 1: the loaded building hands out a
        // pointer to a record of this table, and the records are replaced here.
        auto& table = *Configures::building;
        std::map<unsigned, BuildingConfigure> copy;
        for (unsigned key = 1; key <= n; ++key) {
            // Each level is a copy of the table's first record, so the levels differ in `num` and
            // `next` alone.
            copy[key] = table.begin()->second;
            copy[key].num = static_cast<int>(key);
        }
        // The copied `next` still points to where the first record's did, so the chain is rebuilt
        // by key: 1 to 2, 2 to 3 and so on.
        for (unsigned key = 1; key < n; ++key) {
            copy[key].next = &copy[key + 1];
        }
        // The last level has no successor, which ends the climb: with n = 5, a tower with more
        // floors than that stays at level 5.
        copy[n].next = nullptr;
        table = std::move(copy);
        // Links the chain once more, now by the addresses in the shared table, so that no `next`
        // depends on where the local map kept its records.
        for (unsigned key = 1; key < n; ++key) {
            table[key].next = &table[key + 1];
        }
    }
    long long away = 0;
};

// The level is the number of halls and factories, kept within the table. One hall and two
// factories give 3 whatever the rough floors; one hall and six factories would give 7 but stop at
// 5.
TEST_F(WholeBuildingTest, BuildingLevelFollowsHallAndFactoryFloors) {
    levels(5);
    struct Case {
        int halls, factories, rough;
        unsigned level;
    } cases[] = {{1, 2, 2, 3}, {1, 6, 0, 5}, {0, 0, 3, 0}, {1, 3, 0, 4}};
    for (const Case& c : cases) {
        std::string floors;
        unsigned number = 1;
        // Appends a floor with the next number from 1 up and puts a comma before it unless it is
        // the first, so the list stays valid JSON.
        auto add = [&](unsigned key) {
            floors += (floors.empty() ? "" : ",") + floorJson(number++, key, true);
        };
        for (int i = 0; i < c.halls; ++i)
            add(10001);
        // Takes a different factory kind for each floor: 11001, 11002 and so on.
        for (int i = 0; i < c.factories; ++i)
            add(11001 + static_cast<unsigned>(i));
        for (int i = 0; i < c.rough; ++i)
            add(13001);
        load(floors);
        // No level 0 in the table: the first level stands in.
        const unsigned expected = c.level == 0 ? 1 : c.level;
        ASSERT_NE(building().getConfigure(), nullptr);
        // Compares addresses, not contents: the building has to point into the shared table
        // itself.
        EXPECT_EQ(building().getConfigure(), &Configures::building->at(expected))
            << c.halls << " halls, " << c.factories << " factories";
    }
}

// A level is earned when a floor is activated, so a factory that is built but not yet activated
// must not count when the tower is loaded: otherwise its activation after a reload would step
// one level past the number of halls and factories, for good.
TEST_F(WholeBuildingTest, AFloorWaitingForActivationEarnsItsLevelOnlyWhenActivated) {
    levels(5);
    // One hall and one activated factory earn level 2; floor 3 is built but still waits.
    load(floorJson(1, 10001, true) + "," + floorJson(2, 11001, true) + "," +
         floorJson(3, 11002, false));
    ASSERT_NE(building().getConfigure(), nullptr);
    EXPECT_EQ(building().getConfigure()->num, 2);
    // Activation comes first, since updateConfigure() is what takes the step from 2 to 3. By then
    // the three floors are activated, so the count matches the level.
    building().getFloor(3)->activateFloor();
    building().updateConfigure();
    EXPECT_EQ(building().getConfigure()->num, building().getHallAndFactoryCount(false));
}

TEST_F(WholeBuildingTest, FactoryChoicesUnlockWithActivatedFactories) {
    // Two activated factories: choices needing 2 or fewer are open, the rest are locked.
    load(floorJson(1, 10001, true) + "," + floorJson(2, 11001, true) + "," +
         floorJson(3, 11002, true) + "," + floorJson(4, 11003, false) + "," +
         floorJson(5, 13001, true));
    const auto& choices = building().getFactoryChoices();
    ASSERT_FALSE(choices.empty());
    // A built kind is offered again for its next floor, under that floor's requirement.
    auto needOf = [this](const FactoryChoice& choice) {
        // Passing false counts floors not yet activated as well. The count is also the index of
        // the next floor's need: one Bakery built means `buildUnlock.at(1)`. at() stays in range
        // because a kind with no floor left to build is not among the choices.
        const auto built =
            static_cast<std::size_t>(building().getFloorCount(choice.configure, false));
        return choice.configure->buildUnlock.at(built);
    };
    auto bakery = std::find_if(choices.begin(), choices.end(),
                               [](const FactoryChoice& c) { return c.configure->id == 11001u; });
    ASSERT_NE(bakery, choices.end());
    // Floor 2 is already a Bakery, so the offer is for a second one and carries the second entry
    // of the list.
    EXPECT_EQ(bakery->requirement, bakery->configure->buildUnlock.at(1));
    for (const FactoryChoice& choice : choices) {
        // A requirement of 0 stands for an open choice; a locked one keeps the number of activated
        // factories it needs.
        EXPECT_EQ(choice.requirement, needOf(choice) <= 2 ? 0u : needOf(choice))
            << choice.configure->id;
    }

    // Activating the third factory and moving up a level opens every choice it is enough for.
    building().getFloor(4)->activateFloor();
    // `choices` is a reference taken before this call, so the checks below also need the building
    // to refresh that same list in place. Floor 4 was counted as built before its activation, so
    // needOf() gives the same needs and just the limit moves from 2 to 3.
    building().updateConfigure();
    for (const FactoryChoice& choice : choices) {
        EXPECT_EQ(choice.requirement, needOf(choice) <= 3 ? 0u : needOf(choice))
            << choice.configure->id;
    }

    // Open kinds come first.
    EXPECT_TRUE(std::is_sorted(choices.begin(), choices.end(),
                               [](const FactoryChoice& a, const FactoryChoice& b) {
                                   return a.requirement < b.requirement;
                               }));

    // Decorating the rough floor into a factory keeps the kind, locked, for its next floor.
    const FactoryChoice first = *std::find_if(
        choices.begin(), choices.end(), [](const FactoryChoice& c) { return c.requirement == 0; });
    // `first` is a copy and the record belongs to the floor table, so both stay usable after
    // decorateFloor() changes the list of choices.
    FloorConfigure* record = first.configure;
    const std::size_t before = choices.size();
    auto* rough = static_cast<RoughInfo*>(building().getFloor(5));
    // The returned floor takes the place of the rough one, under the same number but with the type
    // of the chosen record.
    BaseFloorInfo* floor = building().decorateFloor(rough, record);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->getType(), static_cast<unsigned>(FloorTypeFactory));
    EXPECT_GT(floor->getLeftTime(), 0);  // a factory decorates for its build time
    // The size stays the same because the kind's first floor has gone and its second is offered
    // instead.
    ASSERT_EQ(building().getFactoryChoices().size(), before);
    auto kept = std::find_if(choices.begin(), choices.end(),
                             [record](const FactoryChoice& c) { return c.configure == record; });
    ASSERT_NE(kept, choices.end());
    // The kind had no floor before, so one is built now and the next need is entry 1.
    EXPECT_EQ(kept->requirement, record->buildUnlock.at(1));
}

// A kind has as many floors to build as `buildUnlock` has entries, and it drops out of the choices
// when that many stand.
TEST_F(WholeBuildingTest, AKindLeavesTheChoicesWithItsLastFloor) {
    // The Boatyard has two floors to build; the Bakery three.
    load(floorJson(1, 10001, true) + "," + floorJson(2, 11001, true) + "," +
         floorJson(3, 11001, true) + "," + floorJson(4, 11001, true) + "," +
         floorJson(5, 13001, true) + "," + floorJson(6, 13001, true));
    // Fetches the list at each call, so one lambda serves before and after a floor is decorated.
    // It asks whether the kind is listed at all, open or locked.
    auto offered = [this](unsigned id) {
        const auto& choices = building().getFactoryChoices();
        return std::any_of(choices.begin(), choices.end(),
                           [id](const FactoryChoice& c) { return c.configure->id == id; });
    };
    EXPECT_FALSE(offered(11001u)) << "every Bakery floor is built";
    ASSERT_TRUE(offered(11042u));
    FloorConfigure* boatyard = &Configures::floors->at(11042);
    ASSERT_EQ(boatyard->buildUnlock.size(), 2u);
    // A decorated floor uses up one of the two entries at once; nothing here activates it.
    building().decorateFloor(static_cast<RoughInfo*>(building().getFloor(5)), boatyard);
    EXPECT_TRUE(offered(11042u)) << "one Boatyard floor is left";
    building().decorateFloor(static_cast<RoughInfo*>(building().getFloor(6)), boatyard);
    EXPECT_FALSE(offered(11042u));
}

// Scripts the four draws of a task in the order generate() makes them: whether to offer, which
// reward, which passenger, which floor.
TEST_F(WholeBuildingTest, ElevatorTasksGoToActivatedFactoriesOnly) {
    // At 100 the first draw of 100 still offers a task. At 70 a reward draw of 70 gives coins and
    // 71 gives goods, so the cases sit on both sides of the limit.
    Configures::system->elevatorTaskGeneratePer = 100;
    Configures::system->elevatorRewardCoinProbability = 70;
    load(floorJson(1, 10001, true) + "," + floorJson(2, 11001, true) + "," +
         floorJson(3, 11002, false) + "," + floorJson(4, 11003, true));
    ElevatorInfo& elevator = *building().getElevator();
    const unsigned residents = static_cast<unsigned>(Configures::residents->size());
    BuildingConfigure& level = Configures::building->at(2);
    struct Case {
        unsigned q, passenger, target;
        int type;
        unsigned count;
        int floor;
    } cases[] = {
        {70, 0, 0, BazaariumItemCoin, static_cast<unsigned>(level.elevatorCoins), 2},
        {71, residents - 1, 1, BazaariumItemGoods, static_cast<unsigned>(level.elevatorGoods), 4},
        {1, 3, 1, BazaariumItemCoin, static_cast<unsigned>(level.elevatorCoins), 4},
    };
    for (const Case& c : cases) {
        // generate() starts a task from the idle state alone, so the offer left by the previous
        // case has to be cleared.
        elevator.state = ElevatorIdle;
        StatusCounter<ElevatorStatus> started(ElevatorStatus::Started);
        testsupport::ScriptedRandom random({100, c.q, c.passenger, c.target});
        elevator.generate();
        EXPECT_EQ(elevator.getState(), ElevatorOffered);
        EXPECT_EQ(started.count, 1);
        EXPECT_EQ(elevator.getRewardType(), c.type) << c.q;
        EXPECT_EQ(elevator.getRewardCount(), c.count) << c.q;
        // The target draw is an index among activated factories, not a floor number: 0 is floor 2
        // and 1 is floor 4, as floor 3 waits for activation.
        EXPECT_EQ(elevator.getTargetFloor(), c.floor);
        EXPECT_EQ(elevator.getPassenger(),
                  &std::next(Configures::residents->begin(), c.passenger)->second);
        EXPECT_EQ(random.requests()[3], std::make_pair(0u, 1u));  // two activated factories
    }
    // No new task while one is offered, accepted or delivered.
    for (ElevatorState state : {ElevatorOffered, ElevatorAccepted, ElevatorDelivering}) {
        elevator.state = state;
        // A draw of 1 would pass the limit of 100, so it is the state that holds a new task back.
        testsupport::ScriptedRandom random({1});
        elevator.generate();
        EXPECT_EQ(elevator.getState(), state);
    }
    // A draw above "elevatorTaskGeneratePer" offers nothing.
    Configures::system->elevatorTaskGeneratePer = 30;
    elevator.state = ElevatorIdle;
    testsupport::ScriptedRandom random({31});
    elevator.generate();
    EXPECT_EQ(elevator.getState(), ElevatorIdle);

    // The timer drives it: with one activated factory nothing is ever offered.
    load(floorJson(1, 10001, true) + "," + floorJson(2, 11001, true));
    // The one-second interval is set before the timer starts, so that six ticks give it several
    // chances.
    Configures::system->elevatorTaskGenerateSecond = 1;
    building().getElevator()->startGenerate();
    // Each 1 would pass the limit of 30, which leaves the lone activated factory as the reason
    // that nothing is offered.
    testsupport::ScriptedRandom draws({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    tick(6);
    EXPECT_EQ(building().getElevator()->getState(), ElevatorIdle);
}

// Residents k1 (level 1, bed 0, works on line 0 of floor 2), k2 (level 2, bed 1), k3 (level 3,
// bed 2, works on line 0 of floor 3).
class ResidentsTest : public WholeBuildingTest {
  protected:
    // Each link is written from both ends: a resident names its hall, bed and factory, while the
    // bed and the worker list name the resident. Keep the two in step when changing one. The
    // fourth bed, index 3, is left free for hiring.
    void SetUp() override {
        WholeBuildingTest::SetUp();
        const std::string residents =
            R"("10001":{"id":10001,"factory":2,"work":0,"hall":1,"bed":0},)"
            R"("20001":{"id":20001,"factory":0,"work":0,"hall":1,"bed":1},)"
            R"("30001":{"id":30001,"factory":3,"work":0,"hall":1,"bed":2})";
        const std::string beds =
            R"(,"bed":[{"id":10001,"state":0},{"id":20001,"state":0},{"id":30001,"state":0},)"
            R"({"empty":null,"state":1}])";
        load(floorJson(1, 10001, true, 0, beds) + "," +
                 floorJson(2, 11001, true, 0, R"(,"worker":[10001])") + "," +
                 floorJson(3, 11002, true, 0, R"(,"worker":[30001])"),
             residents);
    }
};

// Working residents come first, and within each group the higher level leads. A job on floor 2
// lifts 10001 above the idle ones; a job on floor 3 then puts 30001 before it, since both work and
// level 3 beats level 1.
TEST_F(ResidentsTest, ListOrderWorkingFirstThenLevel) {
    auto keys = [&] {
        std::vector<unsigned> list;
        for (ResidentInfo* r : building().getResidents())
            list.push_back(r->getKey());
        return list;
    };
    EXPECT_EQ(keys(), (std::vector<unsigned>{30001, 20001, 10001}));  // nobody produces yet
    factory(2)->addToStockList(0);
    EXPECT_EQ(keys(), (std::vector<unsigned>{10001, 30001, 20001}));
    factory(3)->addToStockList(0);
    EXPECT_EQ(keys(), (std::vector<unsigned>{30001, 10001, 20001}));
    // The filter picks by a resident's properties and leaves the others out of the returned list.
    auto level2 = building().getResidents([](ResidentInfo* r) { return r->getLevel() == 2; });
    ASSERT_EQ(level2.size(), 1u);
    EXPECT_EQ(level2[0]->getKey(), 20001u);
}

// Expelling has to undo the three places that refer to a resident: the building's map, the factory
// line and the hall bed. It also returns the person to the pool of those who can be hired.
TEST_F(ResidentsTest, ExpelFreesTheLineAndTheBed) {
    HallInfo* hall = building().getHall();
    ASSERT_NE(hall, nullptr);
    ResidentInfo* worker = building().getResident(10001);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(hall->getResident(0), worker);
    EXPECT_EQ(factory(2)->getResident(0), worker);
    building().expelResident(worker);
    // Looks the resident up by key from here on, as `worker` should not be followed once expelled.
    EXPECT_EQ(building().getResident(10001), nullptr);
    EXPECT_EQ(factory(2)->getResident(0), nullptr);
    EXPECT_EQ(hall->getBed(0)->getState(), BedStateEmpty);
    EXPECT_TRUE(BedInfo::isInPool(&Configures::residents->at(10001)));
}

TEST_F(ResidentsTest, EmployingACandidateIntoABed) {
    HallInfo* hall = building().getHall();
    ResidentInfo candidate(&Configures::residents->at(10002));
    // The building makes a resident of its own rather than keep the candidate, which here is a
    // local that ends with the test. The new one is linked to hall 1 and bed 3.
    ResidentInfo* employed = building().empolyNewResident(&candidate, hall->getBed(3));
    ASSERT_NE(employed, nullptr);
    EXPECT_NE(employed, &candidate);
    EXPECT_EQ(building().getResident(10002), employed);
    EXPECT_EQ(hall->getResident(3), employed);
    EXPECT_EQ(employed->getHallNumber(), 1u);
    EXPECT_EQ(employed->getBed(), 3u);
}

TEST_F(ResidentsTest, ABedNamingAResidentTheSaveLacksIsLeftEmpty) {
    LogCapture log;
    const std::string beds = R"(,"bed":[{"id":10001,"state":0},{"id":99999,"state":0}])";
    // Replaces the tower from SetUp(). Resident 99999 is listed but has no record in the game
    // tables, while worker 88888 is not even listed; both references have to load as null beside
    // the intact 10001.
    load(floorJson(1, 10001, true, 0, beds) + "," +
             floorJson(2, 11001, true, 0, R"(,"worker":[88888])"),
         R"("10001":{"id":10001,"factory":0,"work":0,"hall":1,"bed":0},"99999":{"id":99999})");
    EXPECT_EQ(building().getResidentMap().size(), 1u);
    EXPECT_EQ(building().getHall()->getResident(0), building().getResident(10001));
    EXPECT_EQ(building().getHall()->getResident(1), nullptr);
    EXPECT_EQ(factory(2)->getResident(0), nullptr);
    EXPECT_TRUE(log.contains("99999"));
}

// ---- the whole state across save and load ---------------------------------------------------

std::string orderJson(int state, int left, int send) {
    // Writes one order. In the rich state `left` is set for the order in state 0 and `send` for
    // the one in state 2, so each countdown is saved at a value other than zero.
    return R"({"state":)" + std::to_string(state) + R"(,"leftTime":)" + std::to_string(left) +
           R"(,"nameKey":1,"goods":{"102":2},"type":0,"sendLeftTime":)" + std::to_string(send) +
           R"(,"coin":8})";
}

// Adds a tower with something in nearly every part of the save, so that a member lost on the way
// to the file or back shows up as a difference.
class RichStateTest : public ResidentsTest {
  protected:
    void buildRichState() {
        std::string floors =
            floorJson(1, 10001, true, 0,
                      R"(,"bed":[{"id":10001,"state":0},{"id":20001,"state":0},)"
                      R"({"id":30001,"state":0},{"employ":[10003,20002],"state":2}])");
        // Numbers run on from the hall: factories 2 to 9, the collection room 10 and four rough
        // floors 11 to 14. Kind 11008 lands on floor 9, not activated and with 200 seconds left.
        unsigned number = 2;
        for (unsigned key = 11001; key <= 11008; ++key) {
            std::string extra = key == 11001   ? R"(,"worker":[10001])"
                                : key == 11002 ? R"(,"worker":[30001])"
                                               : "";
            floors += "," + floorJson(number++, key, key != 11008, key == 11008 ? 200 : 0, extra);
        }
        floors += "," + floorJson(number++, 12001, true);
        for (int i = 0; i < 4; ++i)
            floors += "," + floorJson(number++, 13001, true);
        const std::string residents =
            R"("10001":{"id":10001,"factory":2,"work":0,"hall":1,"bed":0},)"
            R"("20001":{"id":20001,"factory":0,"work":0,"hall":1,"bed":1},)"
            R"("30001":{"id":30001,"factory":3,"work":0,"hall":1,"bed":2})";
        const std::string orders = orderJson(0, 120, 0) + "," + orderJson(1, 0, 0) + "," +
                                   orderJson(2, 0, 300) + "," + orderJson(3, 0, 0);
        load(floors, residents, orders);
        // Queues three jobs on each of floors 2 to 5. On floor 2, whose line has a worker, one
        // goes into production and two wait.
        for (unsigned n = 2; n <= 5; ++n) {
            factory(n)->addToStockList(0);
            factory(n)->addToStockList(1);
            factory(n)->addToStockList(0);
        }
        CollectionRoomInfo* room = building().getCollectionRoom();
        ASSERT_NE(room, nullptr);
        ASSERT_GE(room->getUncollected().size(), 3u);
        // Takes the first and third collectibles and leaves the one between them, so the saved
        // list cannot pass by holding just a leading run. Both are read from the list before the
        // call can change it.
        room->receiveCollection({room->getUncollected()[0], room->getUncollected()[2]});
        Models::user->updateGoodsCount(102, 7);
        Models::user->updateStuffCount(1003, 4);
        Models::user->updateAchievement(AchievementType::Orders, 3);
    }
};

TEST_F(RichStateTest, SavesAndLoadsBackToTheSameFourObjects) {
    buildRichState();
    // The clock does not move between this text and the second one, so the saved moment and the
    // countdowns should agree to the character.
    const std::string first = Models::buildSaveText();
    // Marks the building as changed, so that save() has something to write for init() to read
    // back.
    Models::building->dirty = true;
    Models::save();
    Models::init();
    EXPECT_EQ(Models::buildSaveText(), first);

    // What came back is the rich state, not an empty one.
    EXPECT_EQ(building().getFloors().size(), 14u);
    EXPECT_EQ(building().getFloorCount(FloorTypeFactory, false), 8);
    EXPECT_EQ(building().getFloorCount(FloorTypeFactory, true), 7);
    EXPECT_EQ(building().getFloor(9)->getLeftTime(), 200);
    EXPECT_EQ(building().getResidentMap().size(), 3u);
    EXPECT_EQ(factory(2)->getResident(0), building().getResident(10001));
    EXPECT_NE(factory(2)->getStockingGoods(), nullptr);
    // Three jobs were queued and one is in production, which leaves two.
    EXPECT_EQ(factory(2)->getWaitingGoodsCount(), 2);
    EXPECT_TRUE(building().getResident(10001)->isWorking());
    EXPECT_EQ(building().getHall()->getBed(3)->getState(), BedStateEmployFinish);
    EXPECT_EQ(building().getElevator()->getState(), ElevatorIdle);
    ASSERT_EQ(Models::order->getOrderCount(), 4u);
    // The orders were listed with states 0 to 3 in that order, so index and state match only if
    // loading keeps the order.
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(Models::order->getOrder(i)->state, static_cast<int>(i));
    }
    EXPECT_EQ(Models::user->getGoodsCount(102), 7);
}

TEST_F(RichStateTest, AnyTimeAwayLoadsWithoutHarm) {
    buildRichState();
    Models::building->dirty = true;
    Models::save();
    // Keeps the file's bytes because every gap has to start from the same save, whatever the
    // previous turn of the loop did to the file.
    const std::string saved = testsupport::readFile(dir.file(Models::kSaveFile));
    const long long savedAt = clock.now();
    for (long long gap : {0LL, 1LL, 80LL, 3600LL, 30LL * 86400, 180LL * 86400, -5000LL}) {
        testsupport::writeFile(dir.file(Models::kSaveFile), saved);
        clock.set(savedAt + gap);
        Models::init();
        // A clock set back counts as a long absence, here any figure above 200. So 80 seconds away
        // leave 120 on floor 9, while both 3600 and -5000 leave 0.
        const long long effective = gap < 0 ? 99999 : gap;
        EXPECT_EQ(building().getFloor(9)->getLeftTime(),
                  static_cast<int>(std::max(0LL, 200 - effective)))
            << "gap " << gap;
        // A floor with time left must have its build timer running again, and a finished one must
        // have none.
        EXPECT_EQ(building().getFloor(9)->getBuildTimer() != 0, effective < 200) << gap;
        EXPECT_EQ(building().getFloors().size(), 14u);
        tick(2);  // the restarted timers run on
    }
}

}  // namespace
