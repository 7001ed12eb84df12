/*
 * Handles what the player buys, upgrades and collects: diamonds and gifts, bag and warehouse
 * sizes, missing materials, basic goods and achievements. The pattern is to check that the action
 * is possible, then charge, and make the change in the charge's callback. In the count helpers a
 * last argument of 1 credits and -1 charges. updateAchievement() turns game events into progress
 * on the account, and receiveAchievement() pays the reward. Most methods use Models::user without
 * a test, so the models must be loaded first.
 */
#include "controllers/UserController.h"

#include <cmath>
#include <vector>

#include "component/stats/StatsCollector.h"
#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "models/AchievementInfo.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/OrderInfo.h"
#include "models/ResidentInfo.h"
#include "models/UserInfo.h"
#include "views/BaseSceneView.h"
#include "views/ConfirmBoxView.h"

void UserController::purchaseDiamond(PayPoint* point) {
    purchase(point,
             [this](PayPoint* paid, void*) { updateDiamondCount(nullptr, paid->reward, 1); });
}

void UserController::purchaseGift(PayPoint* point) {
    purchase(point, [this](PayPoint* paid, void*) {
        // The notification is posted from the credit's callback, not beside the call, so observers
        // hear of the gift through the crediting step.
        updateDiamondCount(
            [this](void*) {
                NotificationManager::getInstance()->post(UserStatus::GiftBought, this, nullptr);
            },
            paid->reward, 1);
    });
}

void UserController::purchaseNoviceGift(PayPoint* point) {
    purchaseGift(point);
}

void UserController::purchaseFavourableGift(PayPoint* point) {
    purchaseGift(point);
}

void UserController::upgradeBag() {
    BagConfigure* bag = Models::user->getBag();
    // A bag without a next one is the largest, and nothing is charged.
    if (bag == nullptr || bag->next == nullptr) {
        return;
    }
    updateStuffCount(
        [this](void*) {
            Models::user->upgradeBag();
            // Read again after the upgrade, so the achievement gets the new storage size and not
            // the one held in bag. The number travels inside the void pointer and is unpacked by
            // updateAchievement().
            BagConfigure* now = Models::user->getBag();
            updateAchievement(AchievementType::BagSize,
                              toNotificationWord(now != nullptr ? now->storage : 0));
            markBuildingDirty();
        },
        bag->stuff, -1);
}

void UserController::upgradeWarehouse() {
    WarehouseConfigure* warehouse = Models::user->getWarehouse();
    if (warehouse == nullptr || warehouse->next == nullptr) {
        return;
    }
    // The price is the material list of the present warehouse, not of the next one.
    updateStuffCount(
        [](void*) {
            Models::user->upgradeWarehouse();
            markBuildingDirty();
        },
        warehouse->stuff, -1);
}

void UserController::makeStuffFull(unsigned id) {
    // Below 1 means nothing is missing, so a purchase can't charge for zero or a negative amount.
    const int lack = Models::user->getUpgradeStuffLackCount(id);
    if (lack < 1) {
        return;
    }
    auto found = Configures::stuff->find(id);
    if (found == Configures::stuff->end()) {
        return;
    }
    const int price = found->second.diamond;
    // Diamonds are charged first and the material is added in the callback. With 4 missing at 3
    // diamonds each, 12 are charged, then 4 pieces are added and the purchase is reported with the
    // same 12.
    updateDiamondCount(
        [this, id, lack, price](void*) {
            updateStuffCount(nullptr, id, lack, 1);
            QN::StatsCollector::getInstance()->buyItemByVMoney("购买成品仓材料", lack,
                                                               static_cast<double>(lack * price));
        },
        lack * price, -1);
}

void UserController::makeBasicallyGoodsFull() {
    UserInfo* user = Models::user;
    WarehouseConfigure* warehouse = user->getWarehouse();
    GoodsConfigure* basic = Configures::getBasicGoods();
    if (warehouse == nullptr || basic == nullptr) {
        return;
    }
    // The stored amount is cast to int before subtracting, so an overfull warehouse gives a
    // negative difference and returns below instead of wrapping round.
    const int diff = warehouse->storage - static_cast<int>(user->getBasicGoods());
    if (diff <= 0) {
        return;
    }
    // Rounded up, so a part of a diamond costs a whole one. With storage 100, 70 in stock and a
    // value of 0.25, the difference is 30, the exact cost 7.5 and the price 8.
    const int cost = static_cast<int>(std::ceil(static_cast<float>(diff) * basic->valueDiamond));
    const std::string text =
        formatInfo(255, Configures::getInfo(InfoKeys::ConfirmFillWarehouse).c_str(), cost);
    BaseSceneView* scene = getRunningScene();
    ConfirmBoxView* box = scene != nullptr ? scene->topBoxes->createBox<ConfirmBoxView>() : nullptr;
    if (box == nullptr) {
        return;
    }
    const unsigned basicId = basic->id;
    // The captured copies are the figures the box was opened with, so the player is charged the
    // price shown in the text.
    box->showBox(text, [this, cost, basicId, diff](void*) {
        updateDiamondCount(
            [this, basicId, diff](void*) { updateGoodsCount(nullptr, basicId, diff, 1); }, cost,
            -1);
    });
}

void UserController::receiveAchievement(AchievementInfo* achievement) {
    // Just the reached state passes. Once the model has recorded the reward as received, this test
    // is what should stop a second payment.
    if (achievement == nullptr || achievement->getState() != AchievementReached ||
        achievement->getConfigure() == nullptr) {
        return;
    }
    updateDiamondCount(nullptr, achievement->getConfigure()->reward, 1);
    Models::user->receiveAchievement(achievement);
    markBuildingDirty();
}

// The meaning of data depends on type: an order, a number packed into the pointer, or a list of
// residents. Callers must match them, as the casts check nothing.
void UserController::updateAchievement(AchievementType type, void* data) {
    UserInfo* user = Models::user;
    switch (type) {
        case AchievementType::Orders: {
            user->updateAchievement(AchievementType::Orders, 1);
            // A null order still counts in the general total above; only the diamond and letter
            // achievements need its type.
            if (auto* order = static_cast<OrderInfo*>(data)) {
                if (order->getType() == OrderTypeDiamond) {
                    user->updateAchievement(AchievementType::DiamondOrders, 1);
                } else if (order->getType() == OrderTypeLetter) {
                    user->updateAchievement(AchievementType::LetterOrders, 1);
                }
            }
            break;
        }
        case AchievementType::BagSize:
        case AchievementType::FactoryFloors:
            user->updateAchievement(type, fromNotificationWord<int>(data));
            break;
        case AchievementType::Residents: {
            int expert = 0;
            int seniorExpert = 0;
            int senior = 0;
            int all = 0;
            if (auto* residents = static_cast<std::vector<ResidentInfo*>*>(data)) {
                for (ResidentInfo* resident : *residents) {
                    if (resident == nullptr) {
                        continue;
                    }
                    ++all;
                    // The groups overlap. Take a level 3 resident with dream goods, a level 1 with
                    // dream goods and a level 4 without: expert is 2, seniorExpert 1, senior 2 and
                    // all 3.
                    const bool dream = resident->isDreamGoods();
                    const bool high = resident->getLevel() >= 3;
                    expert += dream ? 1 : 0;
                    seniorExpert += dream && high ? 1 : 0;
                    senior += high ? 1 : 0;
                }
            }
            // These pass whole counts of the list, not steps of 1 as for orders. A null list
            // reports zero for all four.
            user->updateAchievement(AchievementType::ExpertWorkers, expert);
            user->updateAchievement(AchievementType::SeniorExpertWorkers, seniorExpert);
            user->updateAchievement(AchievementType::SeniorResidents, senior);
            user->updateAchievement(AchievementType::Residents, all);
            break;
        }
        default:
            // Types without a case count one event per call and ignore data.
            user->updateAchievement(type, 1);
            break;
    }
}
