/*
 * Offers the ways of hiring that the recruit configuration lists, on a panel of the hall layout.
 * init() loads that layout and hides the parts this box does not use. showBox() keeps the bed,
 * hides the hiring buttons and brings back those that have a record, with price, picture and text.
 * A click passes the box, the bed and the chosen kind to the building controller, and nothing is
 * paid or hired in this class itself.
 */
#include "views/boxes/RecruitShowListBoxView.h"

#include <cstdint>

#include "component/ads/AdsHelper.h"
#include "component/ads/AdsRequest.h"
#include "configures/Configures.h"
#include "controllers/AdsController.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "models/BedInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/ViewEffects.h"
#include "views/boxes/ResidentCard.h"
#include "views/common/Widgets.h"

using widgets::child;
using widgets::setText;
using widgets::show;

namespace {

constexpr AudioEffects kEffectClick = AudioEffects::Click;

}  // namespace

bool RecruitShowListBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = residentcard::loadHallLayout("RecruitShowListBoxView");
    if (panel_ == nullptr) {
        return false;
    }
    addChild(panel_);
    // The layout also holds widgets for other uses of the hall; they are hidden here, and
    // showBox() shows the recruit panel itself.
    for (const char* unused :
         {"lst", "mask1", "mask2", "btnPerson", "btnPerson1", "recruitResult"}) {
        show(child(panel_, unused), false);
    }
    setText(child(child(panel_, "bg"), "title"), Configures::getInfo(InfoKeys::RecruitTitle));
    return true;
}

// Two conditions must hold in turn: the advert request allows random adverts for recruitment, and
// the adverts controller reports the video style as enabled. Without a controller the answer is
// no.
bool RecruitShowListBoxView::checkAdsEmployEnable() {
    if (Controllers::ads == nullptr ||
        !QN::AdsRequest::getInstance()->isShowRandAds(QN::AdsRandRecruitment)) {
        return false;
    }
    return Controllers::ads->checkEnable(AdsStyleVideoInstall, AdsController::kRecruitStatsName, {},
                                         false);
}

// The bed is kept as a plain pointer and read again at each click, so it has to live as long as
// the box can be clicked.
void RecruitShowListBoxView::showBox(BedInfo* bed) {
    bed_ = bed;
    engine::Node* recruit = child(panel_, "recruitPanel");
    show(recruit, true);
    setText(child(recruit, "text"), Configures::getInfo(InfoKeys::RecruitLetters));
    setText(child(recruit, "count"),
            std::to_string(Models::user != nullptr ? Models::user->getLetter() : 0));
    // All three start hidden, so a way of hiring without a record in the configuration is not
    // offered.
    for (const char* name : {"btnRecruitNormal", "btnRecruitAdvance", "btnRecruitFree"}) {
        show(child(recruit, name), false);
    }
    if (Configures::recruit != nullptr) {
        for (auto& [key, record] : *Configures::recruit) {
            const char* name = nullptr;
            const char* picture = nullptr;
            bool offered = true;
            switch (key) {
                case EmployTypeNormal:
                    name = "btnRecruitNormal";
                    picture = "items/letter_icon.png";
                    break;
                case EmployTypeAdvanced:
                    name = "btnRecruitAdvance";
                    picture = "items/diamond.png";
                    break;
                // This way has no picture of its own, so the one in the layout stays. Whether it
                // is offered is decided once, when the box is shown.
                case EmployTypeAdvert:
                    name = "btnRecruitFree";
                    offered = checkAdsEmployEnable();
                    break;
                default:
                    break;
            }
            auto* button =
                dynamic_cast<engine::ui::Button*>(child(recruit, name != nullptr ? name : ""));
            // A record without a matching button is passed over, and the remaining ones are still
            // set up.
            if (button == nullptr) {
                continue;
            }
            button->setVisible(offered);
            // The key itself is stored in the pointer, not an address; it is widened to pointer
            // size first, so the data must never be dereferenced.
            button->setUserData(reinterpret_cast<void*>(static_cast<std::uintptr_t>(key)));
            if (auto* cost = dynamic_cast<engine::ui::ImageView*>(child(button, "res"));
                cost != nullptr && picture != nullptr) {
                cost->loadTexture(picture);
            }
            // The caption's id is the record's key plus 10000, so key 2 would take text 10002. A
            // new kind of hiring needs a text at that id.
            setText(child(button, "text"), Configures::getInfo(static_cast<InfoKeys>(key + 10000)));
            setText(child(button, "lbCost"), std::to_string(record.cost));
            const auto kind = static_cast<EmployType>(key);
            // The kind is captured by value because the loop's key is gone by the time of the
            // click, whereas the bed is read through the box.
            button->addClickEventListener([this, kind](engine::Ref*) {
                playViewEffect(kEffectClick);
                if (Controllers::building != nullptr) {
                    Controllers::building->startEmploy(this, bed_, kind);
                }
            });
        }
    }
    scaleOut();
}

void RecruitShowListBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

void RecruitShowListBoxView::closePopup(engine::Ref*) {
    playViewEffect(kEffectClick);
    removeFromParent();
}
