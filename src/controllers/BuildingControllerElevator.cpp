/*
 * Runs the elevator task from acceptance to payout as a chain of states held in the building's
 * ElevatorInfo. Selecting sets ElevatorAccepted, a tap on the target floor (deliversPassenger)
 * sets ElevatorDelivering, finishElevatorTask pays and sets ElevatorRewarded, and
 * elevatorTaskEnded returns to ElevatorIdle. Cancelling also goes to ElevatorIdle. The screen is
 * reached through hooks_, which do nothing until the scene installs them.
 */
#include "controllers/BuildingController.h"

#include <memory>

#include "component/ads/AdsRequest.h"
#include "configures/Configures.h"
#include "controllers/AdsController.h"
#include "controllers/BuildingControllerSupport.h"
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "engine/scene/Node.h"
#include "models/BuildingInfo.h"
#include "models/ElevatorInfo.h"
#include "models/Models.h"

using namespace building_support;

void BuildingController::elevatorTaskStartSelect(engine::Node* menu) {
    ElevatorInfo* elevator = Models::building->getElevator();
    if (elevator == nullptr) {
        return;
    }
    elevator->setState(ElevatorAccepted);
    hooks_.showElevatorBox(menu, elevator);
}

void BuildingController::cancelElevatorTask(engine::Node* /*menu*/) {
    ElevatorInfo* elevator = Models::building->getElevator();
    if (elevator == nullptr) {
        return;
    }
    elevator->setState(ElevatorIdle);
    hooks_.closeElevatorBox();
    hooks_.removeWaitingPassenger();
}

// Pays only in ElevatorDelivering and then moves on to ElevatorRewarded, so a second call for the
// same trip gives nothing. A coin reward with a count of 50 adds 50 coins once.
void BuildingController::finishElevatorTask(engine::Node* buildingView) {
    ElevatorInfo* elevator = Models::building->getElevator();
    if (elevator == nullptr || elevator->getState() != ElevatorDelivering) {
        return;
    }
    const int count = static_cast<int>(elevator->getRewardCount());
    switch (elevator->getRewardType()) {
        case BazaariumItemCoin:
            updateCoinCount(nullptr, count, 1);
            break;
        case BazaariumItemDiamond:
            updateDiamondCount(nullptr, count, 1);
            break;
        // A goods reward is paid in the basic goods; without such a record nothing is added, yet
        // the task still ends as rewarded.
        case BazaariumItemGoods:
            if (GoodsConfigure* basic = Configures::getBasicGoods()) {
                updateGoodsCount(nullptr, basic->id, count, 1);
            }
            break;
        default:
            break;
    }
    elevator->setState(ElevatorRewarded);
    if (Controllers::user != nullptr) {
        Controllers::user->updateAchievement(AchievementType::ElevatorTasks, nullptr);
    }
    hooks_.showElevatorReward(buildingView, elevator);
    offerElevatorAdvert();
}

void BuildingController::offerElevatorAdvert() {
    QN::AdsRequest* switches = QN::AdsRequest::getInstance();
    if (Controllers::ads == nullptr || !switches->getIsShowAds()) {
        return;
    }
    // The style is settled first because checkEnable is asked about the same style, name and
    // rewards that the request carries afterwards.
    const AdsStyles style =
        switches->isShowRandAds(QN::AdsRandVideo) ? AdsStyleVideo : AdsStylePopUp;
    const std::map<AdsRewardType, int> rewards{{AdsRewardDiamond, 1}};
    if (!Controllers::ads->checkEnable(style, AdsController::kElevatorStatsName, rewards, false)) {
        return;
    }
    auto request = std::make_shared<AdsRequestData>();
    request->style = style;
    request->statsName = AdsController::kElevatorStatsName;
    request->rewards = rewards;
    // With giveRewards set and an empty callback below, handing out the diamond is left to the ads
    // controller.
    request->giveRewards = true;
    request->confirmText = formatInfo(255, Configures::getInfo(InfoKeys::AdvertOffer).c_str(),
                                      Configures::getInfo(InfoKeys::DiamondName).c_str());
    request->elevator = true;
    Controllers::ads->showAds(
        request, [](int, std::shared_ptr<AdsRequestData>) {}, 0);
}

void BuildingController::elevatorTaskEnded(engine::Node* /*node*/) {
    if (ElevatorInfo* elevator = Models::building->getElevator()) {
        elevator->setState(ElevatorIdle);
    }
}
