// The order board's rules and the account's: sending, receipts and their rewards, upgrades,
// bought materials, achievements and purchases, with no screen.

#include <cmath>
#include <memory>

#include "RulesFixture.h"
#include "models/AchievementInfo.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderInfo.h"
#include "models/OrderRewardNode.h"
#include "models/PurchaseLedger.h"
#include "models/rules/AccountRules.h"
#include "models/rules/OrderRules.h"

using namespace rules_test;
using rules::Cover;

namespace {

// Adds an order of known content to the common fixture, so the tests can compare exact prices and
// rewards.
class OrderRulesTest : public RulesTest {
  protected:
    OrderInfo* boardOrder() {
        Models::order->updateOrderCapacity(1);
        // The result can be null, so the tests assert it before using the order.
        OrderInfo* order = Models::order->getOrder(0);
        if (order != nullptr) {
            // Whatever the board put into the order is overwritten: it now asks for two units of
            // 103 and pays 40 coins.
            order->state = OrderStateGenerated;
            order->goods = {{103, 2}};
            order->type = OrderTypeCoin;
            order->reward = std::make_unique<OrderRewardNode>(BazaariumItemCoin);
            order->reward->count = 40;
        }
        return order;
    }
};

// Sending takes the goods, but the coins arrive only when the finished order is credited. The
// state is moved by hand in between, so no delivery time has to pass.
TEST_F(OrderRulesTest, AnOrderIsSentForItsGoodsAndPaysOnItsReceipt) {
    Configures::goods->at(103).valueDiamond = 1.5f;
    OrderInfo* order = boardOrder();
    ASSERT_NE(order, nullptr);
    const rules::Verdict verdict = rules::check(state, rules::SendOrder{0});
    ASSERT_TRUE(verdict.lacking());
    // Both units are missing, and 2 times 1.5 makes 3 diamonds, which brings the 100 held down to
    // 97.
    EXPECT_EQ(verdict.price->diamonds, 3);
    // Without an explicit cover the lack stops the order, even though the diamonds would suffice.
    EXPECT_FALSE(rules::execute(state, rules::SendOrder{0}));
    EXPECT_TRUE(rules::check(state, rules::ReceiptOrder{0}).refused) << "not sent";
    ASSERT_TRUE(rules::execute(state, rules::SendOrder{0}, Cover::WithDiamonds));
    EXPECT_EQ(user().getDiamond(), 97);
    EXPECT_TRUE(order->hasState(OrderStateSending));
    EXPECT_TRUE(rules::check(state, rules::SendOrder{0}).refused) << "sent once";

    order->state = OrderStateSent;
    // From here on the order is reached only through the handle that finishOrder returns.
    FinishedOrderHandle finished = Models::order->finishOrder(0);
    ASSERT_TRUE(finished);
    rules::creditOrder(state, *finished);
    EXPECT_EQ(user().getCoin(), 1040);
    EXPECT_EQ(user().getAchievement(AchievementType::Orders)->getFinishedCount(), 1);
}

TEST_F(OrderRulesTest, CollectionOrdersPayOnlyWhenTheirRewardIsTaken) {
    OrderInfo* order = boardOrder();
    ASSERT_NE(order, nullptr);
    order->type = OrderTypeCollection;
    order->reward = std::make_unique<OrderRewardNode>(BazaariumItemDiamond);
    order->reward->count = 3;
    // For this order type the general credit must leave the diamonds alone, otherwise the later
    // claim would pay the reward twice.
    rules::creditOrder(state, *order);
    EXPECT_EQ(user().getDiamond(), 100);
    rules::creditCollectionOrder(state, *order);
    EXPECT_EQ(user().getDiamond(), 103);
}

TEST_F(OrderRulesTest, AWaitingOrderIsHurriedForDiamondsAndAnyOrderSentAway) {
    OrderInfo* order = boardOrder();
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(rules::check(state, rules::HurryOrder{0}).refused) << "it is not waiting";
    order->state = OrderStateWaiting;
    // The hurry is only checked, not carried out, so the order is still waiting when its
    // cancellation is checked below.
    const rules::Verdict hurry = rules::check(state, rules::HurryOrder{0});
    ASSERT_FALSE(hurry.refused);
    EXPECT_EQ(hurry.price->payment.amount, order->getFastGenerateCostDiamond());
    EXPECT_TRUE(rules::check(state, rules::CancelOrder{0}).ready());
    // The board has a capacity of one, so index 7 names no order.
    EXPECT_TRUE(rules::check(state, rules::CancelOrder{7}).refused);
}

using AccountRulesTest = RulesTest;

TEST_F(AccountRulesTest, UpgradesTakeTheirMaterialsWhichDiamondsCanBuy) {
    load(playerState(0, 1000));
    // The bag's materials bought one by one, then the upgrade.
    const rules::Verdict bag = rules::check(state, rules::UpgradeBag{});
    ASSERT_TRUE(bag.lacking());
    // The loop walks the lack recorded in the earlier verdict, which stays the same while the
    // purchases fill the real one.
    for (const auto& [stuff, count] : bag.price->lack) {
        EXPECT_EQ(rules::upgradeMaterialLack(state, stuff), count);
        ASSERT_TRUE(rules::execute(state, rules::BuyUpgradeMaterial{stuff}));
        // One purchase brings the full missing count, so a repeat has nothing to buy.
        EXPECT_TRUE(rules::check(state, rules::BuyUpgradeMaterial{stuff}).refused);
    }
    const int size = user().getBag()->storage;
    ASSERT_TRUE(rules::execute(state, rules::UpgradeBag{}));
    EXPECT_GT(user().getBag()->storage, size);
    // The achievement records the storage reached, not how many upgrades were made.
    EXPECT_EQ(user().getAchievement(AchievementType::BagSize)->getFinishedCount(),
              user().getBag()->storage);

    // The warehouse's lack covered with diamonds as it is upgraded.
    const rules::Verdict warehouse = rules::check(state, rules::UpgradeWarehouse{});
    ASSERT_TRUE(warehouse.lacking());
    // The balance is read only now because the bag's materials have already cost some of the 1000
    // diamonds.
    const int diamonds = user().getDiamond();
    const int storage = user().getWarehouse()->storage;
    EXPECT_FALSE(rules::execute(state, rules::UpgradeWarehouse{}));
    ASSERT_TRUE(rules::execute(state, rules::UpgradeWarehouse{}, Cover::WithDiamonds));
    EXPECT_GT(user().getWarehouse()->storage, storage);
    EXPECT_EQ(user().getDiamond(), diamonds - warehouse.price->diamonds);
    for (const auto& [stuff, count] : warehouse.price->lack) {
        // What the diamonds bought went straight into the upgrade, so none of the materials that
        // were short is left over.
        EXPECT_EQ(user().getStuffCount(stuff), 0) << stuff;
    }
}

TEST_F(AccountRulesTest, TheWarehouseIsFilledForTheDiamondsOfItsRoom) {
    load(playerState(0, 1000, "{}", "{}", "", 100));
    // The player starts with 100 basic goods, so the room is the rest of the storage. A fraction
    // of a diamond is rounded up: 50 units at 0.25 would make 12.5 and cost 13.
    const int room = user().getWarehouse()->storage - 100;
    const rules::Verdict verdict = rules::check(state, rules::FillWarehouse{});
    ASSERT_FALSE(verdict.refused);
    EXPECT_EQ(verdict.price->payment.amount,
              static_cast<int>(std::ceil(room * Configures::getBasicGoods()->valueDiamond)));
    ASSERT_TRUE(rules::execute(state, rules::FillWarehouse{}));
    EXPECT_FLOAT_EQ(user().getBasicGoods(), static_cast<float>(user().getWarehouse()->storage));
    EXPECT_TRUE(rules::check(state, rules::FillWarehouse{}).refused) << "full";
}

TEST_F(AccountRulesTest, AReachedAchievementPaysOnceAndAPurchaseItsDiamonds) {
    // The first achievement in the map will do, since the rule depends on its state, which is set
    // by hand below.
    AchievementInfo* achievement = user().getAchievements().begin()->second;
    EXPECT_TRUE(rules::check(state, rules::ClaimAchievement{achievement}).refused);
    achievement->state = AchievementReached;
    const int reward = achievement->getConfigure()->reward;
    ASSERT_TRUE(rules::execute(state, rules::ClaimAchievement{achievement}));
    EXPECT_EQ(user().getDiamond(), 100 + reward);
    // Leaving the reached state is what blocks the second claim.
    EXPECT_NE(achievement->getState(), AchievementReached);
    EXPECT_FALSE(rules::execute(state, rules::ClaimAchievement{achievement}));

    PayPoint* pack = Configures::pay->defaultDiamond;
    ASSERT_NE(pack, nullptr);
    ASSERT_TRUE(rules::execute(state, rules::CreditPurchase{pack, ""}));
    EXPECT_EQ(user().getDiamond(), 100 + reward + pack->reward);
    // A missing pack is refused before anything is credited.
    EXPECT_TRUE(rules::check(state, rules::CreditPurchase{nullptr, ""}).refused);

    // With its trade id a purchase is credited once, and the ledger records it with the credit.
    ASSERT_NE(state.purchases, nullptr);
    ASSERT_TRUE(rules::execute(state, rules::CreditPurchase{pack, "trade-1"}));
    EXPECT_TRUE(state.purchases->contains("trade-1"));
    // The ledger already holds this trade id, so both check and execute turn the repeat down.
    EXPECT_TRUE(rules::check(state, rules::CreditPurchase{pack, "trade-1"}).refused);
    EXPECT_FALSE(rules::execute(state, rules::CreditPurchase{pack, "trade-1"}));
    EXPECT_TRUE(rules::execute(state, rules::CreditPurchase{pack, "trade-2"}));
    // Three packs count: the first one, trade-1 and trade-2. The repeated trade-1 adds nothing.
    EXPECT_EQ(user().getDiamond(), 100 + reward + 3 * pack->reward);
}

}  // namespace
