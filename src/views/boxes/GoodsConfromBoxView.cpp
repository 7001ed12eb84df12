/*
 * Offers to make up a lack of coins, goods or materials for a price, and runs the caller's action
 * if the player accepts. Each show method clones the layout's card for what is missing, then calls
 * open, which stores the price and the action, hides the template and starts the opening. Cards
 * are only ever added, so a second show call on the same box would put its cards among the earlier
 * ones.
 */
#include "views/boxes/GoodsConfromBoxView.h"

#include "controllers/BaseController.h"
#include "core/Texts.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "configures/Configures.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Widget.h"
#include "views/common/Widgets.h"

using widgets::child;
using widgets::childAt;
using widgets::setText;

namespace {

// The format must take exactly one int. The result is cut at 31 characters, so the goods picture
// path has room for an id of up to nine digits.
std::string formatted(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

bool GoodsConfromBoxView::init() {
    if (!BaseTopBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("lackConform.csb");
    auto* ok = widgets::widget(panel_, "btnOk");
    auto* cancel = widgets::widget(panel_, "btnCancel");
    // The card is required here because addCard and addCards use it without a check.
    if (ok == nullptr || cancel == nullptr || childAt(panel_, "lstPanel/item") == nullptr) {
        engine::log("GoodsConfromBoxView: lackConform.csb lacks its buttons or its card");
        return false;
    }
    addChild(panel_);
    setText(child(panel_, "lbText"), Configures::getInfo(InfoKeys::LackOfferText));
    setText(childAt(panel_, "res/text"), Configures::getInfo(InfoKeys::PriceLabel));
    ok->addClickEventListener([this](engine::Ref*) { confirm(); });
    cancel->addClickEventListener([this](engine::Ref*) { this->cancel(); });
    return true;
}

void GoodsConfromBoxView::open(InfoKeys title, unsigned price,
                               std::function<void(void*)> const& confirm) {
    setText(childAt(panel_, "bg/title"), Configures::getInfo(title));
    price_ = price;
    confirm_ = confirm;
    setText(childAt(panel_, "res/lb"), std::to_string(price));
    widgets::show(childAt(panel_, "lstPanel/item"), false);
    scaleOut();
}

void GoodsConfromBoxView::showCoinBox(unsigned lack, unsigned price,
                                      std::function<void(void*)> const& confirm) {
    coinLack_ = lack;
    const float width = child(panel_, "lstPanel")->getContentSize().width;
    // A single card at half the panel's width and at full size, so no spacing has to be worked
    // out.
    addCard("items/icon_coin.png", formatted("%d", static_cast<int>(lack)), width * 0.5f, 1);
    open(InfoKeys::LackCoin, price, confirm);
}

void GoodsConfromBoxView::showGoodsBox(std::map<unsigned, int> const& lack, unsigned price,
                                       std::function<void(void*)> const& confirm) {
    lack_ = lack;
    addCards(lack, "material/material_%d.png");
    sayWhatLacks(lack, false);
    open(InfoKeys::LackGoods, price, confirm);
}

void GoodsConfromBoxView::showStuffBox(std::map<unsigned, int> const& lack, unsigned price,
                                       std::function<void(void*)> const& confirm) {
    lack_ = lack;
    addCards(lack, "stuff/stuff_%d.png");
    sayWhatLacks(lack, true);
    open(InfoKeys::LackStuff, price, confirm);
}

// The offer names what is missing before it names the price: "Missing: 2 Milk Bottle, 1 Cheese
// Wheel. Buy it with diamonds?"
void GoodsConfromBoxView::sayWhatLacks(const std::map<unsigned, int>& lack, bool materials) {
    // An id missing from its table, or one with an empty name, is left out of the list. If nothing
    // remains, the general text set by init stays.
    std::string list;
    for (const auto& [id, count] : lack) {
        std::string name;
        if (materials && Configures::stuff != nullptr) {
            auto found = Configures::stuff->find(id);
            name = found != Configures::stuff->end() ? found->second.name : "";
        } else if (!materials && Configures::goods != nullptr) {
            auto found = Configures::goods->find(id);
            name = found != Configures::goods->end() ? found->second.name : "";
        }
        if (name.empty()) {
            continue;
        }
        list += (list.empty() ? "" : Configures::getInfo(InfoKeys::ListSeparator)) +
                std::to_string(count) + " " + texts::tr(name);
    }
    if (!list.empty()) {
        setText(
            child(panel_, "lbText"),
            formatInfo(255, Configures::getInfo(InfoKeys::LackOfferList).c_str(), list.c_str()));
    }
}

void GoodsConfromBoxView::addCards(const std::map<unsigned, int>& lack, const char* picture) {
    const float width = child(panel_, "lstPanel")->getContentSize().width;
    // Dividing by one more than the number of cards leaves equal gaps at both ends: three cards in
    // a width of 400 stand at 100, 200 and 300.
    const float step = width / static_cast<float>(lack.size() + 1);
    // Many cards share the width: shrink them so that neighbours do not overlap.
    const float wide = widgets::childAt(panel_, "lstPanel/item")->getContentSize().width * 1.1f;
    // The width compared includes a tenth for spacing. With a step of 100, a card 100 wide counts
    // as 110 and is scaled to about 0.91; the scale does not go below 0.4 however many cards there
    // are.
    const float scale = wide > step ? std::max(step / wide, 0.4f) : 1.0f;
    float k = 1;
    for (const auto& [id, count] : lack) {
        addCard(formatted(picture, static_cast<int>(id)), formatted("x%d", count), step * k, scale);
        ++k;
    }
}

void GoodsConfromBoxView::addCard(const std::string& picture, const std::string& count, float x,
                                  float scale) {
    engine::Node* list = child(panel_, "lstPanel");
    auto* item = widgets::widget(list, "item");
    engine::ui::Widget* card = item->clone();
    // The clone is shown explicitly, so it appears even if the template is already hidden.
    card->setVisible(true);
    widgets::setPicture(child(card, "ico"), picture);
    setText(child(card, "lb"), count);
    card->setPosition({x, list->getContentSize().height * 0.5f});
    card->setScale(scale);
    list->addChild(card);
}

void GoodsConfromBoxView::confirm() {
    if (getParent() == nullptr) {
        return;  // already closed: a second tap in the same frame
    }
    // The action is copied out and run last, after the box has been closed, so whatever it does
    // finds this offer gone. An empty action is allowed and just closes the box.
    auto action = confirm_;
    // Leaving the parent can drop the last reference, so the box is held until the frame ends
    // while this handler is still running.
    engine::keepToFrameEnd(this);
    removeFromParent();
    if (action) {
        action(nullptr);
    }
}

// The stored action is not called, so the caller hears nothing of a refusal.
void GoodsConfromBoxView::cancel() {
    if (getParent() != nullptr) {
        removeFromParent();
    }
}
