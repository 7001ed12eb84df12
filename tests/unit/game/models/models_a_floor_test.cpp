/*
 * Checks floor decoration, the saved form of floors, the building that holds them and the
 * elevator, using the content tables that SetUp loads. Floor tests hand a record to a
 * BaseFloorInfo, start or shorten its countdown, then drive it by direct building() calls or
 * through tick(), and count the Built posts. Building tests turn JSON text into a BuildingInfo and
 * examine expansion, unusable entries, factory choices and decoration. Timers and observers live
 * in shared singletons, so a StatusCounter has to exist before the call whose posts it should
 * count.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScriptedRandom.h"
#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "models/BaseFloorInfo.h"
#include "models/BuildingInfo.h"
#include "models/ElevatorInfo.h"
#include "models/RoughInfo.h"
#include "models_a_fixture.h"

using models_test::LogCapture;
using models_test::ModelsTest;
using models_test::parse;
using models_test::StatusCounter;

namespace {

// A floor of the base kind with a decoration record of its own.
class FloorTest : public ModelsTest {
  protected:
    void SetUp() override {
        ModelsTest::SetUp();
        record.id = 11001;
        record.type = 11;
        record.buildTime = 30;
        // A non-empty list makes startBuild() count down from buildTime, here 30 seconds.
        record.buildUnlock = {0};
    }
    // Floors are given the address of this record, so it has to outlive them. As a fixture member
    // it does, because the floors that use it are locals of the test bodies.
    FloorConfigure record;
};

// Only a countdown that reaches zero on a tick posts Built; one used up by the catch-up ends
// silently and starts no timer. In the last row 100004 seconds minus 99999 leave 5, and the fifth
// tick posts once.
TEST_F(FloorTest, DecorationCountdown) {
    struct Case {
        const char* name;
        int left;      // decoration seconds left at the start
        long catchUp;  // seconds applied at once, before any tick
        int ticks;     // one-second ticks of the decoration timer afterwards
        int leftAfter;
        int builtPosts;
        bool timerRuns;
    } cases[] = {
        {"built floor starts no timer", 0, 0, 0, 0, 0, false},
        {"catch-up past the end is quiet", 30, 45, 3, 0, 0, false},
        {"catch-up to the exact end is quiet", 30, 30, 3, 0, 0, false},
        {"catch-up leaves some", 30, 20, 0, 10, 0, true},
        {"one second completes on the next tick", 1, 0, 1, 0, 1, false},
        {"ticks count down", 5, 0, 3, 2, 0, true},
        {"ticks run to the end once", 3, 0, 6, 0, 1, false},
        {"a clock that went back", 99999 + 5, 99999, 5, 0, 1, false},
    };
    for (const Case& c : cases) {
        BaseFloorInfo floor;
        floor.initWithConfigure(2, &record);
        floor.leftTime = c.left;
        // Registered before the catch-up, so that a post made there would be counted too. It
        // unregisters at the end of each row, which keeps the rows' counts apart.
        StatusCounter<FloorStatus> built(FloorStatus::Built);
        floor.updateBuildWithLeftTime(c.catchUp);
        // Stops early once the timer is gone: the row with 3 seconds and 6 ticks makes three
        // calls.
        for (int i = 0; i < c.ticks && floor.getBuildTimer() != 0; ++i) {
            floor.building(nullptr);
        }
        EXPECT_EQ(floor.getLeftTime(), c.leftAfter) << c.name;
        EXPECT_EQ(built.count, c.builtPosts) << c.name;
        EXPECT_EQ(floor.getBuildTimer() != 0, c.timerRuns) << c.name;
    }
}

TEST_F(FloorTest, StartBuildAndFastBuild) {
    BaseFloorInfo floor;
    floor.initWithConfigure(1, &record);
    floor.startBuild(0);
    EXPECT_EQ(floor.getLeftTime(), 30);
    EXPECT_NE(floor.getBuildTimer(), 0u);
    StatusCounter<FloorStatus> built(FloorStatus::Built);
    tick(5);  // the registry drives the countdown
    // Fifty steps of 0.1f bring the count to about 25. The wide bounds leave room for float
    // rounding, which can shift a firing by a step.
    EXPECT_LT(floor.getLeftTime(), 30);
    EXPECT_GT(floor.getLeftTime(), 20);
    floor.fastBuild();
    EXPECT_EQ(floor.getLeftTime(), 0);
    EXPECT_EQ(floor.getBuildTimer(), 0u);
    tick(3);
    // Read after three more seconds, so it also shows that no leftover timer posts a second time.
    EXPECT_EQ(built.count, 1);

    // No unlock list: the floor is built at once.
    record.buildUnlock.clear();
    BaseFloorInfo instant;
    instant.initWithConfigure(1, &record);
    instant.startBuild(0);
    EXPECT_EQ(instant.getLeftTime(), 0);
    EXPECT_EQ(instant.getBuildTimer(), 0u);
}

TEST_F(FloorTest, ReturnFromBackgroundAnnouncesADecorationThatEndedAway) {
    BaseFloorInfo floor;
    floor.initWithConfigure(1, &record);
    floor.startBuild(0);
    StatusCounter<FloorStatus> built(FloorStatus::Built);
    // Unlike in the table's catch-up rows, a timer is already running here. The 600 seconds exceed
    // the 30 that are left, yet this call posts nothing itself; the timer survives it, announces
    // the end on its next firing and then stops.
    floor.updateBuildWithLeftTime(600);
    EXPECT_EQ(built.count, 0);
    tick(2);  // the running timer reports it
    EXPECT_EQ(built.count, 1);
    EXPECT_EQ(floor.getBuildTimer(), 0u);
}

TEST_F(FloorTest, DestroyingAFloorStopsItsTimer) {
    unsigned timer = 0;
    {
        BaseFloorInfo floor;
        floor.initWithConfigure(1, &record);
        floor.startBuild(0);
        // The id is copied out because the floor no longer exists when the registry is asked about
        // it.
        timer = floor.getBuildTimer();
        ASSERT_EQ(TimerManager::getInstance()->getTimerState(timer), TimerManager::kRunning);
    }
    EXPECT_NE(TimerManager::getInstance()->getTimerState(timer), TimerManager::kRunning);
    tick(2);  // a freed floor's timer never fires
}

TEST_F(FloorTest, SaveObjectAndActivation) {
    auto document = parse(R"({"key": 13001, "number": 4, "left_time": 0, "activated": 1})");
    RoughInfo rough;
    ASSERT_EQ(rough.initWithJson(document), 0);
    EXPECT_TRUE(rough.isActivated());  // a rough floor is active whatever was saved
    EXPECT_EQ(rough.getNumber(), 4u);
    EXPECT_EQ(rough.getType(), static_cast<unsigned>(FloorTypeRough));

    BaseFloorInfo floor;
    // The number 1 stands where JSON true is expected, and 12 seconds are left. The rough floor
    // above loads the same "activated" value and still ends up active.
    auto saved = parse(R"({"key": 11001, "number": 2, "left_time": 12, "activated": 1})");
    ASSERT_EQ(floor.initWithJson(saved), 0);
    EXPECT_FALSE(floor.isActivated());     // only JSON true activates
    EXPECT_EQ(floor.getBuildTimer(), 0u);  // a load starts no timer by itself
    StatusCounter<FloorStatus> activated(FloorStatus::Activated);
    floor.activateFloor();
    EXPECT_EQ(activated.count, 1);
    // Owns the memory behind the value built next, so it has to be declared first and outlive it.
    rapidjson::Document out;
    auto value = floor.getJsonValue(out.GetAllocator());
    std::string keys;
    for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m) {
        keys += std::string(m->name.GetString()) + " ";
    }
    // Fixes the member order as well as the names, since the loop joins them in the order they
    // were added.
    EXPECT_EQ(keys, "number left_time activated key ");
    EXPECT_EQ(value["left_time"].GetInt(), 12);
    EXPECT_TRUE(value["activated"].GetBool());
}

// ---- the building, with the floor kinds this file knows ---------------------------------------

class BuildingTest : public ModelsTest {
  protected:
    // Every call replaces building_, so a reference or floor pointer from an earlier load()
    // dangles afterwards. The parsed document dies on return, while the building stays in use. The
    // result of initWithJson() is not checked because some tests load unusable text on purpose.
    BuildingInfo& load(const std::string& text) {
        building_ = std::make_unique<BuildingInfo>();
        const auto document = parse(text);
        building_->initWithJson(document);
        return *building_;
    }
    // Numbers the floors from 1 and puts a comma before each one but the first; a count of 0 gives
    // an empty array.
    static std::string roughFloors(int count) {
        std::string floors;
        for (int i = 1; i <= count; ++i) {
            floors += std::string(i > 1 ? "," : "") + R"({"number": )" + std::to_string(i) +
                      R"(, "left_time": 0, "activated": true, "key": 13001})";
        }
        return R"({"resident": {}, "floor": [)" + floors + "]}";
    }
    std::unique_ptr<BuildingInfo> building_;
};

TEST_F(BuildingTest, ExpansionAppendsRoughFloorsAndMovesOn) {
    // Expansion counts 3, 2, 2, 2, 2: 9 floors have used the first four, the fifth adds 2.
    auto& expand = *Configures::expand;
    expand.at(4).expandCount = 2;
    expand.at(5).expandCount = 2;
    // The next record is the first whose running total exceeds the floor count. The totals are 3,
    // 5, 7, 9 and 11, so 8 floors lead to record 4 and 9 floors to record 5.
    EXPECT_EQ(load(roughFloors(8)).getNextExpand(), &expand.at(4));
    BuildingInfo& building = load(roughFloors(9));
    ASSERT_EQ(building.getNextExpand(), &expand.at(5));

    StatusCounter<BuildingStatus> fastBuilt(BuildingStatus::FloorFastBuilt);
    building.expandFloor();
    ASSERT_EQ(building.getFloors().size(), 11u);
    EXPECT_EQ(fastBuilt.count, 2);
    // One post is made per added floor, with that floor as payload, so the last one carries floor
    // 11.
    EXPECT_EQ(fastBuilt.lastPayload, building.getFloor(11));
    EXPECT_EQ(building.getFloor(10)->getNumber(), 10u);
    EXPECT_TRUE(building.getFloor(11)->isActivated());
    EXPECT_EQ(building.getNextExpand(), &expand.at(6));

    // After the last record there is no further expansion.
    long long total = 0;
    for (const auto& entry : expand) {
        total += entry.second.expandCount;
    }
    // With as many floors as all records add up to, no running total is larger. The sum is taken
    // from the table, so it follows changes in the content and the two counts set above.
    BuildingInfo& full = load(roughFloors(static_cast<int>(total)));
    EXPECT_EQ(full.getNextExpand(), nullptr);
    full.expandFloor();
    EXPECT_EQ(full.getFloors().size(), static_cast<std::size_t>(total));
}

TEST_F(BuildingTest, UnknownKeysAreSkippedAndTheRestStaysPlayable) {
    LogCapture log;
    BuildingInfo& building = load(R"({"resident": {"77777": {"id": 77777}, "x": {}},
        "floor": [{"number": 1, "left_time": 0, "activated": true, "key": 13001},
                  {"number": 2, "left_time": 50, "activated": false, "key": 19999},
                  "not a floor",
                  {"number": 9, "left_time": 0, "activated": true, "key": 13001}]})");
    // An unusable entry becomes a rough floor instead of being dropped, so four entries give four
    // floors. Numbers follow the position in the array: the entry saved as 9 becomes floor 4.
    ASSERT_EQ(building.getFloors().size(), 4u);
    for (unsigned n = 1; n <= 4; ++n) {
        EXPECT_EQ(building.getFloor(n)->getNumber(), n);
        EXPECT_EQ(building.getFloor(n)->getType(), static_cast<unsigned>(FloorTypeRough));
    }
    EXPECT_TRUE(building.getResidentMap().empty());
    EXPECT_TRUE(log.contains("resident 77777"));
    EXPECT_TRUE(log.contains("key 19999"));
    EXPECT_NE(building.getElevator(), nullptr);
    EXPECT_EQ(building.getElevator()->getState(), ElevatorIdle);
    building.expandFloor();
    EXPECT_GT(building.getFloors().size(), 4u);
}

// Covers a wrong root type, members of the wrong type and absent members. The configure record and
// the elevator have to be there even when no floor could be loaded.
TEST_F(BuildingTest, NotAnObjectLoadsAnEmptyBuilding) {
    for (const char* text : {"[]", "3", "{\"floor\": {}, \"resident\": []}", "{}"}) {
        BuildingInfo& building = load(text);
        EXPECT_TRUE(building.getFloors().empty()) << text;
        EXPECT_NE(building.getConfigure(), nullptr) << text;
        EXPECT_NE(building.getElevator(), nullptr) << text;
    }
}

TEST_F(BuildingTest, ChoicesHoldEveryUnbuiltFactoryInKeyOrder) {
    BuildingInfo& building = load(roughFloors(3));
    const auto& choices = building.getFactoryChoices();
    unsigned factories = 0;
    for (const auto& entry : *Configures::floors) {
        // Counted from the table itself, so that added factory records need no change here.
        factories += floorTypeOfKey(entry.first) == FloorTypeFactory ? 1 : 0;
    }
    ASSERT_EQ(choices.size(), factories);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const unsigned first = choices[i].configure->buildUnlock.front();
        EXPECT_EQ(choices[i].requirement, first);  // no activated factory yet
        if (i > 0) {
            // Strictly rising ids also rule out duplicates.
            EXPECT_LT(choices[i - 1].configure->id, choices[i].configure->id);
        }
    }
}

TEST_F(BuildingTest, DecoratingARoughFloor) {
    BuildingInfo& building = load(roughFloors(2));
    auto* rough = static_cast<RoughInfo*>(building.getFloor(2));
    // Rough records make rough floors; an unknown kind makes nothing and changes nothing.
    FloorConfigure odd;
    odd.id = 19001;
    // The refused call comes first because it needs the rough floor still in its slot. After the
    // successful call below, only the returned pointer is used.
    EXPECT_EQ(building.decorateFloor(rough, &odd), nullptr);
    EXPECT_EQ(building.getFloor(2), rough);
    StatusCounter<BuildingStatus> decorated(BuildingStatus::FloorDecorated);
    BaseFloorInfo* floor = building.decorateFloor(rough, &Configures::floors->at(13001));
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(building.getFloor(2), floor);
    EXPECT_EQ(floor->getNumber(), 2u);
    EXPECT_EQ(decorated.count, 1);
    EXPECT_EQ(decorated.lastPayload, floor);
}

// ---- the elevator ------------------------------------------------------------------------------

TEST_F(BuildingTest, ElevatorNeedsTwoActivatedFactories) {
    BuildingInfo& building = load(roughFloors(3));
    ElevatorInfo elevator(&building);
    // The script holds a single value; none remaining afterwards proves that generate() did make
    // its first draw before giving up.
    testsupport::ScriptedRandom random({1});
    elevator.generate();  // no factory: only the first draw is made
    EXPECT_EQ(elevator.getState(), ElevatorIdle);
    EXPECT_EQ(random.remaining(), 0u);
}

}  // namespace
