/*
 * Decides and carries out the account's deals in pairs: check answers with a Verdict, refused or
 * allowed with an optional price, and execute runs the same check again, pays through settle and
 * only then changes the user. Amounts that depend on the holdings, such as a lack or the free
 * room, are measured before paying. Achievement progress goes through the small functions at the
 * end, which other rules call as well.
 */
#include "models/rules/AccountRules.h"

#include <cmath>

#include "configures/Configures.h"
#include "models/AchievementInfo.h"
#include "models/OrderInfo.h"
#include "models/PurchaseLedger.h"
#include "models/ResidentInfo.h"
#include "models/UserInfo.h"

namespace rules {

namespace {

// The order of the tests matters: a refused verdict never reaches pay, and an allowed one without
// a price passes with nothing paid.
bool settle(State& state, const Verdict& verdict, Cover cover) {
    return !verdict.refused && (!verdict.price || pay(state, *verdict.price, cover));
}

}  // namespace

Verdict check(const State& state, const UpgradeBag&) {
    BagConfigure* bag = state.user->getBag();
    // The top level has no next record, so there is nothing to upgrade to.
    if (bag == nullptr || bag->next == nullptr) {
        return Verdict::refuse();
    }
    // The materials are those listed by the current level's record, not by the next one's.
    return Verdict::allow(quote(state, Payment::stuff(bag->stuff)));
}

bool execute(State& state, const UpgradeBag& intent, Cover cover) {
    if (!settle(state, check(state, intent), cover)) {
        return false;
    }
    state.user->upgradeBag();
    // The bag is read again after the upgrade, so the achievement gets the storage of the level
    // just reached.
    BagConfigure* now = state.user->getBag();
    progressTo(state, AchievementType::BagSize, now != nullptr ? now->storage : 0);
    return true;
}

Verdict check(const State& state, const UpgradeWarehouse&) {
    WarehouseConfigure* warehouse = state.user->getWarehouse();
    if (warehouse == nullptr || warehouse->next == nullptr) {
        return Verdict::refuse();
    }
    return Verdict::allow(quote(state, Payment::stuff(warehouse->stuff)));
}

bool execute(State& state, const UpgradeWarehouse& intent, Cover cover) {
    if (!settle(state, check(state, intent), cover)) {
        return false;
    }
    state.user->upgradeWarehouse();
    return true;
}

int upgradeMaterialLack(const State& state, unsigned stuff) {
    const int lack = state.user->getUpgradeStuffLackCount(stuff);
    // Holding more than the upgrades need counts as no lack, not as a negative one.
    return lack > 0 ? lack : 0;
}

Verdict check(const State& state, const BuyUpgradeMaterial& intent) {
    const int lack = upgradeMaterialLack(state, intent.stuff);
    auto found = Configures::stuff->find(intent.stuff);
    // An id the table lacks is refused here, before its diamond price is read below. A lack of 3
    // at 2 diamonds each is quoted as 6.
    if (lack < 1 || found == Configures::stuff->end()) {
        return Verdict::refuse();
    }
    return Verdict::allow(quote(state, Payment::diamonds(lack * found->second.diamond)));
}

bool execute(State& state, const BuyUpgradeMaterial& intent, Cover cover) {
    // Measured before the payment, so the amount granted is the one check put a price on.
    const int lack = upgradeMaterialLack(state, intent.stuff);
    if (!settle(state, check(state, intent), cover)) {
        return false;
    }
    grant(state, Payment::stuff({{intent.stuff, lack}}));
    return true;
}

namespace {

// Basic goods the warehouse has room for.
int warehouseRoom(const State& state) {
    WarehouseConfigure* warehouse = state.user->getWarehouse();
    // The fraction of the stock is cut off: storage 100 with 40.7 in stock gives a room of 60.
    return warehouse != nullptr ? warehouse->storage - static_cast<int>(state.user->getBasicGoods())
                                : 0;
}

}  // namespace

Verdict check(const State& state, const FillWarehouse&) {
    GoodsConfigure* basic = Configures::getBasicGoods();
    const int room = warehouseRoom(state);
    if (state.user->getWarehouse() == nullptr || basic == nullptr || room <= 0) {
        return Verdict::refuse();
    }
    // A broken price is rounded up to whole diamonds: room 7 at 0.25 each is 1.75, so 2.
    const int cost = static_cast<int>(std::ceil(static_cast<float>(room) * basic->valueDiamond));
    return Verdict::allow(quote(state, Payment::diamonds(cost)));
}

bool execute(State& state, const FillWarehouse& intent, Cover cover) {
    const int room = warehouseRoom(state);
    if (!settle(state, check(state, intent), cover)) {
        return false;
    }
    // The basic goods record needs no null test here, as check refuses without it.
    grant(state, Payment::goods({{Configures::getBasicGoods()->id, room}}));
    return true;
}

Verdict check(const State& /*state*/, const ClaimAchievement& intent) {
    AchievementInfo* achievement = intent.achievement;
    // The null test comes first, and the configure is tested because execute reads the reward from
    // it.
    if (achievement == nullptr || achievement->getState() != AchievementReached ||
        achievement->getConfigure() == nullptr) {
        return Verdict::refuse();
    }
    return Verdict::allow();
}

bool execute(State& state, const ClaimAchievement& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    grant(state, Payment::diamonds(intent.achievement->getConfigure()->reward));
    state.user->receiveAchievement(intent.achievement);
    return true;
}

Verdict check(const State& state, const CreditPurchase& intent) {
    if (intent.point == nullptr) {
        return Verdict::refuse();
    }
    // The ledger is asked only when there is both a trade id and a ledger; otherwise the purchase
    // counts as not yet credited.
    const bool credited = !intent.tradeId.empty() && state.purchases != nullptr &&
                          state.purchases->contains(intent.tradeId);
    return credited ? Verdict::refuse() : Verdict::allow();
}

bool execute(State& state, const CreditPurchase& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    grant(state, Payment::diamonds(intent.point->reward));
    // Recording the id with the credit is what makes check refuse the same trade next time.
    if (!intent.tradeId.empty() && state.purchases != nullptr) {
        state.purchases->record(intent.tradeId, intent.point->code);
    }
    return true;
}

void progress(State& state, AchievementType type) {
    state.user->updateAchievement(type, 1);
}

void progressTo(State& state, AchievementType type, int value) {
    // The value is the whole level reached, not the step since the last call.
    state.user->updateAchievement(type, value);
}

void progressOrder(State& state, const OrderInfo& order) {
    state.user->updateAchievement(AchievementType::Orders, 1);
    // A diamond or letter order counts twice, here and in the total above; other types count in
    // the total alone.
    if (order.getType() == OrderTypeDiamond) {
        state.user->updateAchievement(AchievementType::DiamondOrders, 1);
    } else if (order.getType() == OrderTypeLetter) {
        state.user->updateAchievement(AchievementType::LetterOrders, 1);
    }
}

void progressResidents(State& state, const std::vector<ResidentInfo*>& residents) {
    int expert = 0;
    int seniorExpert = 0;
    int senior = 0;
    int all = 0;
    for (ResidentInfo* resident : residents) {
        if (resident == nullptr) {
            continue;
        }
        // Null entries are left out of the total too. A dream-goods resident at level 3 adds to
        // all four counts, one at level 2 only to the experts and the total.
        ++all;
        const bool dream = resident->isDreamGoods();
        const bool high = resident->getLevel() >= 3;
        expert += dream ? 1 : 0;
        seniorExpert += dream && high ? 1 : 0;
        senior += high ? 1 : 0;
    }
    UserInfo* user = state.user;
    user->updateAchievement(AchievementType::ExpertWorkers, expert);
    user->updateAchievement(AchievementType::SeniorExpertWorkers, seniorExpert);
    user->updateAchievement(AchievementType::SeniorResidents, senior);
    user->updateAchievement(AchievementType::Residents, all);
}

}  // namespace rules
