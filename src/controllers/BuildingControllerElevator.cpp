/*
 * Runs the elevator passenger's task from acceptance to reward. Each step lets rules::execute
 * change the model first, and the screen hooks run only when the rule succeeds. A rewarded task
 * may be followed by an advert offer, which depends on the advert switches and on the adverts
 * controller.
 */
#include "controllers/BuildingController.h"

#include <memory>

#include "component/ads/AdsRequest.h"
#include "configures/Configures.h"
#include "controllers/AdsController.h"
#include "controllers/BuildingControllerSupport.h"
#include "controllers/Controllers.h"
#include "engine/scene/Node.h"
#include "models/BuildingInfo.h"
#include "models/ElevatorInfo.h"
#include "models/Models.h"
#include "models/rules/BuildingRules.h"

using namespace building_support;

void BuildingController::elevatorTaskStartSelect(engine::Node* menu) {
    rules::State state = rules::State::current();
    if (rules::execute(state, rules::AcceptPassenger{})) {
        hooks_.showElevatorBox(menu, state.building->getElevator());
    }
}

void BuildingController::cancelElevatorTask(engine::Node* /*menu*/) {
    rules::State state = rules::State::current();
    if (rules::execute(state, rules::DropPassenger{})) {
        hooks_.closeElevatorBox();
        hooks_.removeWaitingPassenger();
    }
}

void BuildingController::finishElevatorTask(engine::Node* buildingView) {
    rules::State state = rules::State::current();
    if (!rules::execute(state, rules::RewardPassenger{})) {
        return;
    }
    // The elevator is read after the rule has run, so the reward walk works with what the rule
    // left there.
    hooks_.showElevatorReward(buildingView, state.building->getElevator());
    offerElevatorAdvert();
}

void BuildingController::offerElevatorAdvert() {
    QN::AdsRequest* switches = QN::AdsRequest::getInstance();
    if (Controllers::ads == nullptr || !switches->getIsShowAds()) {
        return;
    }
    // Style and rewards are settled first because checkEnable has to approve the same pair that
    // the request then carries.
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
    // The adverts controller is told to give the reward, one diamond, so the callback below has
    // nothing left to do.
    request->giveRewards = true;
    request->confirmText = formatInfo(255, Configures::getInfo(InfoKeys::AdvertOffer).c_str(),
                                      Configures::getInfo(InfoKeys::DiamondName).c_str());
    request->elevator = true;
    Controllers::ads->showAds(
        request, [](int, std::shared_ptr<AdsRequestData>) {}, 0);
}

void BuildingController::elevatorTaskEnded(engine::Node* /*node*/) {
    rules::State state = rules::State::current();
    rules::execute(state, rules::EndPassenger{});
}
