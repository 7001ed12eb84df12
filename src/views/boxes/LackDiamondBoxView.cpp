/*
 * Offers the configured default diamond pack when the player runs short. init loads the layout and
 * insists on both buttons; showInit then fills in the pack's price, reward and picture and wires
 * the buttons, and showBox does the same with an empty cancel callback before opening the box. A
 * purchase goes through the user controller first and then to the caller's onBuy.
 */
#include "views/boxes/LackDiamondBoxView.h"

#include <string>

#include "configures/Configures.h"
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Widget.h"
#include "views/boxes/ShopPictures.h"
#include "views/common/Widgets.h"

using widgets::childAt;
using widgets::setText;

bool LackDiamondBoxView::init() {
    if (!BaseTopBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("lackDiamond.csb");
    // The box refuses to open without its two buttons, because showInit uses both of them without
    // a null check.
    if (widgets::widget(panel_, "btnBuy") == nullptr ||
        widgets::widget(panel_, "btnCancel") == nullptr) {
        engine::log("LackDiamondBoxView: lackDiamond.csb lacks its buttons");
        return false;
    }
    addChild(panel_);
    setText(childAt(panel_, "bg1/title"), Configures::getInfo(InfoKeys::LackDiamond));
    setText(childAt(panel_, "bg1/lbTip"), Configures::getInfo(InfoKeys::LackDiamondTip));
    setText(childAt(panel_, "bg1/lbPrice"), Configures::getInfo(InfoKeys::PriceLabel));
    return true;
}

void LackDiamondBoxView::showBox(std::function<void(void*)> const& onBuy) {
    showInit(onBuy, [](void*) {});
    scaleOut();
}

void LackDiamondBoxView::showInit(std::function<void(void*)> const& onBuy,
                                  std::function<void(void*)> const& onCancel) {
    onBuy_ = onBuy;
    onCancel_ = onCancel;
    // Both a missing pay configuration and a missing default pack end up as a null pack, which
    // disables Buy below.
    PayPoint* pack = Configures::pay != nullptr ? Configures::pay->defaultDiamond : nullptr;
    auto* buy = widgets::widget(panel_, "btnBuy");
    if (pack == nullptr) {
        // A channel without a default pack has nothing to offer here.
        buy->setEnabled(false);
        buy->setBright(false);
    } else {
        setText(childAt(panel_, "bg1/lbPayCount"), shop::priceText(pack->cost));
        setText(childAt(panel_, "bg1/lb5"), std::to_string(pack->reward));
        setText(childAt(panel_, "item/count"), std::to_string(pack->reward));
        widgets::setPicture(childAt(panel_, "item/ico"), shop::packPicture(pack));
    }
    // The listener keeps the pointer to the pack, not a copy, so the configured record must
    // outlive the box.
    buy->addClickEventListener([this, pack](engine::Ref*) {
        closeAfter(std::nullopt, [this, pack](void*) {
            if (Controllers::user != nullptr) {
                Controllers::user->purchaseDiamond(pack);
            }
            // An empty std::function throws when called, so a caller that passes no callback is
            // allowed for here.
            if (onBuy_) {
                onBuy_(nullptr);
            }
        });
    });
    widgets::widget(panel_, "btnCancel")->addClickEventListener([this](engine::Ref*) {
        // Once the box has left its parent, a further tap on Cancel does nothing.
        if (getParent() != nullptr) {
            removeFromParent();
        }
    });
}
