/*
 * Builds the settings box in two stages and leaves the settings themselves elsewhere. init loads
 * the layout and sets the captions; showBox, which needs a successful init before it, hides the
 * rows that are not offered, chooses the extra rows by market channel and binds the two switches.
 * The switches take their starting state from Models::app and send each change to
 * Controllers::system.
 */
#include "views/boxes/PersonalSetBoxView.h"

#include "component/bridge/NativeInvoker.h"
#include "component/market/MarketChannelConfMgr.h"
#include "configures/Configures.h"
#include "controllers/Controllers.h"
#include "controllers/SystemController.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Widget.h"
#include "models/AppInfo.h"
#include "models/Models.h"
#include "views/ViewEffects.h"
#include "views/boxes/AboutBoxView.h"
#include "views/common/OpenBox.h"
#include "views/common/Widgets.h"

using widgets::child;
using widgets::childAt;
using widgets::setText;
using widgets::show;

namespace {

constexpr int kEffectClick = 1;

// A switch that shows `on` and, when clicked, hands the state it is about to take to `change`.
void bindSwitch(engine::Node* node, bool on, void (SystemController::*change)(bool)) {
    // A node that is missing or is not a check box gives null here, and the switch is then left
    // unbound.
    auto* box = dynamic_cast<engine::ui::CheckBox*>(node);
    if (box == nullptr) {
        return;
    }
    box->setSelected(on);
    // The controller is looked up at each click, not captured. With the music on, a click finds
    // isSelected() still true and so passes false.
    box->addClickEventListener([box, change](engine::Ref*) {
        // Read before the box flips: the new value is the one it is about to show.
        if (Controllers::system != nullptr) {
            (Controllers::system->*change)(!box->isSelected());
        }
    });
}

}  // namespace

bool PersonalSetBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("setPanel.csb");
    // Only the two switches are mandatory: without either of them init fails before the panel is
    // attached to the box.
    if (child(panel_, "cbMusic") == nullptr || child(panel_, "cbEffect") == nullptr) {
        engine::log("PersonalSetBoxView: setPanel.csb lacks its switches");
        return false;
    }
    addChild(panel_);
    setText(childAt(panel_, "bg_/title"), Configures::getInfo(InfoKeys::SettingsTitle));
    setText(child(panel_, "lb1"), Configures::getInfo(InfoKeys::MusicLabel));
    setText(child(panel_, "lb2"), Configures::getInfo(InfoKeys::EffectsLabel));
    setText(child(panel_, "lb3"), Configures::getInfo(InfoKeys::MoreGamesLabel));
    setText(child(panel_, "lb5"), Configures::getInfo(InfoKeys::AboutTitle));
    return true;
}

void PersonalSetBoxView::showBox() {
    for (const char* name : {"lbUserid", "gift_name", "lbQQ", "Button_1"}) {
        show(child(panel_, name), false);
    }
    show(childAt(panel_, "bg_/lb4"), false);
    show(childAt(panel_, "bg_/line2"), false);
    // The captions stop taking touches, so a tap on one of them is not handled by the text itself.
    for (const char* name : {"gift_name", "lb3", "lb5"}) {
        if (auto* text = widgets::widget(panel_, name)) {
            text->setTouchEnabled(false);
        }
    }

    // The extra rows are switched as a group. On this channel only the buttons are set visible,
    // while lb3 and lb5 keep the visibility the layout gave them; elsewhere buttons, captions and
    // both lines are hidden together.
    if (QN::MarketChannelConfMgr::getInstance()->getMarketChannelName() == "dianxin") {
        show(child(panel_, "Button_2"), true);
        show(child(panel_, "Button_3"), true);
        if (auto* more = widgets::widget(panel_, "Button_2")) {
            more->addClickEventListener([](engine::Ref*) {
                NativeInvoker::getInstance()->invokeNativeAsync("moreGames", nullptr, nullptr);
            });
        }
        if (auto* about = widgets::widget(panel_, "Button_3")) {
            about->addClickEventListener(
                [](engine::Ref*) { widgets::openNormalBox<AboutBoxView>(); });
        }
    } else {
        for (const char* name : {"Button_2", "Button_3", "lb3", "lb5"}) {
            show(child(panel_, name), false);
        }
        show(childAt(panel_, "bg_/line3"), false);
        show(childAt(panel_, "bg_/line4"), false);
    }

    AppInfo* app = Models::app;
    // Without an AppInfo both switches start off, and the null test must stay first so that the
    // pointer is not read.
    bindSwitch(child(panel_, "cbMusic"), app != nullptr && app->bgAudio,
               &SystemController::setIsBackgroundAudio);
    bindSwitch(child(panel_, "cbEffect"), app != nullptr && app->effectAudio,
               &SystemController::setIsPlayEffectAudio);
    if (auto* close = widgets::widget(panel_, "btnClose")) {
        close->addClickEventListener([this](engine::Ref*) {
            // Once the box has left its parent, a further click does nothing, so neither the sound
            // nor the removal runs twice.
            if (getParent() == nullptr) {
                return;
            }
            playViewEffect(kEffectClick);
            // Kept last because removal may free the box; nothing after it in this handler may use
            // a member.
            removeFromParent();
        });
    }
    scaleOut();
}

void PersonalSetBoxView::onOpenAnimationFinished() {
    addButtonClose();
}
