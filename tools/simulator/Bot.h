#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Simulation.h"

class FactoryInfo;

namespace sim {

// The simulated player. It taps through the same controller calls the screens make and answers
// the boxes they open: a diamond offer is confirmed only where its strategy spends diamonds.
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

    // The source the current diamond change is booked to.
    const std::string& source() const { return source_; }
    void closeBoxes();
    int actions() const { return actions_; }

  private:
    using Step = std::function<bool()>;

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
    std::map<unsigned, int> shortfall() const;
    bool canMake(FactoryInfo* factory, unsigned line) const;
    int pendingUnits() const;
    // Taps OK of the open confirmation box (or the diamond offer); false when none is open.
    bool confirmOpenBox();
    void with(const std::string& source, const std::function<void()>& tap);

    Strategy strategy_;
    std::mt19937_64 draws_;
    Hooks hooks_;
    std::string source_ = "other";
    int actions_ = 0;
    long long lastPurchase_ = -1;
    bool produced_ = false;  // the last look started a job
    long long clock_ = 0;    // seconds of play seen by act()
};

}  // namespace sim
