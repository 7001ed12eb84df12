#include "controllers/UserController.h"

#include <vector>

#include "component/stats/StatsCollector.h"
#include "configures/Configures.h"
#include "controllers/Screen.h"
#include "core/NotificationManager.h"
#include "models/AchievementInfo.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/OrderInfo.h"
#include "models/ResidentInfo.h"
#include "models/UserInfo.h"
#include "models/rules/AccountRules.h"

void UserController::purchaseDiamond(PayPoint* point) {
    purchase(point, [](PayPoint* paid, void*) {
        rules::State state = rules::State::current();
        rules::execute(state, rules::CreditPurchase{paid});
    });
}

void UserController::purchaseGift(PayPoint* point) {
    purchase(point, [this](PayPoint* paid, void*) {
        rules::State state = rules::State::current();
        if (rules::execute(state, rules::CreditPurchase{paid})) {
            NotificationManager::getInstance()->post(UserStatus::GiftBought, this, nullptr);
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
    const int lack = rules::upgradeMaterialLack(state, id);
    const int price = verdict.price ? verdict.price->payment.amount : 0;
    carryOut(verdict, executing(intent), [lack, price] {
        QN::StatsCollector::getInstance()->buyItemByVMoney("购买成品仓材料", lack,
                                                           static_cast<double>(price));
    });
}

void UserController::makeBasicallyGoodsFull() {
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

void UserController::updateAchievement(AchievementType type, void* data) {
    rules::State state = rules::State::current();
    switch (type) {
        case AchievementType::Orders:
            if (auto* order = static_cast<OrderInfo*>(data)) {
                rules::progressOrder(state, *order);
            } else {
                rules::progress(state, AchievementType::Orders);
            }
            break;
        case AchievementType::BagSize:
        case AchievementType::FactoryFloors:
            rules::progressTo(state, type, fromNotificationWord<int>(data));
            break;
        case AchievementType::Residents: {
            static const std::vector<ResidentInfo*> none;
            auto* residents = static_cast<std::vector<ResidentInfo*>*>(data);
            rules::progressResidents(state, residents != nullptr ? *residents : none);
            break;
        }
        default:
            rules::progress(state, type);
            break;
    }
}
