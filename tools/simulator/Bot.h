#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Simulation.h"
#include "models/rules/AccountRules.h"
#include "models/rules/BuildingRules.h"
#include "models/rules/OrderRules.h"
#include "models/rules/ResidentRules.h"

class FactoryInfo;

namespace sim {

// The simulated player. It plays through the game's rules (src/models/rules), as the controllers
// do for a player's taps: a lack is covered with diamonds only where its strategy spends them.
class Bot {
  public:
    struct Hooks {
        std::function<void(int seconds)> tick;               // lets game time pass while playing
        std::function<void()> deliverStore;                  // the store's answers reach the game
        std::function<void(const std::string&, int)> event;  // "reward", "floor", ...
        std::function<void()> orderSent;
        std::function<void(const std::string&, int)> price;  // a hurry price met on the way
    };

    Bot(Strategy strategy, std::uint64_t seed, Hooks hooks);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // The tutorial's taps, in order, on a new player's tower.
    void playTutorial();
    // One look at the tower and the taps it calls for. True when one of them moved the game
    // forward (something made, sent, built, hired or collected).
    bool act();
    // The rules that can leave a player stuck, and whether each holds right now.
    std::vector<std::pair<std::string, bool>> stuckConditions() const;
    // Whether the named condition leaves the player stuck the moment it holds.
    static bool isRuleDeadEnd(const std::string& name);
    // Seconds until the next look at the tower, after a look that did or did not tap.
    long long nextLookAfter(bool tapped, long long idleLook) const;

    // Whether a greedy or person look at a tower unchanged since an idle look is skipped.
    void setSkipUnchangedLooks(bool skip) { skipUnchanged_ = skip; }

    // The source the current diamond change is booked to.
    const std::string& source() const { return source_; }
    int actions() const { return actions_; }

  private:
    using Step = std::function<bool()>;

    // Diamonds a player keeps before hurrying anything: two purchases of beds while beds can
    // still be bought, one after.
    static int plentifulDiamonds();
    // Waits long enough to hurry: a decoration, a job.
    static constexpr int kLongDecoration = 15 * 60;
    static constexpr int kLongJob = 60 * 60;

    // The greedy (and payer) look at the tower.
    bool actGreedy();
    // Everything a greedy or person look decides from: equal signatures, equal taps.
    void lookSignature(std::vector<long long>& sign) const;
    std::vector<std::pair<std::string, bool>> workOutStuckConditions() const;

    // Greedy steps; each returns true when it moved the game forward.
    bool receiveOrders();
    bool collect();
    bool claimAchievements();
    bool elevator();
    bool activateFloors();
    bool sendBestOrder();
    bool upgrade();
    bool decorate(bool coverLack);
    bool expand();
    bool produce();
    bool recruit();
    bool seatResidents();
    bool buyPlaces();
    bool payerExtras();
    void cancelHopelessOrders();
    void cancelUnfillableOrders();

    // The person's look at the tower (Person.cpp).
    bool actAsPerson();
    bool buyBeds();
    bool hurryLongWaits();
    void cancelWhenStuck();

    // Every legal step the random player may take now.
    std::vector<Step> legalSteps();

    // Goods still to make for the open orders (inputs of what is missing included).
    // Both are kept until the next tap or look.
    const std::map<unsigned, int>& shortfall() const;
    std::map<unsigned, int> workOutShortfall() const;
    bool canMake(FactoryInfo* factory, unsigned line) const;
    // Units in production, waiting and lying on the factory floors.
    int pendingUnits() const;
    int countPendingUnits() const;
    // One tap of the player, its diamond changes booked to `source`.
    void with(const std::string& source, const std::function<void()>& tap);
    // Carries out an intent through its rule; a payable one covers a lack with diamonds for the
    // payer only.
    template <class Intent>
    auto execute(const Intent& intent) {
        rules::State state = rules::State::current();
        if constexpr (requires(rules::State & s, const Intent& i) {
                          rules::execute(s, i, rules::Cover::No);
                      }) {
            return rules::execute(state, intent, cover());
        } else {
            return rules::execute(state, intent);
        }
    }
    rules::Cover cover() const {
        return strategy_ == Strategy::Payer ? rules::Cover::WithDiamonds : rules::Cover::No;
    }

    Strategy strategy_;
    std::mt19937_64 draws_;
    Hooks hooks_;
    std::string source_ = "other";
    int actions_ = 0;
    long long lastPurchase_ = -1;
    bool produced_ = false;  // the last look started a job
    long long clock_ = 0;    // seconds of play seen by act()
    // The tower as the last look that tapped nothing saw it, and what could leave the player
    // stuck there; a look at the same tower is skipped.
    bool skipUnchanged_ = true;
    bool idleValid_ = false;
    bool skipped_ = false;
    std::vector<long long> idleSignature_;
    std::vector<long long> lookNow_;  // this look's signature (its buffer kept)
    mutable bool idleConditionsValid_ = false;
    mutable std::vector<std::pair<std::string, bool>> idleConditions_;
};

}  // namespace sim
