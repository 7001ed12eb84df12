/*
 * Draws the player's goods as a scrolling grid with a gauge of how full the bag is. init checks
 * the layout and subscribes storeHouseInit to changes of the goods and of the bag; showBox runs
 * the same method for the first drawing. Each run reads the current user afresh, rebuilds the
 * cards from the layout's item and puts the scroll position back. The destructor must end the
 * subscriptions, because their callbacks hold a raw pointer to the box.
 */
#include "views/boxes/StoreHouseBoxView.h"

#include <algorithm>
#include <string>

#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/Texts.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Widget.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/ViewEffects.h"
#include "views/boxes/UpgradeHouseBoxView.h"
#include "views/common/OpenBox.h"
#include "views/common/Widgets.h"

namespace {

using widgets::child;
using widgets::setText;
using widgets::show;

constexpr AudioEffects kEffectClick = AudioEffects::Click;
constexpr int kColumns = 4;
constexpr float kRowHeight = 83;
constexpr float kCardGap = 45;
constexpr float kCardInset = 10;
constexpr float kFirstRowDrop = 50;

}  // namespace

bool StoreHouseBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("storeHouse.csb");
    grid_ = dynamic_cast<engine::ui::ScrollView*>(child(panel_, "scrollView"));
    if (panel_ == nullptr || grid_ == nullptr || child(panel_, "item") == nullptr ||
        child(panel_, "sliderStore") == nullptr) {
        engine::log("StoreHouseBoxView: storeHouse.csb lacks its widgets");
        return false;
    }
    addChild(panel_);
    setText(child(child(panel_, "bg"), "title"), Configures::getInfo(InfoKeys::BagTitle));
    show(child(panel_, "Sprite_2"), false);
    auto* hub = NotificationManager::getInstance();
    for (UserStatus status : {UserStatus::GoodsChanged, UserStatus::BagUpgraded}) {
        hub->addObserver<UserStatus>(
            status, [this](UserStatus const&, void*, void*) { storeHouseInit(); }, this, nullptr,
            PriorityLevel3);
    }
    return true;
}

StoreHouseBoxView::~StoreHouseBoxView() {
    NotificationManager::getInstance()->removeObserver(this);
}

void StoreHouseBoxView::showBox() {
    storeHouseInit();
    scaleOut();
}

void StoreHouseBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

void StoreHouseBoxView::closePopup(engine::Ref*) {
    playViewEffect(kEffectClick);
    removeFromParent();
}

// Sets the goods held against the storage: 30 of 50 gives 60 percent and the text "30/50". A
// missing user or bag leaves the storage at 0, and the test on it avoids a division by zero and
// gives an empty bar.
void StoreHouseBoxView::fillGauge(engine::Node* slider) {
    UserInfo* user = Models::user;
    const unsigned held = user != nullptr ? user->getGoodsCount() : 0;
    const int storage = user != nullptr && user->getBag() != nullptr ? user->getBag()->storage : 0;
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(slider)) {
        bar->setPercent(
            storage > 0 ? static_cast<float>(held) * 100.0f / static_cast<float>(storage) : 0.0f);
    }
    setText(child(slider, "lb"), std::to_string(held) + "/" + std::to_string(storage));
}

void StoreHouseBoxView::storeHouseInit() {
    engine::Node* slider = child(panel_, "sliderStore");
    if (auto* add = dynamic_cast<engine::ui::Widget*>(child(slider, "btnAdd"))) {
        add->addClickEventListener([this](engine::Ref*) {
            closeAfter(std::nullopt, [](void*) { widgets::openNormalBox<UpgradeHouseBoxView>(); });
        });
    }
    fillGauge(slider);
    show(child(panel_, "upgrade"), false);

    grid_->setClippingEnabled(true);
    engine::ui::Layout* inner = grid_->getInnerContainer();
    // Children in the container mean that the grid was drawn before. The scroll position is read
    // now, before the cards go and the container is resized, so that it can be restored below.
    const bool redraw = !inner->getChildren().empty();
    const float remembered = inner->getPositionY();
    if (redraw) {
        grid_->removeAllChildren();
    }
    UserInfo* user = Models::user;
    const int kinds = user != nullptr ? user->getGoodsTypeCount() : 0;
    const engine::Size view = grid_->getContentSize();
    // Adding kColumns - 1 makes the integer division round up: 9 kinds give (9 + 3) / 4 = 3 rows,
    // which is 249 high. A short grid still gets the full height of the view.
    const float rows = static_cast<float>((kinds + kColumns - 1) / kColumns);
    const float height = std::max(kRowHeight * rows, view.height);
    grid_->setInnerContainerSize({inner->getContentSize().width, height});
    // At this position the container's top edge meets the view's; a view 200 high and a container
    // of 249 give -49. The first drawing starts there. A redraw keeps the old position unless it
    // lies lower, which would leave a gap above the cards once the grid has shrunk: -120 becomes
    // -49.
    const float top = view.height - height;
    grid_->setInnerContainerPosition(
        {inner->getPositionX(), redraw ? std::max(remembered, top) : top});
    if (user == nullptr) {
        return;
    }

    auto* item = dynamic_cast<engine::ui::ImageView*>(child(panel_, "item"));
    engine::Node* count = child(item, "lb");
    const float columnWidth = inner->getContentSize().width / kColumns;
    const float rowStep = (count != nullptr ? count->getContentSize().height : 0) + kCardGap;
    int shown = 0;
    for (const auto& [id, held] : user->getGoods()) {
        // Goods with nothing held take no cell, since shown moves on only with a drawn card.
        if (held <= 0) {
            continue;
        }
        auto goods = Configures::goods->find(id);
        // The layout's one item is refilled for each goods and then cloned, so picture and texts
        // must be set before the clone to reach the card.
        item->loadTexture("material/material_" + std::to_string(id) + ".png");
        setText(count, std::string("x").append(std::to_string(held)));
        setText(child(item, "lbName"),
                goods != Configures::goods->end() ? texts::tr(goods->second.name) : "");
        engine::ui::Widget* card = item->clone();
        card->setName("goods" + std::to_string(id));
        card->setVisible(true);
        card->setScale(1);
        // Cells run left to right, then down: the sixth card has shown at 5, so column 5 % 4 = 1
        // and row 5 / 4 = 1. y grows upwards, so rows are subtracted from the height.
        card->setPosition(
            {static_cast<float>(shown % kColumns) * columnWidth + grid_->getPositionX() +
                 kCardInset,
             height - static_cast<float>(shown / kColumns) * rowStep - kFirstRowDrop});
        grid_->addChild(card);
        ++shown;
    }
    // An empty bag says what will fill it rather than showing a blank panel.
    show(child(panel_, "lbEmpty"), shown == 0);
}
