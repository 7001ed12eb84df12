// The tower's rules: floors, expansions, factories and the elevator, with no screen.

#include "RulesFixture.h"
#include "models/AchievementInfo.h"
#include "models/ElevatorInfo.h"
#include "models/FactoryInfo.h"
#include "models/RoughInfo.h"
#include "models/StockingGoodsInfo.h"
#include "models/rules/BuildingRules.h"

using namespace rules_test;
using rules::Cover;

namespace {

// Hall, factory 11001, a second 11001, a rough floor.
const char* kTwoFactories = R"([
    {"number": 1, "left_time": 0, "activated": true, "key": 10001},
    {"number": 2, "left_time": 0, "activated": true, "key": 11001},
    {"number": 3, "left_time": 0, "activated": true, "key": 11001},
    {"number": 4, "left_time": 0, "activated": true, "key": 13001}])";

using BuildingRulesTest = RulesTest;

// Each row reloads the tower and passes one intent to both check and execute, so the verdict, its
// reason and the outcome have to agree. Floor 4 is the rough floor in this tower, and a refused
// row must leave all 10000 coins in place.
TEST_F(BuildingRulesTest, DecoratingIsCheckedPricedAndOnlyThenDone) {
    struct Case {
        const char* name;
        unsigned floor;
        unsigned unlock;  // activated factories the kind needs
        bool decorating;  // another floor is being decorated
        bool refused;
        bool tip;  // the refusal names OtherFloorDecorating
    };
    const Case cases[] = {
        {"rough floor", 4, 0, false, false, false},
        {"not a rough floor", 2, 0, false, true, false},
        {"locked kind", 4, 9, false, true, false},
        {"another floor decorating", 4, 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(playerState(10000, 0, "{}", "{}", kTwoFactories));
        // The record points into the configuration itself, and the same pointer travels in the
        // intent, so the unlock and cost figures compared below are the ones the rule reads.
        FloorConfigure* record = &Configures::floors->at(11001);
        // The tower has two activated factories, so a need of 0 passes while a need of 9 refuses
        // the decoration.
        record->buildUnlock = {0, 0, c.unlock};
        if (c.decorating) {
            // Floor 3 gets the running countdown while floor 4 is the one asked for, so the
            // refusal comes from work elsewhere in the tower.
            floor<BaseFloorInfo>(3)->leftTime = 60;
        }
        const rules::Decorate intent{c.floor, record};
        // The verdict is taken before execute changes the tower, and its price is compared
        // afterwards with what was really paid.
        const rules::Verdict verdict = rules::check(state, intent);
        EXPECT_EQ(verdict.refused, c.refused);
        // This comparison works in both directions: the last row must give this reason, and the
        // other refusals must not.
        EXPECT_EQ(verdict.reason == InfoKeys::OtherFloorDecorating, c.tip);
        EXPECT_EQ(rules::execute(state, intent), !c.refused);
        // Refused rows stop here, before the price is dereferenced.
        if (c.refused) {
            EXPECT_EQ(user().getCoin(), 10000);
            continue;
        }
        // The third copy of a kind costs the third price.
        EXPECT_EQ(verdict.price->payment.amount, record->cost[2]);
        // Floors 2 and 3 already hold kind 11001, so the new one is the third and index 2 of the
        // cost list applies.
        EXPECT_EQ(user().getCoin(), 10000 - record->cost[2]);
        EXPECT_TRUE(floor<BaseFloorInfo>(4)->isBuilding());
        // The typed lookup finds no rough floor at 4 any more, which shows that the floor changed
        // its kind and did not merely start a countdown.
        EXPECT_EQ(floor<RoughInfo>(4), nullptr);
    }
}

// Covering a lack takes two things at once: enough diamonds and the caller's consent through
// Cover. The test withholds first the diamonds, then the consent, and only then gives both.
TEST_F(BuildingRulesTest, ADecorationShortOfCoinsWaitsForDiamondsToCoverIt) {
    load(playerState(100, 0, "{}", "{}", kTwoFactories));
    FloorConfigure* record = &Configures::floors->at(11001);
    record->buildUnlock = {0, 0, 0};
    const rules::Decorate intent{4, record};
    const rules::Verdict verdict = rules::check(state, intent);
    ASSERT_TRUE(verdict.lacking());
    // The player holds no diamonds at this point, so the cover itself is short.
    EXPECT_GT(verdict.missingDiamonds(state, Cover::WithDiamonds), 0);
    EXPECT_FALSE(rules::execute(state, intent, Cover::WithDiamonds)) << "no diamonds to cover it";
    // Exactly the quoted diamonds are added, so a payment that took more would fail and one that
    // took less would leave a remainder.
    user().updateDiamondCount(verdict.price->diamonds);
    // This attempt must spend nothing, because the next one needs every coin and diamond still
    // there.
    EXPECT_FALSE(rules::execute(state, intent, Cover::No));
    EXPECT_TRUE(rules::execute(state, intent, Cover::WithDiamonds));
    // The 100 coins in hand are spent first and diamonds buy only the rest, so both balances end
    // at zero.
    EXPECT_EQ(user().getCoin(), 0);
    EXPECT_EQ(user().getDiamond(), 0);
}

TEST_F(BuildingRulesTest, AQuickBuildCostsTheWaitInDiamonds) {
    load(playerState(0, 100, "{}", "{}", kTwoFactories));
    // Setting the remaining time puts floor 3 under construction, while floor 2 keeps 0 and serves
    // as the refused case.
    floor<BaseFloorInfo>(3)->leftTime = 600;
    const rules::Verdict verdict = rules::check(state, rules::FastBuild{3});
    ASSERT_FALSE(verdict.refused);
    EXPECT_EQ(verdict.price->payment.amount, BuildingInfo::waitPrice(600));
    EXPECT_TRUE(rules::check(state, rules::FastBuild{2}).refused) << "nothing under way";
    ASSERT_TRUE(rules::execute(state, rules::FastBuild{3}));
    EXPECT_FALSE(floor<BaseFloorInfo>(3)->isBuilding());
    // The price is worked out from the same 600 again, since the floor is no longer building after
    // the quick build.
    EXPECT_EQ(user().getDiamond(), 100 - BuildingInfo::waitPrice(600));
}

TEST_F(BuildingRulesTest, OpeningFactoriesCountsThemAndAddsTheCollectionRoomOnce) {
    const char* floors = R"([
        {"number": 1, "left_time": 0, "activated": true, "key": 10001},
        {"number": 2, "left_time": 0, "activated": true, "key": 11001},
        {"number": 3, "left_time": 0, "activated": false, "key": 11002},
        {"number": 4, "left_time": 0, "activated": false, "key": 11003}])";
    load(playerState(0, 0, "{}", "{}", floors));
    // Floor 2 is already open, so opening floor 3 makes two factories and reaches this limit.
    Configures::system->collectionRoomOpenLimit = 2;
    // An already activated floor can't be opened again, which keeps it from being counted twice.
    EXPECT_TRUE(rules::check(state, rules::ActivateFloor{floor<BaseFloorInfo>(2)}).refused);
    ASSERT_TRUE(rules::execute(state, rules::ActivateFloor{floor<BaseFloorInfo>(3)}));
    ASSERT_NE(tower().getCollectionRoom(), nullptr);
    // The count is taken after the collection room has joined the tower, so a second room added by
    // the next opening would show up as a larger number.
    const std::size_t count = tower().getFloors().size();
    ASSERT_TRUE(rules::execute(state, rules::ActivateFloor{floor<BaseFloorInfo>(4)}));
    EXPECT_EQ(tower().getFloors().size(), count);
    // The achievement holds the number of open factories, floors 2, 3 and 4, and not the two
    // openings made here. The hall is not counted.
    EXPECT_EQ(user().getAchievement(AchievementType::FactoryFloors)->getFinishedCount(), 3);
}

TEST_F(BuildingRulesTest, ExpansionsWaitForTheRoughFloorsAndTakeTheirMaterials) {
    // This reason belongs to the offer alone. Further down the expansion becomes ready once its
    // materials are there, although no rough floor has been decorated in between.
    EXPECT_EQ(rules::checkExpansionOffer(state).reason, InfoKeys::DecorateRoughFirst);
    BuildingExpandConfigure* next = tower().getNextExpand();
    ASSERT_NE(next, nullptr);
    const std::size_t floors = tower().getFloors().size();
    rules::CountMap stuff = next->expandStuff;
    // An empty list would leave begin() with nothing to read, so two units of 1001 are put into
    // both the configuration and the local copy, which have to stay equal.
    if (stuff.empty()) {
        next->expandStuff = stuff = {{1001, 2}};
    }
    const unsigned material = stuff.begin()->first;
    const int need = stuff.begin()->second;
    EXPECT_EQ(rules::expansionMaterialLack(state, material), need);
    EXPECT_TRUE(rules::check(state, rules::Expand{next}).lacking());
    // The lacking material bought alone, for its diamonds.
    for (const auto& [key, count] : stuff) {
        // One purchase fills the whole lack of a material: with 2 needed and none held, it adds 2,
        // not 1.
        ASSERT_TRUE(rules::execute(state, rules::BuyExpansionMaterial{key}));
        EXPECT_EQ(user().getStuffCount(key), count);
    }
    // Nothing is lacking any more, so there is nothing left to sell.
    EXPECT_TRUE(rules::check(state, rules::BuyExpansionMaterial{material}).refused);
    EXPECT_TRUE(rules::check(state, rules::Expand{next}).ready());
    ASSERT_TRUE(rules::execute(state, rules::Expand{next}));
    EXPECT_GT(tower().getFloors().size(), floors);
    EXPECT_EQ(user().getStuffCount(material), 0);
    // The pointer still names the expansion just carried out, and it must not be accepted a second
    // time.
    EXPECT_TRUE(rules::check(state, rules::Expand{next}).refused) << "that expansion is done";
}

TEST_F(BuildingRulesTest, JobsQueueUntilThePlacesAreFullAndRefundOnlyWhatFits) {
    load(playerState(0, 0, "{}", "{}", "", 150));
    auto* factory = floor<FactoryInfo>(2);
    ASSERT_NE(factory, nullptr);
    const rules::StartJob job{factory, 0};
    // The bound is inclusive, so one job more than the grid size is accepted. With a size of 2, i
    // runs over 0, 1 and 2, three jobs start and a fourth is refused.
    for (std::size_t i = 0; i <= factory->getGridSize(); ++i) {
        ASSERT_TRUE(rules::execute(state, job));
    }
    EXPECT_EQ(rules::check(state, job).reason, InfoKeys::FactoryQueueFull);

    struct Case {
        const char* name;
        float basicGoods;  // the warehouse holds 150
        int bagGoods;      // the bag holds 40
        std::optional<InfoKeys> reason;
    };
    const Case cases[] = {
        {"warehouse full", 150, 0, InfoKeys::RefundNoWarehouseRoom},
        {"bag full", 0, 40, InfoKeys::RefundNoBagRoom},
        {"fits", 0, 0, std::nullopt},
    };
    // The waiting job's cost gets one unit of 103, so its refund needs room in the bag as well as
    // in the warehouse.
    factory->getWaitingGoods(0)->cost[103] = 1;
    // The order of the rows matters: the two refusals leave the waiting job in place for the next
    // row, and only the last row cancels it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user().basicGoods.setValue(c.basicGoods);
        // The call takes a change, not a total, so the difference is passed: +40 for the full bag,
        // then -40 to empty it again.
        user().updateGoodsCount(103, static_cast<float>(c.bagGoods - user().getGoodsCount(103)));
        const rules::Verdict verdict = rules::check(state, rules::CancelJob{factory, 0});
        EXPECT_EQ(verdict.reason, c.reason);
        EXPECT_EQ(rules::execute(state, rules::CancelJob{factory, 0}), !c.reason);
    }
    // The last row emptied the bag of 103, so this single unit can only come from the cancelled
    // job.
    EXPECT_EQ(user().getGoodsCount(103), 1) << "the refund";
}

TEST_F(BuildingRulesTest, MadeGoodsReachTheBagOnlyWhileItHasRoom) {
    load(playerState(0, 100, "{}", "{}", "", 150));
    auto* factory = floor<FactoryInfo>(2);
    ASSERT_TRUE(rules::execute(state, rules::StartJob{factory, 0}));
    const rules::Verdict hurry = rules::check(state, rules::FinishJob{factory});
    ASSERT_FALSE(hurry.refused);
    ASSERT_TRUE(rules::execute(state, rules::FinishJob{factory}));
    EXPECT_EQ(user().getDiamond(), 100 - hurry.price->payment.amount);
    ASSERT_FALSE(factory->getStockedGoods().empty());

    const unsigned bag = static_cast<unsigned>(user().getBag()->storage);
    // Goods of one kind fill the whole storage, and the same amount is taken out again below, so
    // the bag is empty when collecting starts.
    user().updateGoodsCount(103, static_cast<float>(bag));
    EXPECT_EQ(rules::check(state, rules::CollectGoods{factory, std::nullopt}).reason,
              InfoKeys::BagFull);
    user().updateGoodsCount(103, -static_cast<float>(bag));
    // No stocked unit has this id, so the request is refused although the bag has room.
    EXPECT_TRUE(rules::check(state, rules::CollectGoods{factory, 999999u}).refused);

    // Collecting has two steps. This one takes a unit out of the stock and returns its id, and
    // CompleteCollect later puts it into the bag.
    const std::optional<unsigned> unit =
        rules::execute(state, rules::CollectGoods{factory, std::nullopt});
    ASSERT_TRUE(unit.has_value());
    // A unit on its way already takes up a place, so several collections started together can't
    // overfill the bag.
    EXPECT_EQ(rules::bagLeftSpace(state), static_cast<int>(bag) - 1) << "the unit on its way";
    // The kind of goods is read while the unit is still listed as collecting, before the
    // completion below.
    const unsigned goods = factory->getCollectingGoods().at(*unit)->id;
    ASSERT_TRUE(rules::execute(state, rules::CompleteCollect{factory, *unit}));
    // Completing the same unit twice fails, which is why the bag and the achievement both end at
    // 1.
    EXPECT_FALSE(rules::execute(state, rules::CompleteCollect{factory, *unit}));
    EXPECT_EQ(user().getGoodsCount(goods), 1);
    EXPECT_EQ(user().getAchievement(AchievementType::GoodsCollected)->getFinishedCount(), 1);
}

// A ride goes through accept, deliver, reward and end in that order, and the test tries steps too
// early or twice to show that each depends on the state left by the one before.
TEST_F(BuildingRulesTest, TheElevatorDeliversOnlyToThePassengersFloorAndPaysOnce) {
    ElevatorInfo* elevator = tower().getElevator();
    ASSERT_NE(elevator, nullptr);
    elevator->passenger = &Configures::residents->begin()->second;
    elevator->targetFloor = 2;
    elevator->rewardType = BazaariumItemCoin;
    elevator->rewardCount = 30;
    EXPECT_TRUE(rules::check(state, rules::DeliverPassenger{2}).refused) << "not accepted yet";
    // A refusal may come without a reason, so callers have to look at refused and not infer it
    // from the reason.
    EXPECT_FALSE(rules::check(state, rules::DeliverPassenger{2}).reason);
    ASSERT_TRUE(rules::execute(state, rules::AcceptPassenger{}));
    EXPECT_EQ(rules::check(state, rules::DeliverPassenger{1}).reason, InfoKeys::ElevatorWrongFloor);
    EXPECT_FALSE(rules::execute(state, rules::RewardPassenger{})) << "not delivered yet";
    ASSERT_TRUE(rules::execute(state, rules::DeliverPassenger{2}));
    ASSERT_TRUE(rules::execute(state, rules::RewardPassenger{}));
    EXPECT_FALSE(rules::execute(state, rules::RewardPassenger{}));
    // The player starts with 1000 coins and the reward of 30 is added once, despite the second
    // attempt.
    EXPECT_EQ(user().getCoin(), 1030);
    EXPECT_EQ(elevator->getState(), ElevatorRewarded);
    ASSERT_TRUE(rules::execute(state, rules::EndPassenger{}));
    EXPECT_EQ(elevator->getState(), ElevatorIdle);
}

}  // namespace
