/*
 * Turns player requests about the account into purchases, rule checks and achievement progress.
 * Paid items go through the inherited purchase or creditApproved, both given the same follow-up
 * from creditFor, so a pack credited late is announced like one bought now. The other requests
 * become intents for the rules, evaluated against a state obtained anew in each call. Restoring
 * purchases compares the store's list with the ledger in Models::purchases and finds products
 * through the table in Configures::pay.
 */
#include "controllers/UserController.h"

#include <optional>
#include <string>
#include <vector>

#include "component/pay/Pay.h"
#include "component/stats/StatsCollector.h"
#include "configures/Configures.h"
#include "controllers/Screen.h"
#include "core/NotificationManager.h"
#include "engine/base/Log.h"
#include "models/AchievementInfo.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/OrderInfo.h"
#include "models/PurchaseLedger.h"
#include "models/ResidentInfo.h"
#include "models/UserInfo.h"
#include "models/rules/AccountRules.h"

void UserController::purchaseDiamond(PayPoint* point) {
    purchase(point, creditFor(point));
}

void UserController::purchaseGift(PayPoint* point) {
    purchase(point, creditFor(point));
}

// Recognises a gift by address, not by product code: the point must be the object inside the pay
// table, as findPayPoint returns it. A copy with the same code would get no follow-up. Each
// optional is tested before it is dereferenced, since a table may lack either pack.
BaseController::PurchaseCallback UserController::creditFor(PayPoint* point) {
    PayConfigure* pay = Configures::pay;
    const bool gift = pay != nullptr && ((pay->noviceGift && &*pay->noviceGift == point) ||
                                         (pay->favourableGift && &*pay->favourableGift == point));
    if (!gift) {
        return nullptr;
    }
    return [this](PayPoint*, void*) {
        NotificationManager::getInstance()->notify<UserStatus::GiftBought>(this, nullptr);
    };
}

// The result points into the loaded pay table, so it is valid only as long as that table. An empty
// code is turned away first, otherwise it would match an entry whose own code is empty.
PayPoint* UserController::findPayPoint(const std::string& code) {
    PayConfigure* pay = Configures::pay;
    if (pay == nullptr || code.empty()) {
        return nullptr;
    }
    for (auto& entry : pay->diamond) {
        if (entry.second.code == code) {
            return &entry.second;
        }
    }
    for (std::optional<PayPoint>* gift : {&pay->noviceGift, &pay->favourableGift}) {
        if (gift->has_value() && (*gift)->code == code) {
            return &**gift;
        }
    }
    return nullptr;
}

void UserController::restorePurchases() {
    // Trade ids held before the store is asked. The callback keeps its own copy, so an entry added
    // while the answer is under way is not among them.
    std::vector<std::string> known;
    if (Models::purchases != nullptr) {
        for (const auto& entry : Models::purchases->entries()) {
            known.push_back(entry.tradeId);
        }
    }
    QN::Pay::getInstance()->pending(
        [this, known](bool answered, bool complete, const std::vector<QN::ApprovedPurchase>& list) {
            // No answer is different from an empty list: leaving here keeps the ledger untouched.
            if (!answered) {
                engine::log("Purchase: the store gave no list of approved purchases");
                return;
            }
            std::vector<std::string> listed;
            for (const QN::ApprovedPurchase& approved : list) {
                // Recorded before the product lookup, so a purchase the pay table lacks still
                // counts as listed below.
                listed.push_back(approved.tradeId);
                PayPoint* point = findPayPoint(approved.productId);
                if (point == nullptr) {
                    // The store keeps it: a table that knows the product credits it.
                    engine::log("Purchase: %s is for %s, which the pay table lacks",
                                approved.tradeId.c_str(), approved.productId.c_str());
                    continue;
                }
                engine::log("Purchase: the store still holds %s", approved.tradeId.c_str());
                creditApproved(approved.tradeId, point, creditFor(point));
            }
            // A partial list cannot show that a purchase is gone, so entries are forgotten only
            // after a complete one.
            if (complete && Models::purchases != nullptr) {
                Models::purchases->forgetUnlisted(known, listed);
            }
            if (!acknowledgementsPending()) {
                engine::log("Purchase: settled with the store");
            }
        });
}

void UserController::purchaseNoviceGift(PayPoint* point) {
    purchaseGift(point);
}

void UserController::purchaseFavourableGift(PayPoint* point) {
    purchaseGift(point);
}

void UserController::upgradeBag() {
    ask(rules::UpgradeBag{});
}

void UserController::upgradeWarehouse() {
    ask(rules::UpgradeWarehouse{});
}

void UserController::makeStuffFull(unsigned id) {
    rules::State state = rules::State::current();
    const rules::BuyUpgradeMaterial intent{id};
    const rules::Verdict verdict = rules::check(state, intent);
    // Lack and price are taken before carryOut and captured by value, so the statistics report the
    // amounts from before the purchase.
    const int lack = rules::upgradeMaterialLack(state, id);
    const int price = verdict.price ? verdict.price->payment.amount : 0;
    carryOut(verdict, executing(intent), [lack, price] {
        QN::StatsCollector::getInstance()->buyItemByVMoney("购买成品仓材料", lack,
                                                           static_cast<double>(price));
    });
}

void UserController::makeBasicallyGoodsFull() {
    // This first check supplies the price for the question and ends quietly on a refusal.
    // Confirming asks with a new intent instead of reusing this verdict.
    const rules::Verdict verdict = rules::check(rules::State::current(), rules::FillWarehouse{});
    if (verdict.refused) {
        return;
    }
    const std::string text =
        formatInfo(255, Configures::getInfo(InfoKeys::ConfirmFillWarehouse).c_str(),
                   verdict.price->payment.amount);
    screen().confirm(text, [this] { ask(rules::FillWarehouse{}); });
}

void UserController::receiveAchievement(AchievementInfo* achievement) {
    rules::State state = rules::State::current();
    rules::execute(state, rules::ClaimAchievement{achievement});
}

void UserController::updateAchievement(AchievementType type) {
    rules::State state = rules::State::current();
    rules::progress(state, type);
}

void UserController::updateAchievement(AchievementType type, OrderInfo& order) {
    rules::State state = rules::State::current();
    if (type == AchievementType::Orders) {
        rules::progressOrder(state, order);
    } else {
        rules::progress(state, type);
    }
}

// The value counts only for the two types tested here: BagSize with 40 goes to progressTo with 40,
// while Orders with 40 takes the plain step and the 40 is dropped.
void UserController::updateAchievement(AchievementType type, int reached) {
    rules::State state = rules::State::current();
    if (type == AchievementType::BagSize || type == AchievementType::FactoryFloors) {
        rules::progressTo(state, type, reached);
    } else {
        rules::progress(state, type);
    }
}

void UserController::updateAchievement(AchievementType type,
                                       const std::vector<ResidentInfo*>& residents) {
    rules::State state = rules::State::current();
    if (type == AchievementType::Residents) {
        rules::progressResidents(state, residents);
    } else {
        rules::progress(state, type);
    }
}
