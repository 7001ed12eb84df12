/*
 * Checks how a hall hires residents: drawing candidates into a bed, the countdown, settling one of
 * them, cancelling, and saving and loading the beds. The shared state to watch is the pool of
 * residents that can still be drawn, sorted by level in the configuration. A bed takes its
 * candidates or its sleeper out of that pool and gives them back when it is cleared or destroyed,
 * so the tests keep asking who is in the pool. Scripted draws are read as a candidate count, then
 * for each candidate a level roll and a position within that level.
 */
#include <string>
#include <vector>

#include "FloorModelsFixture.h"
#include "models/BedInfo.h"
#include "models/HallInfo.h"

namespace floor_models {
namespace {

// A missing resident becomes 0, so empty beds keep their position in the list that is compared.
std::vector<unsigned> keysOf(const std::vector<ResidentInfo*>& residents) {
    std::vector<unsigned> keys;
    for (const ResidentInfo* resident : residents) {
        keys.push_back(resident != nullptr ? resident->getKey() : 0);
    }
    return keys;
}

bool inPool(unsigned key) {
    return BedInfo::isInPool(&Configures::residents->at(key));
}

class HallTest : public FloorModelsTest {
  protected:
    // Saves a hall, takes it out of the building and loads the text into a new hall.
    HallInfo* reload(HallInfo* hall) {
        // The old hall has to go before the new one loads. Its beds return their residents on
        // destruction, and if that came afterwards it would put back residents the loaded beds had
        // just taken.
        const std::string text = saveText(*hall);
        auto& floors = Models::building->floors;
        // The hall must be in the building's list, because erase does not accept the end iterator
        // that find returns otherwise. The loaded hall is appended last, and the old pointer is
        // dead from here on.
        floors.erase(std::find(floors.begin(), floors.end(), hall));
        delete hall;
        auto* loaded = new HallInfo();
        loaded->initWithJson(parse(text));
        floors.push_back(loaded);
        return loaded;
    }
};

// With [700, 250, 50] the running sums are 700, 950 and 1000. A roll of 701 passes the first and
// is reached by 950, so it gives level 2, while 700 itself still belongs to level 1.
TEST_F(HallTest, TheDrawPicksTheFirstLevelWhoseRunningSumReachesIt) {
    struct Case {
        EmployType kind;
        unsigned x;
        unsigned level;
    };
    const Case cases[] = {
        {EmployTypeNormal, 1, 1},     {EmployTypeNormal, 700, 1},
        {EmployTypeNormal, 701, 2},   {EmployTypeNormal, 950, 2},
        {EmployTypeNormal, 951, 3},   {EmployTypeNormal, 1000, 3},
        {EmployTypeAdvanced, 600, 1}, {EmployTypeAdvanced, 601, 2},
        {EmployTypeAdvanced, 950, 1},  // [600, 300] never reaches 950: level 1
    };
    for (const Case& c : cases) {
        // One candidate, the roll under test, and position 0 within the level. The two request
        // checks below fix the ranges: a count from 1 to 3 and a roll from 1 to 1000.
        testsupport::ScriptedRandom draws{1, c.x, 0};
        // A bed works without a hall here. It is destroyed at the end of each round, so the next
        // case draws from a full pool again.
        BedInfo bed(nullptr, 0);
        ASSERT_EQ(bed.initWithEmploying(3, c.kind), 0) << c.x;
        ASSERT_EQ(bed.getCandidateCount(), 1u);
        EXPECT_EQ(bed.getCandidates()[0]->getLevel(), c.level) << c.kind << " " << c.x;
        EXPECT_EQ(draws.requests()[0], std::make_pair(1u, 3u));
        EXPECT_EQ(draws.requests()[1], std::make_pair(1u, 1000u));
    }
}

TEST_F(HallTest, CandidatesLeaveThePoolUntilTheirBedGoes) {
    // Held by pointer so that the test can choose the moment the bed ends and see the pool before
    // and after.
    auto bed = std::make_unique<BedInfo>(nullptr, 0);
    {
        // Three draws: levels 1, 3, 2; highest level first.
        testsupport::ScriptedRandom draws{3, 1, 2, 960, 0, 800, 1};
        // Count 3, then roll 1 with position 2 gives 10003, roll 960 with position 0 gives 30001,
        // and roll 800 with position 1 gives 20002. The list is then sorted, so it differs from
        // the order of the draws.
        ASSERT_EQ(bed->initWithEmploying(3, EmployTypeNormal), 0);
    }
    EXPECT_EQ(keysOf(bed->getCandidates()), (std::vector<unsigned>{30001, 20002, 10003}));
    EXPECT_FALSE(inPool(30001));
    EXPECT_FALSE(inPool(10003));
    EXPECT_TRUE(inPool(30002));
    {
        // Level 3 now holds only 30002; the second level-3 draw finds it gone and adds nobody.
        testsupport::ScriptedRandom draws{3, 951, 0, 951, 1, 0};
        BedInfo other(nullptr, 1);
        // The first 951 takes 30002 at position 0. The next 951 finds level 3 empty and reads no
        // position, so the following 1 and 0 are already the third candidate's roll and position,
        // which give 10001.
        ASSERT_EQ(other.initWithEmploying(3, EmployTypeNormal), 0);
        EXPECT_EQ(keysOf(other.getCandidates()), (std::vector<unsigned>{30002, 10001}));
        EXPECT_EQ(Configures::sortedResidents->at(3).size(), 0u);
        testsupport::ScriptedRandom failing{1, 999};
        BedInfo empty(nullptr, 2);
        // Its only roll, 999, falls on the emptied level 3, so nobody is found. A bed without a
        // single candidate reports failure with a nonzero result.
        EXPECT_NE(empty.initWithEmploying(3, EmployTypeNormal), 0);
    }
    EXPECT_TRUE(inPool(30002));  // the second bed is gone
    // Destroying the first bed returns its three candidates, one for each level, so level 1 is
    // back to three residents.
    bed.reset();
    EXPECT_TRUE(inPool(30001));
    EXPECT_TRUE(inPool(10003));
    EXPECT_EQ(Configures::sortedResidents->at(1).size(), 3u);
}

TEST_F(HallTest, AMovedBedTakesItsKindsAlongAndLeavesNothingBehind) {
    auto bed = std::make_unique<BedInfo>(nullptr, 0);
    bed->initWithResident(employ(20001));
    // The move hands over the duty to return 20001 to the pool. The source must become empty,
    // otherwise two beds would each return the same resident.
    BedInfo moved(std::move(*bed));
    EXPECT_EQ(moved.getResident()->getKey(), 20001u);
    EXPECT_TRUE(bed->hasState(BedStateEmpty));
    bed.reset();  // the moved-from bed gives nothing back
    EXPECT_FALSE(inPool(20001));
    BedInfo other(nullptr, 1);
    other.initWithResident(employ(10001));
    // Assignment first has to release what the target holds and then take over the resident and
    // the index of the source. If the release were left out, 20001 could never be drawn again.
    moved = std::move(other);  // 20001 goes back, 10001 stays out
    EXPECT_TRUE(inPool(20001));
    EXPECT_FALSE(inPool(10001));
    EXPECT_EQ(moved.getIndex(), 1u);
}

// The notifications about a hiring carry the bed's address, so a bed may not move in memory when
// others are added or when its content changes.
TEST_F(HallTest, ABedKeepsItsAddressWhileTheHallGrowsAndItChanges) {
    HallInfo* hall = reload(addFloor<HallInfo>(10001));  // as a load leaves it
    BedInfo* first = hall->getBed(0);
    // The placeholder stands for a possible expansion. With a maximum of 5 one expansion to four
    // beds is enough to make it disappear and end the loop.
    while (hall->hasPlaceholder()) {
        hall->addCapacity();
    }
    ResidentInfo* resident = employ(20001);
    hall->setResident(resident, 0);
    EXPECT_EQ(hall->getBed(0), first);
    EXPECT_EQ(first->getResident(), resident);
}

TEST_F(HallTest, HiringRunsItsCountdownAndEndsInABed) {
    auto* hall = addFloor<HallInfo>(10001);
    Posts<HallStatus> started(HallStatus::EmployStarted);
    Posts<HallStatus> finished(HallStatus::EmployFinished);
    Posts<HallStatus> settled(HallStatus::ResidentSettled);
    Posts<HallStatus> cleared(HallStatus::ResidentCleared);
    {
        testsupport::ScriptedRandom draws{2, 1, 0, 701, 0};
        // Two candidates: roll 1 gives 10001 and roll 701 gives 20001. The bed shows them with the
        // higher level first.
        ASSERT_EQ(hall->startEmploy(0, EmployTypeNormal), 0);
    }
    EXPECT_EQ(started.payloads, std::vector<void*>{hall->getBed(0)});
    EXPECT_TRUE(hall->getBed(0)->hasState(BedStateEmploying));
    EXPECT_TRUE(hall->hasState(BedStateEmploying));
    // The wait is 30 s. After 29 nothing may have been posted, and two more seconds pass the end
    // with one spare for the timer's rounding.
    tick(29);
    EXPECT_EQ(finished.size(), 0u);
    tick(2);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished.payloads[0], hall->getBed(0));
    EXPECT_TRUE(hall->getBed(0)->hasState(BedStateEmployFinish));
    EXPECT_EQ(keysOf(hall->getBed(0)->getCandidates()), (std::vector<unsigned>{20001, 10001}));

    // The player takes 20001: 10001 goes back to the pool, 20001 stays out.
    ResidentInfo* resident = employ(20001);
    // Settling ends the choice: the bed drops its candidates, but the chosen one stays out of the
    // pool because he now sleeps there. The payload is his key, while the hiring posts carry the
    // bed.
    hall->setResident(resident, 0);
    EXPECT_EQ(settled.payloads, std::vector<void*>{toNotificationWord(20001u)});
    EXPECT_EQ(hall->getResident(0), resident);
    EXPECT_EQ(resident->getHall(), hall);
    EXPECT_EQ(resident->getBed(), 0u);
    EXPECT_TRUE(inPool(10001));
    EXPECT_FALSE(inPool(20001));
    // Two beds and the placeholder give three entries, and the last two have no resident.
    EXPECT_EQ(keysOf(hall->getResidents()), (std::vector<unsigned>{20001, 0, 0}));

    hall->clearResident(0);  // expelled: it can be drawn again
    EXPECT_EQ(cleared.payloads, std::vector<void*>{toNotificationWord(20001u)});
    EXPECT_TRUE(hall->getBed(0)->hasState(BedStateEmpty));
    EXPECT_TRUE(inPool(20001));
}

TEST_F(HallTest, ACancelledHiringReturnsItsCandidatesAndNeverFinishes) {
    auto* hall = addFloor<HallInfo>(10001);
    Posts<HallStatus> cancelled(HallStatus::EmployCancelled);
    Posts<HallStatus> finished(HallStatus::EmployFinished);
    {
        testsupport::ScriptedRandom draws{1, 960, 1};
        ASSERT_EQ(hall->startEmploy(1, EmployTypeNormal), 0);
    }
    EXPECT_FALSE(inPool(30002));
    hall->cancelEmploy(1);
    EXPECT_EQ(cancelled.payloads, std::vector<void*>{hall->getBed(1)});
    EXPECT_TRUE(hall->getBed(1)->hasState(BedStateEmpty));
    EXPECT_TRUE(inPool(30002));
    // Runs past the 30 s wait, to show that the cancelled countdown does not fire later on a bed
    // that is empty by now.
    tick(40);
    EXPECT_EQ(finished.size(), 0u);
    EXPECT_EQ(hall->startEmploy(7, EmployTypeNormal), 1);  // no such bed
}

TEST_F(HallTest, DuringTheGuideTheFixedResidentIsTheOnlyCandidate) {
    loadUser(0, false);
    // An empty script, because the guide path makes no draw. The resident comes from
    // "defaultEmployResident", even for an advanced hiring, and leaves the pool like a drawn one.
    testsupport::ScriptedRandom none;
    auto* hall = addFloor<HallInfo>(10001);
    ASSERT_EQ(hall->startEmploy(0, EmployTypeAdvanced), 0);
    EXPECT_EQ(keysOf(hall->getBed(0)->getCandidates()), std::vector<unsigned>{10001});
    EXPECT_FALSE(inPool(10001));
}

// The placeholder is there while another expansion still fits: beds + 2 <= maximum. With 5, two
// beds give 4 and it shows, four beds give 6 and it goes; with 7, four beds still show it; with 3,
// even two beds do not.
TEST_F(HallTest, ThePlaceholderFollowsTheSizeRuleAcrossSaveAndLoad) {
    struct Case {
        int maxSize;
        int expansions;
        std::size_t beds;
        bool placeholder;
    };
    // "grid_init" 2, "bedExpendCount" 2.
    const Case cases[] = {
        {5, 0, 2, true}, {5, 1, 4, false}, {5, 2, 6, false},
        {7, 1, 4, true}, {7, 2, 6, false}, {3, 0, 2, false},
    };
    for (const Case& c : cases) {
        // Changes the loaded table directly. This does not leak into other tests, since SetUp
        // loads the tables again.
        Configures::system->hallBedMaxSize = c.maxSize;
        auto* hall = addFloor<HallInfo>(10001);
        Posts<HallStatus> added(HallStatus::CapacityAdded);
        for (int i = 0; i < c.expansions; ++i) {
            // addCapacity does not look at the maximum: the second expansion goes from four to six
            // beds even when it is 5. Callers can ask hasPlaceholder first.
            hall->addCapacity();
        }
        EXPECT_EQ(added.size(), static_cast<std::size_t>(c.expansions));
        if (!added.payloads.empty()) {
            EXPECT_EQ(added.payloads[0], toNotificationWord(2));
        }
        for (int pass = 0; pass < 2; ++pass) {
            const std::size_t entries = c.beds + (c.placeholder ? 1 : 0);
            EXPECT_EQ(hall->getBedCount(), entries) << c.maxSize << " " << c.expansions;
            EXPECT_EQ(hall->hasPlaceholder(), c.placeholder) << c.maxSize << " " << c.expansions;
            for (unsigned i = 0; i < entries; ++i) {
                EXPECT_EQ(hall->getBed(i)->getIndex(), i);
            }
            // The save leaves the placeholder out and writes real beds only. The second pass
            // repeats the checks on the loaded hall, which has to work out the placeholder again
            // from the size rule.
            EXPECT_EQ(parse(saveText(*hall))["bed"].Size(), c.beds);
            hall = reload(hall);
        }
    }
}

TEST_F(HallTest, BedsSaveAndLoadWithTheirResidentsAndCandidates) {
    ResidentInfo* sleeper = employ(20001);
    auto* hall = addFloor<HallInfo>(10001);
    hall->addCapacity();
    hall->setResident(sleeper, 0);
    {
        testsupport::ScriptedRandom draws{2, 1, 1, 960, 0};
        // Roll 1 with position 1 gives 10002 and roll 960 with position 0 gives 30001. Bed 2 is
        // one of the two added beds, so the save also covers beds beyond the initial size.
        ASSERT_EQ(hall->startEmploy(2, EmployTypeNormal), 0);
    }
    const std::string text = saveText(*hall);
    EXPECT_NE(text.find(R"("bed":[{"id":20001,"state":0},{"empty":null,"state":1},)"
                        R"({"employ":[30001,10002],"state":2},{"empty":null,"state":1}])"),
              std::string::npos)
        << text;

    hall = reload(hall);  // the hiring was under way: it comes back finished, no timer
    EXPECT_EQ(hall->getResident(0), sleeper);
    EXPECT_TRUE(hall->getBed(2)->hasState(BedStateEmployFinish));
    EXPECT_EQ(keysOf(hall->getBed(2)->getCandidates()), (std::vector<unsigned>{30001, 10002}));
    EXPECT_EQ(hall->getEmployTimer(), 0u);
    // Loading must take the sleeper and both candidates out of the pool again, because destroying
    // the old hall put them back. 10003 was never drawn and stays available.
    EXPECT_FALSE(inPool(20001));
    EXPECT_FALSE(inPool(30001));
    EXPECT_FALSE(inPool(10002));
    EXPECT_TRUE(inPool(10003));
}

TEST_F(HallTest, DamagedBedsLoadEmpty) {
    LogCapture logs;
    // Built without a configure row, so what the hall knows comes from this text alone.
    auto* hall = new HallInfo();
    hall->initWithJson(parse(R"({"number": 1, "key": 10001, "bed": [
        {"id": 77777, "state": 0}, {"employ": [99999, 10002, 10002, "x"], "state": 2},
        {"state": 4}, {"state": 9}, 5]})"));
    Models::building->floors.push_back(hall);
    ASSERT_EQ(hall->getBedCount(), 5u);
    EXPECT_TRUE(hall->getBed(0)->hasState(BedStateEmpty));
    // The unknown key, the repeated 10002 and the string are dropped one by one, so a single good
    // candidate is enough to keep the bed in use.
    EXPECT_EQ(keysOf(hall->getBed(1)->getCandidates()), std::vector<unsigned>{10002});
    for (unsigned i = 2; i < 5; ++i) {
        EXPECT_TRUE(hall->getBed(i)->hasState(BedStateEmpty)) << i;
    }
    // Each of the five entries becomes a bed, even the bare number, so positions are kept. Five
    // beds plus two exceed the maximum of 5, which rules out a placeholder.
    EXPECT_FALSE(hall->hasPlaceholder());
    EXPECT_GE(logs.lines.size(), 5u);
}

// Advanced hirings stop at "employAdvanceMax", here 3 a day, while normal ones stay open. The hall
// only counts and answers; checking before counting is left to the caller.
TEST_F(HallTest, AdvancedHiringHasADailyLimit) {
    auto* hall = addFloor<HallInfo>(10001);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(hall->checkTodayEmployEnable(EmployTypeAdvanced)) << i;
        hall->incTodayEmployCount(EmployTypeAdvanced);
    }
    EXPECT_FALSE(hall->checkTodayEmployEnable(EmployTypeAdvanced));
    hall->incTodayEmployCount(EmployTypeNormal);
    EXPECT_TRUE(hall->checkTodayEmployEnable(EmployTypeNormal));
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("employ_count_2"), 3);
    clock.advance(86400);
    // This check is also what notices the new day and sets the stored count back to 0, so the line
    // below depends on it having run first.
    EXPECT_TRUE(hall->checkTodayEmployEnable(EmployTypeAdvanced));
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("employ_count_2"), 0);
}

}  // namespace
}  // namespace floor_models
