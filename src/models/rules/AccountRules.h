#pragma once

// The rules of the player's account: bag and warehouse upgrades, materials and a full warehouse
// bought with diamonds, achievements (their progress and claiming their reward) and crediting a
// real-money purchase.

#include <string>
#include <vector>

#include "configures/ConfigureKeys.h"
#include "models/rules/Rules.h"

class AchievementInfo;
class OrderInfo;
class PayPoint;
class ResidentInfo;

namespace rules {

// Upgrade the bag, for its materials; the bag-size achievement follows.
struct UpgradeBag {};
Verdict check(const State& state, const UpgradeBag& intent);
bool execute(State& state, const UpgradeBag& intent, Cover cover = Cover::No);

// Upgrade the warehouse, for its materials.
struct UpgradeWarehouse {};
Verdict check(const State& state, const UpgradeWarehouse& intent);
bool execute(State& state, const UpgradeWarehouse& intent, Cover cover = Cover::No);

// Buy with diamonds what lacks of one material of the next bag or warehouse upgrade.
struct BuyUpgradeMaterial {
    unsigned stuff = 0;
};
Verdict check(const State& state, const BuyUpgradeMaterial& intent);
bool execute(State& state, const BuyUpgradeMaterial& intent, Cover cover = Cover::No);
// How many of the material the upgrades lack (0 when none).
int upgradeMaterialLack(const State& state, unsigned stuff);

// Fill the warehouse with the basic goods, for diamonds.
struct FillWarehouse {};
Verdict check(const State& state, const FillWarehouse& intent);
bool execute(State& state, const FillWarehouse& intent, Cover cover = Cover::No);

// Take a reached achievement's diamonds.
struct ClaimAchievement {
    AchievementInfo* achievement = nullptr;
};
Verdict check(const State& state, const ClaimAchievement& intent);
bool execute(State& state, const ClaimAchievement& intent);

// Credit a pay point the store took the money for: its diamonds. With a trade id, once: the rule
// refuses a trade id the purchase ledger holds, and records the trade id with the credit.
struct CreditPurchase {
    const PayPoint* point = nullptr;
    std::string tradeId;
};
Verdict check(const State& state, const CreditPurchase& intent);
bool execute(State& state, const CreditPurchase& intent);

// Achievement progress: one more of `type` (goods collected, elevator tasks, ...).
void progress(State& state, AchievementType type);
// A progress that is a level reached: the bag's size, the activated factory floors.
void progressTo(State& state, AchievementType type, int value);
// A finished order: the order count, and the diamond or letter orders.
void progressOrder(State& state, const OrderInfo& order);
// The residents now in the tower: experts, senior residents, all residents.
void progressResidents(State& state, const std::vector<ResidentInfo*>& residents);

}  // namespace rules
