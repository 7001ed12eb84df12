/*
 * Keeps the bar's figures, gauges, marks and gift button in step with the account. init fills the
 * widgets from Models::user and registers observers, which call the update methods on later
 * changes. Those methods read the new totals from the model and use the passed delta to work out
 * where a rolling number starts and what the floating text says. tellChange floats that text at
 * once or, with a box open, adds it to held_, which update empties once no box is left. init has
 * to run before the update methods, as it sets root_ and the marks.
 */
#include "views/hud/DropCoinView.h"
#include "views/common/OpenBox.h"
#include "views/common/Widgets.h"

#include <cfloat>

#include "configures/Configures.h"
#include "controllers/BaseController.h"
#include "core/NotificationManager.h"
#include "core/Utils.h"
#include "engine/actions/Action.h"
#include "engine/text/Label.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TextBMFont.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/BaseSceneView.h"
#include "views/TipsView.h"
#include "views/boxes/ChargeBoxView.h"
#include "views/boxes/FavourableGiftBoxView.h"
#include "views/boxes/GoodsBoxView.h"
#include "views/boxes/NoviceGiftBoxView.h"
#include "views/boxes/StoreHouseBoxView.h"
#include "views/building/ScreenCommon.h"
#include "views/hud/RollNumber.h"

namespace {

int warehouseAmount() {
    return static_cast<int>(Models::user->getBasicGoods());
}

int warehouseCapacity() {
    // A missing warehouse gives 0, which setBar draws as an empty gauge and not as a full one.
    return Models::user->getWarehouse() != nullptr ? Models::user->getWarehouse()->storage : 0;
}

int bagCount() {
    return static_cast<int>(Models::user->getGoodsCount());
}

int bagCapacity() {
    // A missing bag gives 0. The nearly-full tests ask for a capacity above 0 for this reason, as
    // 0 * 100 >= 0 would otherwise pass.
    return Models::user->getBag() != nullptr ? Models::user->getBag()->storage : 0;
}

// Whether a box is open on the running scene (its dimming lies over the bar).
bool boxOpen() {
    // No running scene counts as no open box, so a change then floats at once.
    const BaseSceneView* scene = BaseSceneView::running();
    return scene != nullptr && ((scene->normalBoxes != nullptr && scene->normalBoxes->size() > 0) ||
                                (scene->topBoxes != nullptr && scene->topBoxes->size() > 0));
}

// A counter counts up only through a real gain; any other change (a spend, the value a load
// brings) shows at once.
void roll(engine::Node* label, float seconds, int from, int to) {
    if (label == nullptr) {
        return;
    }
    // A roll still under way would go on writing its own numbers over the new value.
    label->stopAllActions();
    if (to > from) {
        label->runAction(RollNumber::createRollNumber(seconds, from, to - from));
    } else if (auto* text = dynamic_cast<engine::ui::TextBMFont*>(label)) {
        text->setString(Utils::currencySplit(to));
    }
}

void show(engine::Node* label, int value) {
    // With both ends equal, roll skips the counting and writes the value directly.
    roll(label, 0, value, value);
}

}  // namespace

DropCoinView* DropCoinView::create() {
    auto* view = new DropCoinView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

DropCoinView::~DropCoinView() {
    NotificationManager::getInstance()->removeObserver(this);
}

std::string DropCoinView::deltaText(long long delta) {
    return std::string(delta > 0 ? "+" : "").append(std::to_string(delta));
}

std::string DropCoinView::diamondDeltaText(long long delta) {
    // For whole numbers this gives the same text as deltaText: 5 becomes "+5", 0 becomes "0" and
    // -3 becomes "-3".
    return std::string(delta < 1 ? "" : "+").append(std::to_string(delta));
}

int DropCoinView::countedGifts() {
    const PayConfigure* pay = Configures::pay;
    const bool priced =
        pay != nullptr && pay->noviceGift.has_value() && pay->noviceGift->cost > FLT_EPSILON;
    // A novice gift that is missing or costs nothing counts as one gift, so giftShown first holds
    // at 10 floors: 10 / 5 - 1 = 1. With a priced gift and a gift count of 0 it already holds at 5
    // floors: 5 / 5 - 0 = 1.
    return priced ? Models::user->getGiftCount() : 1;
}

bool DropCoinView::init() {
    // The user model is needed at once for the first figures and again by every observer below
    // that redraws a counter, so the view is not built without it.
    if (!Layer::init() || Models::user == nullptr) {
        return false;
    }
    // This is a plain pointer, so the layout has to stay alive for as long as the view handles
    // notifications.
    root_ = screen::mainLayout();
    auto* hub = NotificationManager::getInstance();
    hub->observe<UserStatus::CoinChanged>([this](UserInfo*, long long delta) { updateCoin(delta); },
                                          this, PriorityLevel3);
    hub->observe<UserStatus::DiamondChanged>(
        [this](UserInfo*, long long delta) { updateDiamond(delta); }, this, PriorityLevel3);
    hub->observe<UserStatus::BasicGoodsChanged>(
        [this](unsigned, long long delta) { updateWarehouse(delta); }, this, PriorityLevel3);
    hub->observe<UserStatus::WarehouseUpgraded>(
        [this](UserInfo*, long long capacity) { updateWarehouse(capacity); }, this, PriorityLevel3);
    hub->observe<UserStatus::GoodsChanged>([this](unsigned, long long) { updateBag(); }, this,
                                           PriorityLevel3);
    hub->observe<UserStatus::BagUpgraded>([this](UserInfo*, long long) { updateBag(); }, this,
                                          PriorityLevel3);
    hub->observe<UserStatus::StuffChanged>(
        [this](unsigned, long long) {
            updateBag();
            // The bag and the warehouse are both redrawn, but a delta of 0 keeps the warehouse
            // from rolling or floating anything.
            updateWarehouse(0);
        },
        this, PriorityLevel3);
    // The gift offer depends on the gift count and the number of floors, so the notifications for
    // a bought gift, an activated floor and a fast-built floor all lead to the same check.
    hub->addObserver<UserStatus>(
        UserStatus::GiftBought, [this](UserStatus const&, void*, void*) { updateGift(); }, this,
        nullptr, PriorityLevel3);
    hub->addObserver<FloorStatus>(
        FloorStatus::Activated, [this](FloorStatus const&, void*, void*) { updateGift(); }, this,
        nullptr, PriorityLevel3);
    hub->addObserver<BuildingStatus>(
        BuildingStatus::FloorFastBuilt,
        [this](BuildingStatus const&, void*, void*) { updateGift(); }, this, nullptr,
        PriorityLevel3);

    // The pills sit at the bottom corners; the bar's other pieces hang from the top edge.
    for (const char* name : {"btnLeft", "btnRight"}) {
        if (auto* button = widgets::findWidget(root_, name)) {
            button->setVisible(true);
            button->addClickEventListener(
                [](engine::Ref*) { widgets::openNormalBox<ChargeBoxView>(); });
        }
    }
    // The first figures are written without a roll or a floating text, since nothing was gained.
    show(widgets::find(root_, "lbCoins"), Models::user->getCoin());
    show(widgets::find(root_, "lbBux"), Models::user->getDiamond());
    show(widgets::find(root_, "lbGoods"), warehouseAmount());

    engine::Node* top = widgets::find(root_, "top");
    if (top != nullptr) {
        top->setPosition(0, screen::visibleHeight());
    }
    auto* goods = widgets::findWidget(top, "goods");
    setBar(goods, warehouseAmount(), warehouseCapacity(), true);
    if (goods != nullptr) {
        goods->addClickEventListener([](engine::Ref*) { widgets::openNormalBox<GoodsBoxView>(); });
    }
    mark1_ = widgets::find(top, "mark1");
    mark2_ = widgets::find(top, "mark2");
    for (engine::Node* mark : {mark1_, mark2_}) {
        if (mark == nullptr) {
            continue;
        }
        // A bob left on the mark would run together with the new one and double the movement.
        mark->stopActionByTag(kMarkBobTag);
        // Decorative loops move at the paced rate (every other frame): they look the same.
        auto* bob = engine::Paced::create(engine::RepeatForever::create(engine::Sequence::create(
            engine::MoveBy::create(0.6f, {0, 10}), engine::MoveBy::create(0.6f, {0, -10}))));
        // The two moves cancel out (+10, then -10), so the mark does not drift however long it
        // loops. The tag is what lets the bob be found and stopped.
        bob->setTag(kMarkBobTag);
        mark->runAction(bob);
    }
    if (mark1_ != nullptr) {
        mark1_->setVisible(Models::user->isWarehouoseAbleToUpgrade());
    }
    if (mark2_ != nullptr) {
        mark2_->setVisible(Models::user->isBagAbleToUpgrade());
    }
    auto* bag = widgets::findWidget(top, "show");
    if (bag != nullptr) {
        bag->setVisible(true);
        bag->addClickEventListener(
            [](engine::Ref*) { widgets::openNormalBox<StoreHouseBoxView>(); });
    }
    setBar(bag, bagCount(), bagCapacity(), false);
    // The starting state is recorded without a tip, so a bag that is already nearly full when the
    // view is built does not warn until it has dropped below the mark and risen again.
    bagNearlyFull_ = bagCapacity() > 0 && bagCount() * 100 >= bagCapacity() * kBagNearlyFullPercent;
    updateGift();
    // Without the frame updates, changes held back behind a box would never float.
    scheduleUpdate();
    return true;
}

// Checks in every frame whether held changes can be released. It waits until no box is open at
// all, so closing one of two boxes releases nothing.
void DropCoinView::update(float) {
    bool waiting = false;
    for (const Held& held : held_) {
        waiting = waiting || held.waiting;
    }
    if (!waiting || boxOpen()) {
        return;
    }
    for (int gauge = 0; gauge < GaugeCount; ++gauge) {
        // The sum is copied and the slot cleared before floating, so each held sum floats once and
        // the slot is ready for the next box.
        const Held held = held_[gauge];
        held_[gauge] = Held{};
        if (held.waiting) {
            floatChange(static_cast<Gauge>(gauge), held.delta);
        }
    }
}

void DropCoinView::tellChange(Gauge gauge, long long delta) {
    if (boxOpen()) {
        // The flag is kept apart from the sum because the sum can return to 0. With a box open,
        // +50 and then -20 leave 30, which later floats as "+30"; +50 and then -50 leave 0 with
        // the flag still set.
        held_[gauge].waiting = true;
        held_[gauge].delta += delta;
        return;
    }
    floatChange(gauge, delta);
}

// Picks the widget, the text and the direction of a gauge. The pills at the bottom send their text
// up by 40, while the warehouse gauge at the top edge sends its text down by 40. Coins and
// warehouse stay silent on 0; diamonds float "0".
void DropCoinView::floatChange(Gauge gauge, long long delta) {
    switch (gauge) {
        case Coins:
            if (delta != 0) {
                floatLabel(widgets::find(root_, "btnLeft"), deltaText(delta), {100, 70}, 40);
            }
            break;
        case Diamonds:
            floatLabel(widgets::find(root_, "btnRight"), diamondDeltaText(delta), {100, 70}, 40);
            break;
        case Warehouse:
            if (delta != 0) {
                floatLabel(widgets::find(widgets::find(root_, "top"), "goods"), deltaText(delta),
                           {100, 10}, -40);
            }
            break;
        case GaugeCount:
            break;
    }
}

void DropCoinView::setBar(engine::Node* gauge, int amount, int capacity, bool warehouse) {
    if (gauge == nullptr) {
        return;
    }
    // A capacity of 0 is never full and gives 0 percent below, which also avoids a division by
    // zero. With 30 of 40 the bar stands at 75 percent in the normal tint; at 40 of 40 it turns to
    // the full one.
    const bool full = capacity > 0 && amount >= capacity;
    if (auto* bar = widgets::childAs<engine::ui::LoadingBar>(gauge, "bar")) {
        bar->setPercent(
            capacity > 0 ? static_cast<float>(amount) * 100.0f / static_cast<float>(capacity) : 0);
        // A full gauge is orange, at start and after any change: white would read as empty.
        bar->setColor(full ? kFullTint : kTint);
    }
    // Only the bag shows its count as "18/20" on the gauge. The warehouse amount is a separate
    // counter, written by roll or by updateWarehouse.
    if (!warehouse) {
        if (auto* text = widgets::childAs<engine::ui::TextBMFont>(gauge, "lbStore")) {
            text->setString(std::to_string(amount) + "/" + std::to_string(capacity));
        }
    }
}

void DropCoinView::floatLabel(engine::Node* parent, const std::string& text, engine::Vec2 at,
                              float rise) {
    if (parent == nullptr) {
        return;
    }
    auto* label = engine::Label::createWithSystemFont(text, "Arial Bold", 30);
    label->setTextColor({255, 244, 170, 255});
    label->setPosition(at);
    // A dark copy just below and right of the light words keeps them readable on the sky and on
    // the light floors as well as on the street.
    auto* shadow = engine::Label::createWithSystemFont(text, "Arial Bold", 30);
    shadow->setTextColor({60, 34, 12, 255});
    // With its corner as anchor, the shadow is placed from the label's own lower left corner, so
    // (2, -2) is exactly the shift between the two. As a child it grows, moves and vanishes with
    // the label.
    shadow->setAnchorPoint({0, 0});
    shadow->setPosition(2, -2);
    label->addChild(shadow, -1);
    parent->addChild(label, 10, kDeltaLabelTag);
    // The steps run one after another: 0.6 seconds of growing and shrinking, 1 second of movement
    // and 0.1 at the end, so the label removes itself after 1.7 seconds. The caller keeps no
    // pointer to it.
    label->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.3f, 2), engine::ScaleTo::create(0.3f, 1),
                                 engine::MoveTo::create(1, {at.x, at.y + rise}),
                                 engine::FadeIn::create(0.1f), engine::RemoveSelf::create()));
}

void DropCoinView::updateCoin(long long delta) {
    screen::playEffect(AudioEffects::Coins);
    const int coins = Models::user->getCoin();
    // The model already holds the new total, so the old one is found by taking the delta off. 150
    // coins after +50 roll from 100 to 150; 150 after -30 would start at 180, so the figure is
    // written at once.
    roll(widgets::find(root_, "lbCoins"), 1, coins - static_cast<int>(delta), coins);
    if (delta != 0) {
        tellChange(Coins, delta);
    }
}

void DropCoinView::updateDiamond(long long delta) {
    const int diamonds = Models::user->getDiamond();
    roll(widgets::find(root_, "lbBux"), 2, diamonds - static_cast<int>(delta), diamonds);
    tellChange(Diamonds, delta);
}

// A delta of 0 asks for a redraw alone: a running roll is stopped and the current amount written,
// with no floating text.
void DropCoinView::updateWarehouse(long long delta) {
    engine::Node* top = widgets::find(root_, "top");
    auto* goods = widgets::find(top, "goods");
    engine::Node* label = widgets::find(goods, "lbGoods");
    const int amount = warehouseAmount();
    if (delta != 0) {
        roll(label, 1, amount - static_cast<int>(delta), amount);
        tellChange(Warehouse, delta);
    } else if (auto* text = dynamic_cast<engine::ui::TextBMFont*>(label)) {
        text->stopAllActions();
        text->setString(Utils::currencySplit(amount));
    }
    // The gauge and the mark are refreshed on both paths, because the capacity can change while
    // the amount stays the same.
    setBar(goods, amount, warehouseCapacity(), true);
    if (mark1_ != nullptr) {
        mark1_->setVisible(Models::user->isWarehouoseAbleToUpgrade());
    }
}

void DropCoinView::updateBag() {
    auto* bag = widgets::find(widgets::find(root_, "top"), "show");
    if (bag != nullptr) {
        bag->setVisible(true);
    }
    setBar(bag, bagCount(), bagCapacity(), false);
    if (mark2_ != nullptr) {
        mark2_->setVisible(Models::user->isBagAbleToUpgrade());
    }
    // Before production stalls on a full bag, once each time the bag fills up to the mark.
    const int count = bagCount();
    const int capacity = bagCapacity();
    const bool nearly = capacity > 0 && count * 100 >= capacity * kBagNearlyFullPercent;
    // Warns on the way up through the mark and not when the bag is already full. With a capacity
    // of 20, going from 17 to 18 (1800 >= 1800) shows the tip, 18 to 19 does not repeat it, and a
    // jump from 17 to 20 shows none.
    if (nearly && !bagNearlyFull_ && count < capacity) {
        if (BaseSceneView* scene = BaseSceneView::running(); scene && scene->getTips()) {
            scene->getTips()->show(formatInfo(
                255, Configures::getInfo(InfoKeys::BagNearlyFull).c_str(), count, capacity));
        }
    }
    // The state is stored after every change, also without a tip, so that falling below the mark
    // arms the warning again.
    bagNearlyFull_ = nearly;
}

void DropCoinView::updateGift() {
    auto* gift = widgets::findWidget(widgets::find(root_, "top"), "btnGift");
    if (gift == nullptr || Models::building == nullptr) {
        return;
    }
    const int floors = static_cast<int>(Models::building->getFloors().size());
    const int gifts = countedGifts();
    // The old pulse is stopped on both paths: a hidden button needs none, and a shown one is about
    // to get a new one from scale 1.
    gift->stopActionByTag(kGiftPulseTag);
    if (giftShown(floors, gifts)) {
        gift->setVisible(true);
        gift->setScale(1);
        auto* pulse = engine::Paced::create(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.5f, 1.1f), engine::ScaleTo::create(0.5f, 0.9f))));
        pulse->setTag(kGiftPulseTag);
        gift->runAction(pulse);
        // The count is captured as it stands now, so the choice of box stays right only if
        // updateGift runs again when the count changes. A free novice gift counts as 1 and so
        // leads to the favourable gift box.
        gift->addClickEventListener([gifts](engine::Ref*) {
            if (gifts == 0) {
                widgets::openNormalBox<NoviceGiftBoxView>();
            } else {
                widgets::openNormalBox<FavourableGiftBoxView>();
            }
        });
    } else {
        gift->setVisible(false);
    }
}
