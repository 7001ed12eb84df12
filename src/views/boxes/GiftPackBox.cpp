/*
 * Builds a gift pack panel whose title, tag, pay point and purchase call all follow from
 * isNovice(). showBox has giftInit build the panel and then starts the opening. Buy hands the
 * purchase to closeAfter as a callback, while Cancel just removes the box.
 */
#include "views/boxes/GiftPackBox.h"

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

void GiftPackBox::showBox() {
    giftInit();
    scaleOut();
}

void GiftPackBox::giftInit() {
    // The panel is built once; a later call leaves it and its listeners as they are.
    if (panel_ != nullptr) {
        return;
    }
    panel_ = engine::LayoutLoader::createNode("gift.csb");
    addChild(panel_);
    const bool novice = isNovice();
    PayPoint* pack = nullptr;
    if (Configures::pay != nullptr) {
        auto& offer = novice ? Configures::pay->noviceGift : Configures::pay->favourableGift;
        // Points at the entry inside the pay table, not at a copy, so the table must outlive the
        // box and the purchase callback.
        pack = offer ? &*offer : nullptr;
    }
    const InfoKeys name = novice ? InfoKeys::NoviceGiftTitle : InfoKeys::FavourableGiftTitle;
    widgets::show(childAt(panel_, "bgGift/labelGift_0"), novice);
    widgets::show(childAt(panel_, "bgGift/labelGift_1"), !novice);
    setText(childAt(panel_, "bgGift/lbName1"), Configures::getInfo(name));
    setText(childAt(panel_, "bgGift/lbName2"), Configures::getInfo(name));
    setText(childAt(panel_, "bgGift/lbDesc"), Configures::getInfo(InfoKeys::GiftOffer));
    setText(childAt(panel_, "bgGift/lbPrice"), Configures::getInfo(InfoKeys::PriceLabel));
    auto* buy = widgets::widget(panel_, "btnBuy");
    if (pack != nullptr) {
        setText(childAt(panel_, "bgGift/lbPay"), shop::priceText(pack->cost));
        setText(childAt(panel_, "item/lbCount"), std::to_string(pack->reward));
    } else if (buy != nullptr) {
        engine::log("GiftPackBox: the pay table has no %s",
                    novice ? "noviceGift" : "favourableGift");
        // With no pay point the button is disabled, which keeps a tap from starting a purchase
        // with a null pack.
        buy->setEnabled(false);
        buy->setBright(false);
    }
    if (buy != nullptr) {
        buy->addClickEventListener([this, pack, novice](engine::Ref*) {
            // The inner callback captures the pack and the flag but not the box, so it does not
            // depend on the box still existing.
            closeAfter(std::nullopt, [pack, novice](void*) {
                if (Controllers::user == nullptr) {
                    return;
                }
                if (novice) {
                    Controllers::user->purchaseNoviceGift(pack);
                } else {
                    Controllers::user->purchaseFavourableGift(pack);
                }
            });
        });
    }
    if (auto* cancel = widgets::widget(panel_, "btnCancel")) {
        cancel->addClickEventListener([this](engine::Ref*) {
            // A further tap after the box has left its parent does nothing.
            if (getParent() != nullptr) {
                removeFromParent();
            }
        });
    }
}
