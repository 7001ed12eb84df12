/*
 * Drives the order board with scripted random draws and checks which orders come out, what they
 * ask and pay, and how slots move between waiting, generated, sending and sent. A test queues its
 * draws first, in the order the board will take them, and then grows the board or loads a save, so
 * an extra or missing draw shifts what follows. Observers record the notifications, while the
 * user's goods, the floors and the clock come from the shared fixture. The last tests write a
 * board to JSON, read it back and feed it damaged entries.
 */
#include <map>
#include <string>
#include <vector>

#include "FloorModelsFixture.h"
#include "models/CollectionRoomInfo.h"
#include "models/FactoryInfo.h"
#include "models/OrderFactoryInfo.h"

namespace floor_models {
namespace {

using Goods = std::map<unsigned, int>;

class OrderTest : public FloorModelsTest {
  protected:
    void SetUp() override {
        FloorModelsTest::SetUp();
        addFloor<FactoryInfo>(11002);  // one activated factory making goods 202
    }
    void TearDown() override {
        // The board has to go before the fixture takes the models down; left to its own destructor
        // it would outlive them, since members are destroyed after TearDown.
        board.reset();
        FloorModelsTest::TearDown();
    }
    // Built together with the test object, so before SetUp has run. It gets its slots later,
    // through updateOrderCapacity or initWithJson.
    std::unique_ptr<OrderFactoryInfo> board = std::make_unique<OrderFactoryInfo>();
};

// The draws of one ordinary order on this board: one kind of goods (k = 1), the only candidate
// 202, 3 of it, then `r` for the kind.
std::vector<unsigned> ordinaryDraws(unsigned r) {
    // The second value is an index into the candidates and the third the amount, so 0 and 3 give
    // {202: 3}. The name draw is not part of this; callers append it.
    return {1, 0, 3, r};
}

// With the collection room, 1 to 40 is coin, 41 to 50 diamond, 51 to 70 collection and the rest
// letter. Without it the collection share falls to the letters, which is why 51 gives a letter in
// the first group and a collection order in the second.
TEST_F(OrderTest, KindFollowsThePercentagesAndTheCollectionRoom) {
    struct Case {
        unsigned r;
        bool room;
        int type;
        BazaariumItemTypes reward;
        std::vector<unsigned> tail;  // name, then the reward's own draws
    };
    // "order_type_p" [40, 10, 30, 20]: the letter share is what the others leave.
    const Case cases[] = {
        {1, false, OrderTypeCoin, BazaariumItemCoin, {0}},
        {41, false, OrderTypeDiamond, BazaariumItemDiamond, {0, 2}},
        {51, false, OrderTypeLetter, BazaariumItemLetter, {0, 1}},
        {100, false, OrderTypeLetter, BazaariumItemLetter, {0, 1}},
        // From here on the building has its collection room.
        {40, true, OrderTypeCoin, BazaariumItemCoin, {1}},
        {50, true, OrderTypeDiamond, BazaariumItemDiamond, {0, 1}},
        {51, true, OrderTypeCollection, BazaariumItemStuff, {0, 50, 1, 2, 0}},
        {70, true, OrderTypeCollection, BazaariumItemCollection, {0, 25, 0}},
        {71, true, OrderTypeLetter, BazaariumItemLetter, {0, 3}},
    };
    for (const Case& c : cases) {
        // The room is added once and stays for the rest of the loop, so the rows without a room
        // must come first in the table.
        if (c.room && Models::building->getCollectionRoom() == nullptr) {
            addFloor<CollectionRoomInfo>(12001);
        }
        // A new board per row makes slot 0 empty again, so growing to a capacity of 1 generates
        // exactly the order under test.
        auto fresh = std::make_unique<OrderFactoryInfo>();
        testsupport::ScriptedRandom draws;
        for (unsigned d : ordinaryDraws(c.r)) {
            draws.push({d});
        }
        for (unsigned d : c.tail) {
            draws.push({d});
        }
        fresh->updateOrderCapacity(1);
        const OrderInfo* order = fresh->getOrder(0);
        // Nothing left over proves that the kind took exactly the draws of its row; a collection
        // order paying stuff needs five after the kind, a coin order just the name.
        EXPECT_EQ(draws.remaining(), 0u) << c.r;
        EXPECT_EQ(order->getType(), c.type) << c.r << " room " << c.room;
        ASSERT_NE(order->getReward(), nullptr);
        EXPECT_EQ(order->getReward()->getItemType(), c.reward) << c.r;
        EXPECT_EQ(order->getGoods(), (Goods{{202, 3}}));
        EXPECT_EQ(order->getState(), OrderStateGenerated);
        ASSERT_NE(order->getName(), nullptr);
        EXPECT_EQ(order->getName()->type, static_cast<unsigned>(c.type));
    }
}

// Holding 60 units already counts as bulk and 59 does not. The order asks for the drawn percentage
// of what is held: 40 % of 75 is 30, and 50 % of 61 is 30.5, which becomes 31, so the fraction is
// not cut off.
TEST_F(OrderTest, BulkStockIsBoughtBackOnce) {
    struct Case {
        int held;
        unsigned percent;  // 0: not asked (below the threshold)
        int asked;
    };
    // Bag 200 x 30 % = 60 units make a bulk.
    const Case cases[] = {{75, 40, 30}, {60, 20, 12}, {61, 50, 31}, {59, 0, 0}};
    for (const Case& c : cases) {
        loadUser(0, true, "{\"201\": " + std::to_string(c.held) + "}");
        auto fresh = std::make_unique<OrderFactoryInfo>();
        testsupport::ScriptedRandom draws;
        // A bulk order takes two draws and no kind, candidate or amount, because the goods are
        // given by the stock.
        if (c.percent != 0) {
            draws.push({c.percent, 0});  // percentage, name
        }
        draws.push({1, 0, 3, 1, 0});  // the next slot: an ordinary coin order
        // Without a bulk order slot 0 is an ordinary one too and needs its own five draws.
        if (c.percent == 0) {
            draws.push({1, 0, 3, 1, 0});
        }
        fresh->updateOrderCapacity(2);
        const OrderInfo* first = fresh->getOrder(c.percent != 0 ? 0 : 1);
        if (c.percent == 0) {
            EXPECT_EQ(fresh->getOrder(0)->getType(), OrderTypeCoin) << c.held;
            continue;
        }
        EXPECT_EQ(first->getType(), OrderTypeStock) << c.held;
        EXPECT_EQ(first->getGoods(), (Goods{{201, c.asked}})) << c.held;
        EXPECT_EQ(first->getReward()->getItemType(), BazaariumItemCoin);
        // Goods 201 are worth 10 coins apiece, so the 30 asked from a stock of 75 pay 300.
        EXPECT_EQ(first->getReward()->count, c.asked * 10);
        // Ready from the start, since the amount asked is a part of what the user already holds.
        EXPECT_TRUE(first->isReady());
        EXPECT_EQ(first->getName()->type, 0u);                    // the coin customers
        EXPECT_EQ(fresh->getOrder(1)->getType(), OrderTypeCoin);  // never a second one
    }
}

TEST_F(OrderTest, DuringTheGuideEveryOrderIsTheDefaultCoinOrder) {
    // The 150 units of 202 are well above the bulk limit of 60, yet no stock order appears: the
    // guide takes precedence over the bulk rule.
    loadUser(0, false, R"({"202": 150})");
    testsupport::ScriptedRandom draws{0, 0, 0};  // names only, of those not on the board yet
    board->updateOrderCapacity(3);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(board->getOrder(i)->getType(), OrderTypeCoin);
        EXPECT_EQ(board->getOrder(i)->getGoods(), (Goods{{201, 2}}));
        EXPECT_EQ(board->getOrder(i)->getReward()->count, 20);
        EXPECT_EQ(board->getOrder(i)->getIndex(), i);
    }
    // The same draw names another customer while one is free; with both on the board, any.
    EXPECT_EQ(board->getOrder(0)->getName()->name, "Coin 1");
    // "Coin 1" is on the board by now, so index 0 of the names still free is "Coin 2". For the
    // third order none is free, the whole list is used again and index 0 is "Coin 1".
    EXPECT_EQ(board->getOrder(1)->getName()->name, "Coin 2");
    EXPECT_EQ(board->getOrder(2)->getName()->name, "Coin 1");
}

// The additions of complete fields are summed and the result is rounded up: 32 x 1.10 = 35.2 gives
// 36, and 32 x 1.35 = 43.2 gives 44.
TEST_F(OrderTest, CoinRewardGrowsWithTheCompleteCollections) {
    struct Case {
        bool room;
        std::vector<unsigned> complete;  // fields received in full
        float addition;
        int coins;
    };
    // {A: 2, B: 3} at 10 and 4 coins: 32 before any bonus.
    const Case cases[] = {
        {false, {}, 0.0f, 32},  {true, {}, 0.0f, 32},      {true, {2}, 0.25f, 40},
        {true, {1}, 0.10f, 36}, {true, {1, 2}, 0.35f, 44},
    };
    for (const Case& c : cases) {
        auto& floors = Models::building->floors;
        // The factory from SetUp is the first floor, so a second one is the room of the previous
        // row. It is deleted by hand because the list holds plain pointers, and a new room starts
        // with nothing received.
        if (floors.size() > 1) {
            delete floors.back();
            floors.pop_back();
        }
        if (c.room) {
            auto* room = addFloor<CollectionRoomInfo>(12001);
            for (unsigned field : c.complete) {
                std::vector<CollectionInfo*> all;
                for (const auto& collection : room->getFields().at(field)) {
                    // The room is handed its own CollectionInfo objects, looked up by key, not the
                    // entries of the field list.
                    all.push_back(room->getCollection(collection.getKey()));
                }
                room->receiveCollection(all);
            }
            EXPECT_FLOAT_EQ(room->getAddtionForCoinOrder(), c.addition);
        }
        // One draw is enough, for the name: goods and kind are given to initWithCoinType directly,
        // without a board.
        testsupport::ScriptedRandom draws{0};
        OrderInfo order(0);
        order.initWithCoinType({{201, 2}, {202, 3}});
        EXPECT_EQ(order.getReward()->count, c.coins) << c.addition;
    }
}

// Time away is taken off both countdowns and stops at 0, but loading does not change a state.
// After 99 seconds the wait of 100 has 1 left and the delivery of 30 has 0; the next tick
// completes both and posts their notifications.
TEST_F(OrderTest, CatchUpBringsCountdownsToTheirLastTick) {
    struct Case {
        long long away;  // negative: the clock went back
        int waitingLeft;
        int sendingLeft;
        int waitingState;  // after one tick
        int sendingState;
    };
    const Case cases[] = {
        {250, 0, 0, OrderStateGenerated, OrderStateSent},
        {0, 100, 30, OrderStateWaiting, OrderStateSending},
        {99, 1, 0, OrderStateGenerated, OrderStateSent},
        {70, 30, 0, OrderStateWaiting, OrderStateSent},
        {-500, 0, 0, OrderStateGenerated, OrderStateSent},  // counted as 99999 s
        {90L * 86400, 0, 0, OrderStateGenerated, OrderStateSent},
    };
    for (const Case& c : cases) {
        loadUser(c.away, false);
        testsupport::ScriptedRandom draws{0, 0};
        auto fresh = std::make_unique<OrderFactoryInfo>();
        fresh->initWithJson(parse(R"({"generated": [{"state": 0, "leftTime": 100},
            {"state": 2, "leftTime": 0, "nameKey": 1, "goods": {"202": 1}, "type": 0,
             "sendLeftTime": 30, "coin": 4}]})"));
        EXPECT_EQ(fresh->getOrder(0)->getLeftTime(), c.waitingLeft) << c.away;
        EXPECT_EQ(fresh->getOrder(1)->getSendLeftTime(), c.sendingLeft) << c.away;
        EXPECT_NE(fresh->getGenerateTimer(), 0u);
        // The recorders start after the load, so they count what the tick posts and nothing from
        // loading.
        Posts<OrderStatus> generated(OrderStatus::OrderGenerated);
        Posts<OrderStatus> delivered(OrderStatus::OrderDelivered);
        tick(1);
        EXPECT_EQ(fresh->getOrder(0)->getState(), c.waitingState) << c.away;
        EXPECT_EQ(fresh->getOrder(1)->getState(), c.sendingState) << c.away;
        EXPECT_EQ(generated.size(), c.waitingState == OrderStateGenerated ? 1u : 0u);
        EXPECT_EQ(delivered.size(), c.sendingState == OrderStateSent ? 1u : 0u);
        // A delivered order still counts as sending until it is finished, so this holds in both
        // states.
        EXPECT_EQ(fresh->hasSendingOrder(), true);
    }
}

// Follows one board through its life: grow, become ready, send, finish, cancel. The steps build on
// each other, so moving one changes the counts and states that later checks expect.
TEST_F(OrderTest, SlotsCycleThroughSendingFinishingAndCancelling) {
    loadUser(0, false);
    testsupport::ScriptedRandom draws{0, 0, 0, 1, 0, 1, 0};
    Posts<OrderStatus> generated(OrderStatus::OrderGenerated);
    board->updateOrderCapacity(3);
    board->updateOrderCapacity(5);  // slots 3 and 4, generated at once
    board->updateOrderCapacity(2);  // never shrinks
    ASSERT_EQ(board->getOrderCount(), 5u);
    EXPECT_EQ(generated.size(), 5u);
    EXPECT_EQ(board->getOrder(4)->getIndex(), 4u);

    Posts<OrderStatus> ready(OrderStatus::OrderReady);
    Posts<OrderStatus> notReady(OrderStatus::OrderNotReady);
    // The default order asks for two of 201. Two in stock make all five orders ready at once,
    // because readiness does not reserve goods for one order.
    Models::user->updateGoodsCount(201, 2);
    board->updateOrdersState();
    EXPECT_EQ(ready.size(), 5u);
    Models::user->updateGoodsCount(201, -1);
    board->updateOrdersState();
    EXPECT_EQ(notReady.size(), 5u);
    // One is left in stock and two are asked, so one is lacking.
    EXPECT_EQ(board->getOrder(0)->getGoodsLackCount(201), 1);

    Posts<OrderStatus> sent(OrderStatus::OrderSent);
    // The countdown of the order sent next is driven by this timer; 121 ticks then outlast its 120
    // seconds.
    board->startGenerateTimer();
    board->sendOrder(1);
    EXPECT_EQ(sent.payloads, std::vector<void*>{board->getOrder(1)});
    EXPECT_EQ(board->getSendingOrder(), board->getOrder(1));
    EXPECT_EQ(board->getSendLeftTime(), 120);
    tick(121);
    EXPECT_TRUE(board->getOrder(1)->hasState(OrderStateSent));

    // Finishing announces the slot's new order first, then hands out the finished one.
    std::vector<int> sequence;
    // The address of sequence identifies both observers for removeObserver. They must be removed
    // before sequence goes out of scope, as the callbacks write into it by reference.
    NotificationManager::getInstance()->addObserver<OrderStatus>(
        OrderStatus::OrderGenerated,
        [&](OrderStatus const&, void*, void*) { sequence.push_back(0); }, &sequence, nullptr,
        PriorityLevel3);
    NotificationManager::getInstance()->addObserver<OrderStatus>(
        OrderStatus::OrderFinished,
        [&](OrderStatus const&, void*, void* payload) {
            // The payload is a pointer to the handle, not to the order, so it is dereferenced once
            // to reach the handle and again through it.
            sequence.push_back((*fromNotificationWord<FinishedOrderHandle*>(payload))->getState());
        },
        &sequence, nullptr, PriorityLevel3);
    OrderInfo* old = board->getOrder(1);
    FinishedOrderHandle finished = board->finishOrder(1);
    // The caller gets the very object that stood in the slot, still in the sent state, while the
    // slot already holds its successor.
    EXPECT_EQ(finished.get(), old);
    EXPECT_EQ(sequence, (std::vector<int>{0, OrderStateSent}));
    EXPECT_TRUE(board->getOrder(1)->hasState(OrderStateGenerated));
    EXPECT_FALSE(board->hasSendingOrder());
    NotificationManager::getInstance()->removeObserver(&sequence);

    Posts<OrderStatus> cancelled(OrderStatus::OrderCancelled);
    std::unique_ptr<OrderInfo> dropped = board->cancelOrder(2);
    ASSERT_NE(dropped, nullptr);
    // The notification carries the waiting order that took over the slot; the dropped one goes to
    // the caller through the unique_ptr.
    EXPECT_EQ(cancelled.payloads, std::vector<void*>{board->getOrder(2)});
    EXPECT_TRUE(board->getOrder(2)->hasState(OrderStateWaiting));
    EXPECT_EQ(board->getOrder(2)->getLeftTime(), 600);
    EXPECT_EQ(board->getOrder(2)->getFastGenerateCostDiamond(), 60);
    EXPECT_TRUE(board->hasGeneratingOrder());
    // An index beyond the five slots gives null and leaves the board alone.
    EXPECT_EQ(board->cancelOrder(9), nullptr);
}

TEST_F(OrderTest, SaveObjectKeepsItsKeyOrderAndComesBack) {
    auto* room = addFloor<CollectionRoomInfo>(12001);
    loadUser(0, false);
    {
        testsupport::ScriptedRandom draws{0, 0, 0, 1};
        board->updateOrderCapacity(4);
    }
    board->cancelOrder(0);
    board->sendOrder(1);
    // Set directly to have a sent order in the save without running the clock; the slots now cover
    // waiting, sending, sent and generated.
    board->getOrder(2)->state = OrderStateSent;
    {
        testsupport::ScriptedRandom draws{0, 25, 1};  // name, collectible reward, uncollected[1]
        board->getOrder(3)->initWithCollectType({{202, 2}});
    }
    EXPECT_EQ(room->getUncollected().size(), 4u);

    const std::string text = saveText(*board);
    rapidjson::Document saved = parse(text);
    const auto& generated = saved["generated"];
    // A waiting order has no goods, name or reward yet, so two keys are all it writes.
    EXPECT_EQ(keysOf(generated[0]), (std::vector<std::string>{"state", "leftTime"}));
    EXPECT_EQ(keysOf(generated[1]),
              (std::vector<std::string>{"state", "leftTime", "nameKey", "goods", "type",
                                        "sendLeftTime", "coin"}));
    EXPECT_EQ(keysOf(generated[3]).back(), "collection");
    EXPECT_NE(text.find(R"("collection":{"type":4,"count":[512]})"), std::string::npos) << text;

    OrderFactoryInfo copy;
    copy.initWithJson(saved);
    // Comparing whole texts also compares the order of the keys, so a reordered writer fails here
    // even when the values agree.
    EXPECT_EQ(saveText(copy), text);
    // The loaded reward must point at the room's own object for 512, not at a copy of it.
    EXPECT_EQ(copy.getOrder(3)->getReward()->collections,
              std::vector<CollectionInfo*>{room->getCollection(512)});
}

// Bad entries keep their slot: an unknown state or a plain 7 becomes a waiting order. Inside an
// order just the unknown part is dropped, so goods 999 and -3 go while 201 stays, and type 17
// falls back to coin with its 5 coins kept.
TEST_F(OrderTest, DamagedOrdersLoseOnlyWhatTheTablesLack) {
    addFloor<CollectionRoomInfo>(12001);
    LogCapture logs;
    board->initWithJson(parse(R"({"generated": [{"state": 9, "leftTime": -5},
        {"state": 1, "goods": {"999": 2, "201": 1, "-3": 1}, "nameKey": 4242, "type": 17,
         "coin": 5},
        {"state": 1, "type": 3, "collection": {"type": 4, "count": [77777, 511]}},
        {"state": 1, "type": 3, "collection": {"type": 3, "count": {"1001": 2, "5": 1}}},
        {"state": 1, "type": 3, "collection": {"type": 12, "count": 1}}, 7]})"));
    ASSERT_EQ(board->getOrderCount(), 6u);
    EXPECT_TRUE(board->getOrder(0)->hasState(OrderStateWaiting));
    EXPECT_EQ(board->getOrder(1)->getGoods(), (Goods{{201, 1}}));
    EXPECT_EQ(board->getOrder(1)->getName(), nullptr);
    EXPECT_EQ(board->getOrder(1)->getType(), OrderTypeCoin);
    EXPECT_EQ(board->getOrder(1)->getReward()->count, 5);
    EXPECT_EQ(board->getOrder(2)->getReward()->collections.size(), 1u);
    EXPECT_EQ(board->getOrder(3)->getReward()->items, (Goods{{1001, 2}}));
    // An unknown reward type leaves no reward at all, so code that reads an order must allow for
    // null here, as for the name of order 1.
    EXPECT_EQ(board->getOrder(4)->getReward(), nullptr);
    EXPECT_TRUE(board->getOrder(5)->hasState(OrderStateWaiting));
    // A lower bound, so that adding a log line does not break the test.
    EXPECT_GE(logs.lines.size(), 7u);
    saveText(*board);  // writes without a reward or a name
}

}  // namespace
}  // namespace floor_models
