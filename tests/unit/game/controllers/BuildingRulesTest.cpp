// Building, order and system rules on the shipped tables.

#include "ControllerFixture.h"
#include "controllers/SystemController.h"
#include "engine/base/Director.h"
#include "models/ElevatorInfo.h"
#include "models/FactoryInfo.h"
#include "models/OrderFactoryInfo.h"
#include "models/RoughInfo.h"
#include "views/boxes/UnLockBoxView.h"
#include "views/boxes/UnLockBuildingBoxView.h"

using namespace controllers_test;

namespace {

// Hall, factory 11001, a built and activated factory 11001 copy, a rough floor.
const char* kThreeFactories = R"([
    {"number": 1, "left_time": 0, "activated": true, "key": 10001},
    {"number": 2, "left_time": 0, "activated": true, "key": 11001},
    {"number": 3, "left_time": 0, "activated": true, "key": 11001},
    {"number": 4, "left_time": 0, "activated": true, "key": 13001}])";

}  // namespace

using BuildingRulesTest = ControllerTest;

// Two copies of 11001 already stand in the loaded state, so the next one is priced from entry 2 of
// the record's cost list. A decoration in progress then blocks another floor, even for a different
// record, and takes no coins.
TEST_F(BuildingRulesTest, OneDecorationAtATimeAndTheThirdCopyUsesItsOwnCost) {
    loadState(playerState(10000, 0, "{}", "{}", true, kThreeFactories));
    FloorConfigure* record = &Configures::floors->at(11001);
    // Zero unlock values leave the cost as the matter under test. The record belongs to the loaded
    // tables, so the change lasts until SetUp loads them again for the next test.
    record->buildUnlock = {0, 0, 0};
    auto* rough = dynamic_cast<RoughInfo*>(Models::building->getFloor(4));
    ASSERT_NE(rough, nullptr);
    building().startDecorateFloor(nullptr, rough, record);
    EXPECT_EQ(account().getCoin(), 10000 - record->cost[2]);
    ASSERT_TRUE(Models::building->hasBuildingFloor());

    Models::building->expandFloor();
    auto* next = dynamic_cast<RoughInfo*>(Models::building->getFloors().back());
    ASSERT_NE(next, nullptr);
    const int coins = account().getCoin();
    building().startDecorateFloor(nullptr, next, &Configures::floors->at(11002));
    EXPECT_EQ(tip(), info(InfoKeys::OtherFloorDecorating));
    EXPECT_EQ(account().getCoin(), coins);
}

// A click on a waiting job's slot cancels it. When the refund has no room, the job must stay
// queued with a tip that names the full store; otherwise the slot empties without a tip.
TEST_F(BuildingRulesTest, CancelledJobIsRefundedOnlyWhenItFits) {
    struct Case {
        const char* name;
        float basicGoods;  // warehouse holds 150
        int bagGoods;      // bag holds 40
        const char* tip;   // empty: refunded
    };
    const Case cases[] = {
        {"fits", 0, 0, ""},
        {"warehouse full", 150, 0, "1009"},
        {"bag full", 0, 40, "1010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadState(playerState(0, 0, "{}", "{}", true, "", 100));
        auto* factory = dynamic_cast<FactoryInfo*>(Models::building->getFloor(2));
        ASSERT_NE(factory, nullptr);
        building().startStockGoods(factory, 0);  // in production
        building().startStockGoods(factory, 0);  // waiting in slot 0
        ASSERT_NE(factory->getWaitingGoods(0), nullptr);
        // The stocks are set after both jobs were paid, since paying would lower the basic goods
        // again. At 150 of 150 not even one unit fits.
        Models::user->basicGoods.setValue(c.basicGoods);
        if (c.bagGoods > 0) {
            Models::user->updateGoodsCount(103, static_cast<float>(c.bagGoods));
        }
        // A refund of one bag goods as well, so both checks have something to hold.
        factory->getWaitingGoods(0)->cost[103] = 1;
        building().clickFactoryGrid(factory, 0);
        const std::string expected =
            std::string(c.tip) == "1009"   ? info(InfoKeys::RefundNoWarehouseRoom)
            : std::string(c.tip) == "1010" ? info(InfoKeys::RefundNoBagRoom)
                                           : "";
        EXPECT_EQ(tip(), expected);
        EXPECT_EQ(factory->getWaitingGoods(0) == nullptr, expected.empty());
    }
}

// The first job goes into production without taking a slot, so n slots take n + 1 jobs: with three
// slots, four calls fill the queue. One more call must give the tip and take no basic goods.
TEST_F(BuildingRulesTest, FullQueueIsRefused) {
    loadState(playerState(0, 0, "{}", "{}", true, "", 150));
    auto* factory = dynamic_cast<FactoryInfo*>(Models::building->getFloor(2));
    for (std::size_t i = 0; i <= factory->getGridSize(); ++i) {
        building().startStockGoods(factory, 0);
    }
    // Shows that the 150 basic goods paid for the whole queue, so the refusal below comes from the
    // queue and not from the stock.
    ASSERT_EQ(factory->getWaitingGoodsCount(), static_cast<int>(factory->getGridSize()));
    const float before = account().getBasicGoods();
    building().startStockGoods(factory, 0);
    EXPECT_EQ(tip(), info(InfoKeys::FactoryQueueFull));
    EXPECT_FLOAT_EQ(account().getBasicGoods(), before);
}

// Takes one elevator task from accepted to rewarded, with passenger, target and reward set by hand
// so that the outcome is known.
TEST_F(BuildingRulesTest, FloorTapsWhileThePassengerWaitsOnlyDeliverOrTip) {
    ElevatorInfo* elevator = Models::building->getElevator();
    elevator->passenger = &Configures::residents->begin()->second;
    elevator->targetFloor = 2;
    std::vector<unsigned> delivered;
    // The hook keeps a reference to the local vector, so it must not run after the test body ends.
    building().screenHooks().sendPoster = [&](unsigned floor) { delivered.push_back(floor); };
    building().elevatorTaskStartSelect(nullptr);
    ASSERT_EQ(elevator->getState(), ElevatorAccepted);

    building().clickFloor(nullptr, Models::building->getFloor(1));
    EXPECT_EQ(elevator->getState(), ElevatorAccepted);
    EXPECT_NE(tip().find(elevator->passenger->name), std::string::npos);
    building().clickFloor(nullptr, Models::building->getFloor(2));
    EXPECT_EQ(elevator->getState(), ElevatorDelivering);
    EXPECT_EQ(delivered, std::vector<unsigned>{2});
    EXPECT_EQ(boxCount(), 0u);

    // The default state holds 1000 coins, so a reward of 30 gives 1030.
    elevator->rewardType = BazaariumItemCoin;
    elevator->rewardCount = 30;
    building().finishElevatorTask(nullptr);
    EXPECT_EQ(account().getCoin(), 1030);
    EXPECT_EQ(elevator->getState(), ElevatorRewarded);
}

// Floor 2 is an active factory, and clicking the finished floor 3 activates the second one, which
// meets the limit of 2 set below and adds the room. Activating a third must leave the floor list
// as long as it was.
TEST_F(BuildingRulesTest, ActivatingTheLimitFactoryAddsTheCollectionRoomOnce) {
    const char* floors = R"([
        {"number": 1, "left_time": 0, "activated": true, "key": 10001},
        {"number": 2, "left_time": 0, "activated": true, "key": 11001},
        {"number": 3, "left_time": 0, "activated": false, "key": 11002},
        {"number": 4, "left_time": 0, "activated": false, "key": 11003}])";
    loadState(playerState(0, 0, "{}", "{}", true, floors));
    Configures::system->collectionRoomOpenLimit = 2;
    building().clickFloor(nullptr, Models::building->getFloor(3));
    ASSERT_NE(Models::building->getCollectionRoom(), nullptr);
    // Counted with the room already added, so that a second room would show.
    const std::size_t count = Models::building->getFloors().size();
    building().clickFloor(nullptr, Models::building->getFloor(4));
    EXPECT_EQ(Models::building->getFloors().size(), count);
}

TEST_F(BuildingRulesTest, ACompletedLevelShowsEachUnlockedFactoryThenTheMaterials) {
    BuildingConfigure* level = Models::building->getConfigure();
    // Setting the level's target to the count already reached makes the level complete once a
    // floor activation is reported.
    level->num = Models::building->getHallAndFactoryCount(false);
    level->unlockFactory = {&Configures::floors->at(11002), &Configures::floors->at(11003)};
    level->unlockMaterial = {Configures::getBasicGoods()};
    building().floorActivated(Models::building->getFloor(2), 0);
    std::vector<std::string> seen;
    // Closing a factory box is what brings up the next box. Three boxes are expected, and the
    // limit of four passes ends the loop even if a box kept coming back.
    for (int i = 0; i < 4; ++i) {
        if (auto* box = openBox<UnLockBuildingBoxView>()) {
            seen.push_back(std::to_string(box->getRecord()->id));
            box->closePopup(nullptr);
        } else if (openBox<UnLockBoxView>() != nullptr) {
            seen.push_back("materials");
            break;
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"11002", "11003", "materials"}));
}

// Receiving a sent order credits it and refills the slot, so the repeated call finds an order that
// was not sent: 1000 + 40 gives 1040, not 1080. The second half separates taking a collection
// order off its slot from crediting it.
TEST_F(BuildingRulesTest, OrdersAreCreditedOnceAndCollectionsOnlyWhenReceived) {
    Models::order->updateOrderCapacity(1);
    OrderInfo* slot = Models::order->getOrder(0);
    ASSERT_NE(slot, nullptr);
    slot->type = OrderTypeCoin;
    slot->reward = std::make_unique<OrderRewardNode>(BazaariumItemCoin);
    slot->reward->count = 40;
    slot->state = OrderStateSent;
    order().receiptOrder(0, nullptr);
    order().receiptOrder(0, nullptr);  // the slot holds a new order now
    EXPECT_EQ(account().getCoin(), 1040);

    // Fetched again because the slot was given a new order when the first one was received.
    OrderInfo* collect = Models::order->getOrder(0);
    collect->type = OrderTypeCollection;
    collect->reward = std::make_unique<OrderRewardNode>(BazaariumItemDiamond);
    collect->reward->count = 3;
    collect->state = OrderStateSent;
    // Finishing moves the order into the handle and credits nothing yet, so the diamonds stay at
    // 100. The handle has to live until the receive call, which gets a plain pointer from it.
    FinishedOrderHandle kept = Models::order->finishOrder(0);
    EXPECT_EQ(account().getDiamond(), 100);
    order().receiveCollectionOrder(kept.get());
    EXPECT_EQ(account().getDiamond(), 103);
}

// An hour passes between the two notifications. Basic goods start at 0, so the stock afterwards is
// the hour's income alone, and the floor's 5000 seconds become 5000 - 3600 = 1400.
TEST_F(BuildingRulesTest, BackgroundHourCreditsBasicGoodsAndAdvancesFloors) {
    const char* floors = R"([
        {"number": 1, "left_time": 0, "activated": true, "key": 10001},
        {"number": 2, "left_time": 5000, "activated": false, "key": 11001}])";
    loadState(playerState(0, 0, "{}", "{}", true, floors, 0));
    Models::order->updateOrderCapacity(1);
    Models::order->cancelOrder(0);  // a waiting slot counting down
    const int orderLeft = Models::order->getOrder(0)->getLeftTime();
    Controllers::system = new SystemController();
    // The handlers are connected by hand here, and the lambdas look up the controller when the
    // notification arrives.
    NotificationManager::getInstance()->addObserver<SystemStatus>(
        SystemStatus::EnterBackground,
        [](SystemStatus const& s, void* a, void* b) {
            Controllers::system->onWillEnterBackground(s, a, b);
        },
        this, nullptr, PriorityLevel3);
    NotificationManager::getInstance()->addObserver<SystemStatus>(
        SystemStatus::EnterForeground,
        [](SystemStatus const& s, void* a, void* b) {
            Controllers::system->onEnteredForeground(s, a, b);
        },
        this, nullptr, PriorityLevel3);
    NotificationManager::getInstance()->post(SystemStatus::EnterBackground, nullptr, nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    // The clock moves while the animation is stopped, so the hour reaches the models through the
    // foreground handler and not through ticks.
    clock.advance(3600);
    NotificationManager::getInstance()->post(SystemStatus::EnterForeground, nullptr, nullptr);
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    // Income is per second and capped by the storage: with room for 150, about 0.042 a second is
    // enough to fill the warehouse in the hour.
    const float income = account().getWarehouse()->income;
    EXPECT_NEAR(account().getBasicGoods(),
                std::min(3600 * income, static_cast<float>(account().getWarehouse()->storage)),
                0.01f);
    EXPECT_EQ(Models::building->getFloor(2)->getLeftTime(), 1400);
    EXPECT_EQ(Models::order->getOrder(0)->getLeftTime(), std::max(0, orderLeft - 3600));
    EXPECT_EQ(Controllers::system->getAutoSaveTimer(), 0u);
}
