/*
 * Binds the diamond packs of the pay table to the numbered buttons of the layout and hides the
 * buttons left over. showBox does the binding before the opening animation, and a click hands the
 * button's pack to the user controller.
 */
#include "views/boxes/ChargeBoxView.h"

#include <cstdio>
#include <string>

#include "configures/Configures.h"
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Widget.h"
#include "views/ViewEffects.h"
#include "views/boxes/ShopPictures.h"
#include "views/common/Widgets.h"

using widgets::child;
using widgets::setText;

namespace {

constexpr AudioEffects kEffectClick = AudioEffects::Click;

std::string buttonName(unsigned i) {
    return "btnItem" + std::to_string(i);
}

}  // namespace

bool ChargeBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("charge.csb");
    // Only the first button is required; showBox finds out how many more exist by asking for them
    // by number.
    if (child(panel_, buttonName(1)) == nullptr) {
        engine::log("ChargeBoxView: charge.csb lacks its pack buttons");
        return false;
    }
    addChild(panel_);
    setText(widgets::childAt(panel_, "bg/title"), Configures::getInfo(InfoKeys::DiamondShopTitle));
    return true;
}

void ChargeBoxView::showBox() {
    unsigned i = 1;
    if (Configures::pay != nullptr) {
        // The reference matters: each button keeps the address of the pack inside the table, so
        // the table must outlive the buttons.
        for (auto& [key, pack] : Configures::pay->diamond) {
            auto* button = widgets::widget(panel_, buttonName(i));
            if (button == nullptr) {
                engine::log("ChargeBoxView: no button for diamond pack %u", key);
                break;
            }
            // Counted only once a button was found, so the hiding loop below starts at the first
            // unused number. A pack hidden for its price still uses up its button: if the second
            // costs 0, the third stays on btnItem3.
            ++i;
            const int price = static_cast<int>(pack.cost);
            if (price == 0) {
                button->setVisible(false);
            }
            button->setUserData(&pack);
            button->setTouchEnabled(true);
            button->addClickEventListener([](engine::Ref* sender) {
                playViewEffect(kEffectClick);
                auto* clicked = dynamic_cast<engine::Node*>(sender);
                if (Controllers::user != nullptr && clicked != nullptr) {
                    Controllers::user->purchaseDiamond(
                        static_cast<PayPoint*>(clicked->getUserData()));
                }
            });
            setText(child(button, "lbPrice"), shop::priceText(pack.cost));
            setText(child(button, "lbDiamond"), std::to_string(pack.reward));
            widgets::setPicture(child(button, "ico"), shop::packPicture(&pack));
        }
    }
    // Buttons the channel has no pack for sell nothing.
    for (; child(panel_, buttonName(i)) != nullptr; ++i) {
        widgets::show(child(panel_, buttonName(i)), false);
    }
    scaleOut();
}

void ChargeBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

void ChargeBoxView::closePopup(engine::Ref*) {
    playViewEffect(kEffectClick);
    removeFromParent();
}
