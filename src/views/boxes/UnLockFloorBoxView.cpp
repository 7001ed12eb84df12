/*
 * Lists the materials for a tower expansion and sends the player's clicks on to the building
 * controller. init keeps the layout's list as a hidden template, and BoxInit clones it afresh each
 * time, replacing the list shown before. showBox sets the expansion and builds the first list;
 * later rebuilds come from the stuff notification, so a purchase refreshes the cards without the
 * controller calling back into this box. The observer holds this box's pointer and is removed in
 * the destructor.
 */
#include "views/boxes/UnLockFloorBoxView.h"

#include <string>

#include "configures/Configures.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "core/NotificationManager.h"
#include "core/NotificationStatus.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/boxes/MaterialCard.h"
#include "views/common/Widgets.h"

namespace {

using widgets::child;
using widgets::setText;
using widgets::show;

constexpr float kCardScaleY = 0.7f;
// Tints the held count of a material that falls short.
const engine::Color3B kShortage{255, 0, 0};

using engine::ui::Widget;

}  // namespace

bool UnLockFloorBoxView::init() {
    if (!BaseTopBoxView::init()) {
        return false;
    }
    NotificationManager::getInstance()->observe<UserStatus::StuffChanged>(
        [this](unsigned, long long change) {
            // A loss of materials leaves the cards as they are; a gain may turn a short card into
            // a met one, so it rebuilds them.
            if (change > 0) {
                BoxInit();
            }
        },
        this, PriorityLevel3);
    panel_ = engine::LayoutLoader::createNode("unlockFloor.csb");
    template_ = dynamic_cast<Widget*>(child(panel_, "lst"));
    if (panel_ == nullptr || template_ == nullptr || child(template_, "item") == nullptr ||
        child(panel_, "btnExtend") == nullptr) {
        engine::log("UnLockFloorBoxView: unlockFloor.csb lacks its widgets");
        return false;
    }
    addChild(panel_);
    // The template stays in the panel, hidden and unfilled, so every rebuild starts from the
    // layout's original state.
    template_->setVisible(false);
    return true;
}

// The observer's lambda captures this, so it must go before the box does; a notification after
// that would reach freed memory.
UnLockFloorBoxView::~UnLockFloorBoxView() {
    NotificationManager::getInstance()->removeObserver(this);
}

void UnLockFloorBoxView::showBox(BuildingExpandConfigure* expansion) {
    expansion_ = expansion;
    BoxInit();
    scaleOut();
}

void UnLockFloorBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

// Throws the shown list away and builds a new one instead of editing cards, so no colour, listener
// or visibility from an earlier state can linger. It needs template_ from a successful init.
void UnLockFloorBoxView::BoxInit() {
    if (list_ != nullptr) {
        // A rebuild may come from a click inside the old list: it is freed at the end of the frame.
        engine::keepToFrameEnd(list_);
        list_->removeFromParent();
        list_ = nullptr;
    }
    // The clone comes from a hidden template, so it is shown explicitly, and its own name tells it
    // apart from the template "lst" in the same panel.
    list_ = template_->clone();
    list_->setName("lstShown");
    list_->setVisible(true);
    panel_->addChild(list_);

    if (auto* extend = dynamic_cast<Widget*>(child(panel_, "btnExtend"))) {
        // expansion_ is read when the click comes, not when the listener is set, so the button
        // acts on the expansion passed to the latest showBox.
        extend->addClickEventListener([this](engine::Ref*) {
            if (Controllers::building != nullptr) {
                Controllers::building->expandFloor(this, expansion_);
            }
        });
    }
    if (expansion_ == nullptr) {
        return;
    }
    setText(child(panel_, "BitmapFontLabel"), std::to_string(expansion_->expandCount));

    const engine::Size size = list_->getContentSize();
    const auto m = static_cast<float>(expansion_->expandStuff.size());
    auto* item = dynamic_cast<Widget*>(child(list_, "item"));
    item->setVisible(false);
    float k = 0;
    for (const auto& [id, need] : expansion_->expandStuff) {
        Widget* card = item->clone();
        card->setName("item" + std::to_string(id));
        card->setVisible(true);
        if (auto* ico = dynamic_cast<engine::ui::ImageView*>(child(card, "ico"))) {
            ico->loadTexture("stuff/stuff_" + std::to_string(id) + ".png");
        }
        card->setScaleY(kCardScaleY);
        card->setAnchorPoint({0.5f, 0.5f});

        // Without a user the player counts as holding nothing, so every material with a positive
        // need shows as short.
        const int held = Models::user != nullptr ? Models::user->getStuffCount(id) : 0;
        engine::Node* count = child(card, "lbCount");
        setText(count, std::to_string(held));
        // Holding exactly the need is enough: 10 of 10 is met, 9 of 10 is short.
        const bool short_ = held < need;
        show(child(card, "btnAdd"), short_);
        show(child(card, "lbCount_2"), short_);
        show(child(card, "Image"), short_);
        // Not by colour alone: a short card also wears the "!" mark and says so.
        show(child(card, "markShort"), short_);
        show(child(card, "lbShort"), short_);
        if (short_) {
            if (count != nullptr) {
                count->setColor(kShortage);
            }
            if (auto* add = dynamic_cast<Widget*>(child(card, "btnAdd"))) {
                // A structured binding cannot be captured by a lambda before C++20, and the click
                // comes long after the loop, so the id is copied into a plain variable.
                const unsigned materialId = id;
                add->addClickEventListener([this, materialId](engine::Ref*) {
                    if (Controllers::building != nullptr) {
                        Controllers::building->expandSingleFloor(this, materialId);
                    }
                });
            }
            // Prices the missing part alone: with 7 held of 10 needed, the figure is the price of
            // 3.
            setText(child(card, "lbCount_2"), std::to_string(materialcard::price(id, need - held)));
        }
        setText(child(card, "lbCount_1"), std::to_string(need));
        // Divides the width into 2m + 1 equal strips, gaps and cards in turn, and centres each
        // card in its strip. With two materials and a width of 500 a strip is 100, so the cards
        // stand at x 150 and 350.
        card->setPosition({size.width / (2 * m + 1) * (2 * k + 1.5f), size.height * 0.5f});
        list_->addChild(card);
        k += 1;
    }
}
