#pragma once

// The game's rules for what a player asks: each rule checks an intent against the state, prices
// it and, only when told to, carries it out. A rule shows nothing, plays nothing and counts no
// event: the controllers ask it, then open the box, show the tip or play the sound its verdict
// calls for. The simulator and the tests run the same rules with no scene at all.

#include <map>
#include <optional>

#include "configures/ConfigureKeys.h"

class BuildingInfo;
class OrderFactoryInfo;
class PurchaseLedger;
class UserInfo;

namespace rules {

using CountMap = std::map<unsigned, int>;

// The state a rule reads and changes: the player's account, the tower and the order board.
struct State {
    UserInfo* user = nullptr;
    BuildingInfo* building = nullptr;
    OrderFactoryInfo* orders = nullptr;
    // The purchases credited that the store still keeps (null: none are recorded).
    PurchaseLedger* purchases = nullptr;

    // The models of the running game.
    static State current();
};

// What a payment is made in.
enum class Currency { Coin, Diamond, Letter, Goods, Stuff };

// What an intent takes from the player (a negative amount grants).
struct Payment {
    Currency currency = Currency::Coin;
    int amount = 0;  // coins, diamonds or letters
    CountMap items;  // goods or stuff by key

    static Payment coins(int n) { return {Currency::Coin, n, {}}; }
    static Payment diamonds(int n) { return {Currency::Diamond, n, {}}; }
    static Payment letters(int n) { return {Currency::Letter, n, {}}; }
    static Payment goods(CountMap m) { return {Currency::Goods, 0, std::move(m)}; }
    static Payment stuff(CountMap m) { return {Currency::Stuff, 0, std::move(m)}; }
};

// A payment held against the player's holdings.
struct Quote {
    Payment payment;
    // The holdings cover it.
    bool covered = true;
    // What lacks, when not covered: coins, or goods or stuff by key (the basic goods come as
    // a whole pack), and the diamonds that buy the lack. Diamonds and letters cannot be bought
    // this way: `diamonds` then is what lacks of them.
    int lackCoins = 0;
    CountMap lack;
    int diamonds = 0;
    // What the payment does to the stock of goods or stuff, lack bought or not (never below 0).
    CountMap changes;

    // A lack of coins, goods or stuff that diamonds can cover.
    bool coverable() const {
        return !covered && payment.currency != Currency::Diamond &&
               payment.currency != Currency::Letter;
    }
};

// Prices a payment against the state.
Quote quote(const State& state, const Payment& payment);

// Whether a lack may be covered with diamonds when the intent is carried out.
enum class Cover { No, WithDiamonds };

// A rule's answer: refused (with the tip that says why, or none for an intent that no screen
// offers), or allowed at a price, which the holdings may or may not cover.
struct Verdict {
    bool refused = false;
    std::optional<InfoKeys> reason;  // the tip of a refusal
    std::optional<Quote> price;      // none: free

    static Verdict refuse() { return {true, std::nullopt, std::nullopt}; }
    static Verdict refuse(InfoKeys why) { return {true, why, std::nullopt}; }
    static Verdict allow() { return {}; }
    static Verdict allow(Quote q) { return {false, std::nullopt, std::move(q)}; }

    // Allowed, and the holdings pay for it as they are.
    bool ready() const { return !refused && (!price || price->covered); }
    // Allowed, with a lack diamonds can buy.
    bool lacking() const { return !refused && price && price->coverable(); }
    // Diamonds that lack for it: directly, or for buying the lack under `cover`.
    int missingDiamonds(const State& state, Cover cover) const;
};

// Takes a quoted payment; a lack is bought with diamonds first under Cover::WithDiamonds. False,
// with nothing changed, when the holdings (and the diamonds) do not reach.
bool pay(State& state, const Quote& quote, Cover cover);
// Grants a payment's amount (coins, diamonds, letters, goods or stuff); never refused. Goods
// and stuff that would go below zero stop at zero.
void grant(State& state, const Payment& payment);

}  // namespace rules
