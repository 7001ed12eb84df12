#pragma once

// The rules of the order board: sending an order (for its goods), sending one away, hurrying a
// waiting one, taking the truck's receipt, and crediting a finished order's reward.

#include "models/rules/Rules.h"

class OrderInfo;
class OrderRewardNode;

namespace rules {

// Send order `index`, ready on the board, for its goods.
struct SendOrder {
    unsigned index = 0;
};
Verdict check(const State& state, const SendOrder& intent);
bool execute(State& state, const SendOrder& intent, Cover cover = Cover::No);

// Send order `index` away; a new one takes its place.
struct CancelOrder {
    unsigned index = 0;
};
Verdict check(const State& state, const CancelOrder& intent);
bool execute(State& state, const CancelOrder& intent);

// Bring the waiting order `index` on now, for diamonds.
struct HurryOrder {
    unsigned index = 0;
};
Verdict check(const State& state, const HurryOrder& intent);
bool execute(State& state, const HurryOrder& intent, Cover cover = Cover::No);

// Take the receipt of the sent order `index`: the order finishes (OrderStatus::OrderFinished),
// and its reward is credited by creditOrder.
struct ReceiptOrder {
    unsigned index = 0;
};
Verdict check(const State& state, const ReceiptOrder& intent);
bool execute(State& state, const ReceiptOrder& intent);

// A finished order pays: coin, diamond, letter and stock orders at once; collection orders when
// the player takes the collectibles (creditCollectionOrder). Counts the order achievements.
void creditOrder(State& state, const OrderInfo& order);
void creditCollectionOrder(State& state, const OrderInfo& order);
// A reward of any item type: its count (coin, diamond, letter), its map (goods, stuff) or its
// collectibles (marked received in the collection room).
void grantReward(State& state, const OrderRewardNode& reward);

}  // namespace rules
