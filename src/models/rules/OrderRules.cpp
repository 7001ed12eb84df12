/*
 * Each board action is a check and an execute: check looks the order up and prices it without
 * changing anything, and execute runs check again, pays where there is a price, and only then
 * calls the board. Finished orders are paid on a second path. creditOrder and
 * creditCollectionOrder read the order's reward and pass it to grantReward, which turns it into a
 * grant to the user or hands its collectibles to the collection room.
 */
#include "models/rules/OrderRules.h"

#include "models/BuildingInfo.h"
#include "models/CollectionRoomInfo.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderInfo.h"
#include "models/OrderRewardNode.h"
#include "models/UserInfo.h"
#include "models/rules/AccountRules.h"

namespace rules {

namespace {

// A missing board, a missing order and an order in another state all come back as null, so callers
// need a single test.
OrderInfo* orderIn(const State& state, unsigned index, OrderStates wanted) {
    OrderInfo* order = state.orders != nullptr ? state.orders->getOrder(index) : nullptr;
    return order != nullptr && order->hasState(wanted) ? order : nullptr;
}

}  // namespace

Verdict check(const State& state, const SendOrder& intent) {
    OrderInfo* order = orderIn(state, intent.index, OrderStateGenerated);
    if (order == nullptr) {
        return Verdict::refuse();
    }
    // Allowed even when the goods fall short: the shortfall is recorded in the quote, and pay is
    // what turns it down when no cover is given.
    return Verdict::allow(quote(state, Payment::goods(order->getGoods())));
}

bool execute(State& state, const SendOrder& intent, Cover cover) {
    const Verdict verdict = check(state, intent);
    if (verdict.refused || !pay(state, *verdict.price, cover)) {
        return false;
    }
    state.orders->sendOrder(intent.index);
    // Paying in goods has already refreshed the states once, in applyItems, but before this order
    // was sent. This call refreshes them with the order gone out.
    state.orders->updateOrdersState();
    return true;
}

Verdict check(const State& state, const CancelOrder& intent) {
    // No state is asked for here, unlike the other order intents: whatever order the board returns
    // for the index can be sent away.
    if (state.orders == nullptr || state.orders->getOrder(intent.index) == nullptr) {
        return Verdict::refuse();
    }
    return Verdict::allow();
}

bool execute(State& state, const CancelOrder& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    state.orders->cancelOrder(intent.index);  // the returned order goes at the end of this line
    return true;
}

Verdict check(const State& state, const HurryOrder& intent) {
    OrderInfo* order = orderIn(state, intent.index, OrderStateWaiting);
    if (order == nullptr) {
        return Verdict::refuse();
    }
    // The price is read from the order on each check, so execute charges what the order asks at
    // that moment, not an amount quoted earlier.
    return Verdict::allow(quote(state, Payment::diamonds(order->getFastGenerateCostDiamond())));
}

bool execute(State& state, const HurryOrder& intent, Cover cover) {
    const Verdict verdict = check(state, intent);
    if (verdict.refused || !pay(state, *verdict.price, cover)) {
        return false;
    }
    state.orders->fastGenerateOrder(intent.index);
    return true;
}

Verdict check(const State& state, const ReceiptOrder& intent) {
    return orderIn(state, intent.index, OrderStateSent) != nullptr ? Verdict::allow()
                                                                   : Verdict::refuse();
}

bool execute(State& state, const ReceiptOrder& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    // Nothing is paid out in this function; the reward waits for creditOrder.
    state.orders->finishOrder(intent.index);
    return true;
}

void grantReward(State& state, const OrderRewardNode& reward) {
    switch (reward.getItemType()) {
        case BazaariumItemCoin:
            grant(state, Payment::coins(reward.count));
            break;
        case BazaariumItemDiamond:
            grant(state, Payment::diamonds(reward.count));
            break;
        case BazaariumItemGoods:
            grant(state, Payment::goods(reward.items));
            break;
        case BazaariumItemStuff:
            grant(state, Payment::stuff(reward.items));
            break;
        case BazaariumItemCollection:
            // Without a building or a collection room this reward is passed over silently.
            if (state.building != nullptr) {
                if (CollectionRoomInfo* room = state.building->getCollectionRoom()) {
                    room->receiveCollection(reward.collections);
                }
            }
            break;
        case BazaariumItemLetter:
            grant(state, Payment::letters(reward.count));
            break;
    }
}

void creditOrder(State& state, const OrderInfo& order) {
    OrderRewardNode* reward = order.getReward();
    switch (order.getType()) {
        case OrderTypeCoin:
        case OrderTypeDiamond:
        case OrderTypeLetter:
        case OrderTypeStock:
            if (reward != nullptr) {
                grantReward(state, *reward);
            }
            break;
        default:
            break;
    }
    // Runs for every order type, also for those that paid nothing above and for orders without a
    // reward.
    progressOrder(state, order);
}

void creditCollectionOrder(State& state, const OrderInfo& order) {
    OrderRewardNode* reward = order.getReward();
    if (reward == nullptr) {
        return;
    }
    if (reward->getItemType() == BazaariumItemCollection) {
        // Counts one per order, however many collectibles its reward holds.
        state.user->updateAchievement(AchievementType::CollectionRewards, 1);
    }
    grantReward(state, *reward);
}

}  // namespace rules
