/*
 * Fills a table view with one card per factory kind and passes the record behind a tapped card to
 * the building controller. init loads the layout and keeps its hidden card as a template, so it
 * has to succeed before showBox, which stores the rough floor, copies the choices and creates the
 * table. The table then calls back for the cell count, size and contents, all drawn from that
 * copy. Each cell carries its record as user data, which is how a touch finds its kind again.
 */
#include "views/boxes/FloorSelectBoxView.h"

#include <string>

#include "configures/Configures.h"
#include "controllers/BaseController.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "core/Texts.h"
#include "core/Utils.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/RoughInfo.h"
#include "views/building/ScreenCommon.h"
#include "views/common/Widgets.h"

namespace {

using widgets::childAt;
using widgets::setText;
using widgets::show;

constexpr float kFloorPictureScale = 1.5f;
constexpr float kProductScale = 1.3f;
constexpr int kProductSlots = 4;
constexpr int kTextLimit = 255;
// Given as x, y, width and height: the part cut out of the floor picture runs from x 50 to 360 and
// from y 20 to 150.
const engine::Rect kFloorPictureRect{50, 20, 310, 130};

using engine::ui::Widget;

}  // namespace

// Fails when the layout lacks the list or the template card, because showBox and tableCellAtIndex
// use both without checking. The panel joins the box only after that check.
bool FloorSelectBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("decorateList.csb");
    list_ = dynamic_cast<Widget*>(childAt(panel_, "lst"));
    template_ = dynamic_cast<Widget*>(childAt(panel_, "shopItem"));
    if (panel_ == nullptr || list_ == nullptr || template_ == nullptr) {
        engine::log("FloorSelectBoxView: decorateList.csb lacks its widgets");
        return false;
    }
    addChild(panel_);
    template_->setVisible(false);
    setText(childAt(panel_, "bg/title"), Configures::getInfo(InfoKeys::FloorSelectTitle));
    return true;
}

void FloorSelectBoxView::showBox(RoughInfo* rough) {
    rough_ = rough;
    list_->setSwallowTouches(false);
    if (auto* layout = dynamic_cast<engine::ui::Layout*>(list_)) {
        // Only the kind of clipping is chosen here; onOpenAnimationFinished switches it on once
        // the opening has ended.
        layout->setClippingType(engine::ui::Layout::ClippingType::Scissor);
    }
    list_->setVisible(true);
    // Must be set before reloadData below, which asks this object for its cells. Without a
    // building model the list is empty and the table has no cells.
    choices_ = Models::building != nullptr ? Models::building->getFactoryChoices()
                                           : std::vector<FactoryChoice>{};

    table_ = engine::ui::TableView::create(this, list_->getContentSize());
    table_->setDelegate(this);
    table_->setDirection(engine::ui::ScrollView::Direction::Vertical);
    table_->setVerticalFillOrder(engine::ui::TableView::VerticalFillOrder::TopDown);
    table_->reloadData();
    // The list stands in the layout with its corner at its position; the table takes its place.
    const engine::Vec2 corner = list_->convertToWorldSpace({0, 0});
    // list_ lies inside the panel while the table is a child of the box, so the corner goes
    // through world space to get from one coordinate system to the other.
    table_->setPosition(convertToNodeSpace(corner));
    addChild(table_, 1);
    scaleOut();
}

void FloorSelectBoxView::onOpenAnimationFinished() {
    if (auto* layout = dynamic_cast<engine::ui::Layout*>(list_)) {
        layout->setClippingEnabled(true);
    }
    addButtonClose();
}

void FloorSelectBoxView::closePopUp(engine::Ref* sender) {
    (void)sender;
    removeFromParent();
}

engine::Size FloorSelectBoxView::cellSizeForTable(engine::ui::TableView* table) {
    (void)table;
    return {kCellWidth, kCellHeight};
}

std::size_t FloorSelectBoxView::numberOfCellsInTableView(engine::ui::TableView* table) {
    (void)table;
    return choices_.size();
}

// Reuses a cell that scrolled out of view when the table has one. Its old card is removed first,
// or the new card would be stacked on top of it.
engine::ui::TableViewCell* FloorSelectBoxView::tableCellAtIndex(engine::ui::TableView* table,
                                                                std::size_t idx) {
    engine::ui::TableViewCell* cell = table->dequeueCell();
    if (cell != nullptr) {
        cell->removeAllChildren();
    } else {
        cell = engine::ui::TableViewCell::create();
    }
    if (idx >= choices_.size()) {
        return cell;
    }
    const FactoryChoice& choice = choices_[idx];
    // May be null for a choice without a record; fillCard then leaves the card as the template has
    // it, and tableCellTouched ignores the tap.
    cell->setUserData(choice.configure);
    Widget* card = template_->clone();
    card->setName("card");
    card->setVisible(true);
    fillCard(card, choice);
    card->setAnchorPoint({0, 0});
    card->setPosition({15, 0});
    cell->addChild(card);
    return cell;
}

void FloorSelectBoxView::fillCard(engine::Node* card, const FactoryChoice& choice) const {
    FloorConfigure* record = choice.configure;
    if (record == nullptr) {
        return;
    }
    setText(childAt(card, "lbTime"),
            Utils::timeSplit(record->buildTime, Configures::getInfo(InfoKeys::TimeUnits)));
    // The price of the kind's next floor.
    const int built =
        Models::building != nullptr ? Models::building->getFloorCount(record, false) : 0;
    // The number of floors already built is the index of the next price, and beyond the table the
    // last price stays in force. With costs 100, 200, 300, one built floor gives 200 and five give
    // 300; an empty table gives 0.
    const auto next = static_cast<std::size_t>(built < 0 ? 0 : built);
    const int price = next < record->cost.size() ? record->cost[next]
                                                 : (record->cost.empty() ? 0 : record->cost.back());
    setText(childAt(card, "lbRes"), std::to_string(price));
    setText(childAt(card, "lbName"), texts::tr(record->name));
    if (auto* img = dynamic_cast<engine::ui::ImageView*>(childAt(card, "pic/img"))) {
        img->loadTexture(screen::pictureName("floors/%d_f.png", static_cast<int>(record->id)));
        img->setTextureRect(kFloorPictureRect);
        img->setScale(kFloorPictureScale);
    }

    engine::Node* lock = childAt(card, "lock");
    show(lock, choice.requirement != 0);
    // The number needed is looked up by the same floor count: with buildUnlock 0, 2, 4 and one
    // floor built, the lock names 2. Past the end the last entry counts, and an empty table gives
    // 0.
    if (choice.requirement != 0 && Models::building != nullptr) {
        const int n = Models::building->getFloorCount(record, false);
        const unsigned needed =
            n >= 0 && static_cast<std::size_t>(n) < record->buildUnlock.size()
                ? record->buildUnlock[static_cast<std::size_t>(n)]
                : (record->buildUnlock.empty() ? 0 : record->buildUnlock.back());
        setText(childAt(lock, "Text_1"),
                formatInfo(kTextLimit, Configures::getInfo(InfoKeys::UnlockNeedsFactories).c_str(),
                           static_cast<int>(needed)));
    }

    // The layout numbers its slots from 1 and the record's products start at 0. A record with two
    // products fills product1 and product2 and hides the other two; products after the fourth are
    // not drawn.
    for (int slot = 1; slot <= kProductSlots; ++slot) {
        engine::Node* product = childAt(card, "product" + std::to_string(slot));
        const auto k = static_cast<std::size_t>(slot - 1);
        const bool used = k < record->order.size() && record->order[k] != nullptr;
        show(product, used);
        if (!used) {
            continue;
        }
        if (auto* img = dynamic_cast<engine::ui::ImageView*>(childAt(product, "img"))) {
            img->loadTexture("material/material_" + std::to_string(record->order[k]->id) + ".png");
            img->setScale(kProductScale);
        }
    }
}

void FloorSelectBoxView::tableCellTouched(engine::ui::TableView* table,
                                          engine::ui::TableViewCell* cell) {
    (void)table;
    auto* record = static_cast<FloorConfigure*>(cell->getUserData());
    if (record == nullptr) {
        return;
    }
    // The decoration starts at the next turn of the main loop, outside the table's touch
    // handling; the box is kept alive until then even if it closes meanwhile.
    RoughInfo* rough = rough_;
    // The captured RefPtr holds only the box. The rough floor and the record travel as plain
    // pointers, so both must still exist when the call runs.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this, kept = engine::RefPtr<FloorSelectBoxView>(this), rough, record] {
            // A box without a parent was closed in the meantime, and the choice is then dropped.
            if (Controllers::building != nullptr && getParent() != nullptr) {
                Controllers::building->startDecorateFloor(this, rough, record);
            }
        });
}
