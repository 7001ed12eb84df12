/*
 * Fills a scrolling list with one card per achievement and lets the player collect the reward of a
 * reached target. init loads the layout and subscribes to achievement changes, showBox draws the
 * cards and then starts the opening animation, and each notification runs updateShowBox again. A
 * redraw clones the hidden template card for every achievement that has a tier, and fillCard
 * writes the values. Collecting goes through the user controller, so the cards here change only
 * when a notification comes back.
 */
#include "views/boxes/AchievementBoxView.h"

#include <cstdio>
#include <string>
#include <vector>

#include "configures/Configures.h"
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "core/NotificationManager.h"
#include "core/Texts.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Widget.h"
#include "models/AchievementInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/ViewEffects.h"
#include "views/common/ListRefill.h"
#include "views/common/Widgets.h"

using widgets::child;
using widgets::setText;
using widgets::show;

namespace {

constexpr AudioEffects kEffectClick = AudioEffects::Click;
constexpr int kMaskZ = 3;

std::string formatted(const char* format, unsigned value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The number of tiers of an achievement's type.
std::size_t tierCount(const AchievementConfigure* tier) {
    // Zero tiers stands for a missing table, a missing tier or an unknown type; fillCard tests for
    // it before dividing.
    if (Configures::achievement == nullptr || tier == nullptr) {
        return 0;
    }
    auto found = Configures::achievement->find(tier->type);
    return found != Configures::achievement->end() ? found->second.size() : 0;
}

// Expects an achievement whose getConfigure() is not null, since the tier is dereferenced
// unchecked; updateShowBox skips the others beforehand.
void fillCard(engine::ui::Widget* card, AchievementInfo* a) {
    const AchievementConfigure* tier = a->getConfigure();
    setText(child(card, "lbName"), texts::tr(tier->description));
    // Integer division makes all tiers within one hundred share a picture: ids 301 and 304 both
    // give "items/arch_3.png".
    widgets::setPicture(child(card, "img"), formatted("items/arch_%u.png", tier->id / 100));
    char count[48];
    std::snprintf(count, sizeof count, "%d/%d", a->getFinishedCount(), tier->num);
    setText(child(card, "lb"), count);
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(child(card, "starBar"))) {
        const std::size_t tiers = tierCount(tier);
        // The bar counts tiers, not the current target: progress 2 of 5 tiers gives 40 percent.
        // Without tiers it is set to 0 instead of dividing by zero.
        bar->setPercent(tiers > 0 ? static_cast<float>(a->getProgress()) * 100.0f /
                                        static_cast<float>(tiers)
                                  : 0.0f);
    }
    auto* get = widgets::widget(card, "btnGet");
    setText(child(get, "lbCount"), std::to_string(tier->reward));
    show(child(card, "lbFull"), a->getState() == AchievementAllReceived);
    if (get == nullptr) {
        return;
    }
    switch (a->getState()) {
        case AchievementAllReceived:
            get->setVisible(false);
            break;
        case AchievementReached:
            // The button carries its achievement as user data, so the click handler needs no
            // capture and reads the pointer back from the sender. The pointer is not owned and has
            // to stay valid as long as the card can be clicked.
            get->setUserData(a);
            get->setBright(true);
            get->setEnabled(true);
            get->setTouchEnabled(true);
            get->addClickEventListener([](engine::Ref* sender) {
                playViewEffect(kEffectClick);
                auto* button = dynamic_cast<engine::Node*>(sender);
                if (Controllers::user != nullptr && button != nullptr) {
                    Controllers::user->receiveAchievement(
                        static_cast<AchievementInfo*>(button->getUserData()));
                }
            });
            break;
        default:
            get->setBright(false);
            get->setEnabled(false);
            get->setTouchEnabled(false);
            break;
    }
}

}  // namespace

bool AchievementBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("achievement.csb");
    // updateShowBox uses the template card without a null check, so a layout without it must fail
    // here.
    if (dynamic_cast<engine::ui::ListView*>(child(panel_, "lst")) == nullptr ||
        widgets::widget(panel_, "lstItem") == nullptr) {
        engine::log("AchievementBoxView: achievement.csb lacks its list or its card");
        return false;
    }
    addChild(panel_);
    setText(widgets::childAt(panel_, "bg/title"), Configures::getInfo(InfoKeys::AchievementTitle));
    // Written once on the template, before any card is cloned; fillCard only shows or hides this
    // label.
    setText(widgets::childAt(panel_, "lstItem/lbFull"),
            Configures::getInfo(InfoKeys::AchievementDone));
    auto* hub = NotificationManager::getInstance();
    // Both events lead to a complete redraw. The callbacks capture this and are registered under
    // it, which is the key the destructor uses to remove them.
    for (AchievementStatus status : {AchievementStatus::Received, AchievementStatus::Finished}) {
        hub->addObserver<AchievementStatus>(
            status, [this](AchievementStatus const&, void*, void*) { updateShowBox(); }, this,
            nullptr, PriorityLevel3);
    }
    return true;
}

AchievementBoxView::~AchievementBoxView() {
    // Without this a later notification would call into a destroyed box.
    NotificationManager::getInstance()->removeObserver(this);
}

void AchievementBoxView::showBox() {
    updateShowBox();
    scaleOut();
}

void AchievementBoxView::onOpenAnimationFinished() {
    if (list_ != nullptr) {
        list_->setClippingEnabled(true);
    }
    addButtonClose();
}

void AchievementBoxView::closePopup(engine::Ref*) {
    playViewEffect(kEffectClick);
    removeFromParent();
}

void AchievementBoxView::updateShowBox() {
    auto* source = dynamic_cast<engine::ui::ListView*>(child(panel_, "lst"));
    auto* item = widgets::widget(panel_, "lstItem");
    ListRefill refill;
    if (refill.begin(panel_, source, list_, kMaskZ) == nullptr) {
        return;
    }
    // The template itself must not appear beside its copies, so it is hidden here and each clone
    // is made visible again.
    item->setVisible(false);

    if (Models::user != nullptr) {
        for (const auto& [type, achievement] : Models::user->getAchievements()) {
            if (achievement == nullptr || achievement->getConfigure() == nullptr) {
                continue;
            }
            engine::ui::Widget* card = item->clone();
            // The name comes from the type and not from the position in the list, so type 7 is
            // "achievement7" even when earlier entries were skipped.
            card->setName("achievement" + std::to_string(static_cast<unsigned>(type)));
            card->setVisible(true);
            fillCard(card, achievement);
            list_->pushBackCustomItem(card);
        }
    }
    refill.restore(list_);
}
