/*
 * Prices and moves everything the rules charge or give. quote compares a Payment with what the
 * user owns and records the stock changes, what lacks and its diamond value, changing nothing
 * itself. pay then applies that quote, with diamonds for the lack if the caller allows it, while
 * grant adds a payment to the account without a quote. Goods and stuff from both end in
 * applyItems, which also keeps the order board up to date.
 */
#include "models/rules/Rules.h"

#include <cmath>

#include "configures/Configures.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/UserInfo.h"

namespace rules {

// Gathers the global models for the rules; changes made through the State reach those models, not
// copies of them.
State State::current() {
    return {Models::user, Models::building, Models::order, Models::purchases};
}

namespace {

// Null without a building, so callers need a fallback for each value they read from it.
BuildingConfigure* level(const State& state) {
    return state.building != nullptr ? state.building->getConfigure() : nullptr;
}

// Splits a change of goods or stuff into what the stock covers and what lacks. `priceLack` fills
// in a key the stock cannot cover.
template <class Owned, class PriceLack>
void splitLacks(Quote& q, const CountMap& counts, Owned owned, PriceLack priceLack) {
    for (const auto& [key, count] : counts) {
        const int have = owned(key);
        // Counts are costs here, so the sign is turned: with 8 owned and 5 asked, the change is -5
        // and is recorded. With 3 owned, 3 - 5 is below zero and priceLack gets the key, 3 and -5.
        // The wider type keeps the sum from overflowing.
        const long long change = -static_cast<long long>(count);
        if (have + change >= 0) {
            q.changes[key] = static_cast<int>(change);
        } else {
            priceLack(key, have, change);
        }
    }
    // The lack map alone decides this, so priceLack must enter each key it is given, even with an
    // amount of 0; otherwise the quote would pass as covered.
    q.covered = q.lack.empty();
}

}  // namespace

Quote quote(const State& state, const Payment& payment) {
    Quote q;
    q.payment = payment;
    UserInfo* user = state.user;
    switch (payment.currency) {
        case Currency::Coin: {
            const long long result = static_cast<long long>(user->getCoin()) - payment.amount;
            if (result >= 0) {
                return q;
            }
            BuildingConfigure* now = level(state);
            const float rate = now != nullptr ? now->valueCoins : 1.0f;
            q.covered = false;
            q.lackCoins = static_cast<int>(-result);
            // The fraction of a diamond is dropped: with 300 coins, a price of 505 and a rate of
            // 0.25, 205 coins lack, worth 51.25, and 51 diamonds are quoted.
            q.diamonds = static_cast<int>(static_cast<float>(-result) * rate);
            return q;
        }
        case Currency::Diamond: {
            const long long result = static_cast<long long>(user->getDiamond()) - payment.amount;
            q.covered = result >= 0;
            // For this currency the field holds the diamonds still lacking, not the price of a
            // cover: 70 owned against 100 gives 30.
            q.diamonds = result >= 0 ? 0 : static_cast<int>(-result);
            return q;
        }
        case Currency::Letter:
            // No diamond value is worked out for missing letters.
            q.covered = static_cast<long long>(user->getLetter()) - payment.amount >= 0;
            return q;
        case Currency::Goods: {
            GoodsConfigure* basic = Configures::getBasicGoods();
            BuildingConfigure* now = level(state);
            splitLacks(
                q, payment.items, [user](unsigned key) { return user->getGoodsCount(key); },
                [&](unsigned key, int have, long long change) {
                    if (basic != nullptr && key == basic->id) {
                        // The basic goods are sold only as a whole pack: the pack is added and
                        // the request taken from it.
                        const int pack = now != nullptr ? now->diamondGoods : 0;
                        q.diamonds += now != nullptr ? now->goodsDiamond : 0;
                        q.lack[key] = pack;
                        // The change is the net of pack and request and can be positive: with 2
                        // owned, 5 asked and a pack of 10 it is +5, leaving 7.
                        q.changes[key] = static_cast<int>(pack + change);
                        return;
                    }
                    const long long missing = -(have + change);
                    float unit = 0;
                    auto found = Configures::goods->find(key);
                    if (found != Configures::goods->end()) {
                        unit = found->second.valueDiamond;
                    }
                    // Each kind of goods is rounded up by itself: 3 missing at 0.5 cost 2
                    // diamonds, and two such kinds cost 4, not 3.
                    q.diamonds = static_cast<int>(static_cast<float>(q.diamonds) +
                                                  std::ceil(static_cast<float>(missing) * unit));
                    q.lack[key] = static_cast<int>(missing);
                    // The missing units never enter the stock. What is owned is taken, down to 0,
                    // and the diamonds stand for the rest.
                    q.changes[key] = -have;
                });
            return q;
        }
        case Currency::Stuff:
            splitLacks(
                q, payment.items, [user](unsigned key) { return user->getStuffCount(key); },
                [&](unsigned key, int have, long long change) {
                    const long long missing = -(have + change);
                    int unit = 0;
                    auto found = Configures::stuff->find(key);
                    if (found != Configures::stuff->end()) {
                        unit = found->second.diamond;
                    }
                    // Prices of stuff are whole numbers, so nothing is rounded: 4 missing at 3
                    // diamonds add 12.
                    q.diamonds += static_cast<int>(missing * unit);
                    q.lack[key] = static_cast<int>(missing);
                    q.changes[key] = -have;
                });
            return q;
    }
    return q;
}

// Tells how many diamonds the user is short of for this payment to go through. Zero does not
// promise that pay will succeed: a refused verdict, or a lack that may not be covered, gives 0 as
// well.
int Verdict::missingDiamonds(const State& state, Cover cover) const {
    if (refused || !price || price->covered) {
        return 0;
    }
    if (price->payment.currency == Currency::Diamond) {
        // The quote has already subtracted what the user owns, so cover plays no part.
        return price->diamonds;
    }
    if (cover == Cover::WithDiamonds && price->coverable()) {
        const int owned = state.user->getDiamond();
        // With a cover worth 50 diamonds and 30 owned, the answer is 20.
        return price->diamonds > owned ? price->diamonds - owned : 0;
    }
    return 0;
}

namespace {

void applyItems(State& state, Currency currency, const CountMap& changes) {
    for (const auto& [key, change] : changes) {
        if (currency == Currency::Goods) {
            state.user->updateGoodsCount(key, static_cast<float>(change));
        } else {
            state.user->updateStuffCount(key, change);
        }
    }
    // New stock can alter which orders can be sent, so the board is refreshed once, after the last
    // key.
    if (currency == Currency::Goods && state.orders != nullptr) {
        state.orders->updateOrdersState();
    }
}

}  // namespace

// Takes a quote made from the same, unchanged state, since its changes were worked out against the
// stock of that moment. All tests come before the first change, so a false result leaves the
// account untouched.
bool pay(State& state, const Quote& q, Cover cover) {
    UserInfo* user = state.user;
    const Payment& p = q.payment;
    if (!q.covered) {
        if (!q.coverable() || cover != Cover::WithDiamonds || user->getDiamond() < q.diamonds) {
            return false;
        }
        // This pays only for the lack; the part the user does own is taken below.
        user->updateDiamondCount(-q.diamonds);
    }
    switch (p.currency) {
        case Currency::Coin:
            // A covered lack takes every coin there is.
            user->updateCoinCount(q.covered ? -p.amount : -user->getCoin());
            break;
        case Currency::Diamond:
            user->updateDiamondCount(-p.amount);
            break;
        case Currency::Letter:
            user->updateLetterCount(-p.amount);
            break;
        case Currency::Goods:
        case Currency::Stuff:
            // The quote's changes are applied, not the payment's counts, because with a lack the
            // two differ.
            applyItems(state, p.currency, q.changes);
            break;
    }
    return true;
}

void grant(State& state, const Payment& payment) {
    UserInfo* user = state.user;
    switch (payment.currency) {
        case Currency::Coin:
            user->updateCoinCount(payment.amount);
            break;
        case Currency::Diamond:
            user->updateDiamondCount(payment.amount);
            break;
        case Currency::Letter:
            user->updateLetterCount(payment.amount);
            break;
        case Currency::Goods:
        case Currency::Stuff: {
            CountMap changes;
            for (const auto& [key, count] : payment.items) {
                const int have = payment.currency == Currency::Goods ? user->getGoodsCount(key)
                                                                     : user->getStuffCount(key);
                // Counts are gains here, the opposite of quote. A negative one is cut off at the
                // stock: with 3 owned, -5 becomes -3 and leaves 0.
                changes[key] = have + count >= 0 ? count : -have;
            }
            // Going through applyItems means that goods received as a reward refresh the order
            // board just as a payment does.
            applyItems(state, payment.currency, changes);
            return;
        }
    }
}

}  // namespace rules
