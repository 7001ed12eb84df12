/*
 * Builds the tower inside a shared scroll layout and keeps it in step with the game models. init
 * takes over the layout, clears what an earlier view left there and stacks the floors; afterwards
 * notifications add or replace floors, load the elevator and start the truck. A floor consists of
 * two scroll children, a view and a picture item, found again by floor number plus a tag base, so
 * those tags must stay unique. update hides floors outside the scrolled window, and the touch
 * handlers turn a finger position into a floor number and pass taps on.
 */
#include "views/building/BuildingView.h"
#include "views/common/OpenBox.h"
#include "views/common/Widgets.h"

#include <algorithm>
#include <cmath>

#include "configures/Configures.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "core/NotificationManager.h"
#include "engine/actions/Action.h"
#include "engine/animation/Armature.h"
#include "engine/animation/ArmatureData.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"
#include "models/BaseFloorInfo.h"
#include "models/BuildingInfo.h"
#include "models/ElevatorInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderInfo.h"
#include "views/BaseSceneView.h"
#include "views/boxes/OrderBoxView.h"
#include "views/building/BaseFloorView.h"
#include "views/building/DeliveryTruck.h"
#include "views/building/ElevatorReward.h"
#include "views/building/FactoryView.h"
#include "views/building/HallView.h"
#include "views/building/ResidentView.h"
#include "views/building/ScreenCommon.h"

namespace {

// Both ranges leave out the base tag itself, because floors are numbered from 1. They also cap
// what clearTower can find: views up to number 999 and items up to number 199.
bool isFloorNode(const engine::Node* node) {
    const int tag = node->getTag();
    return (tag > BuildingView::kFloorTagBase && tag < BuildingView::kFloorTagBase + 1000) ||
           (tag > BuildingView::kFloorItemTagBase && tag < BuildingView::kFloorItemTagBase + 200);
}

}  // namespace

// When init fails the view is deleted at once. Its destructor then leaves the layout alone, since
// init attaches the layout only after its last failure exit.
BuildingView* BuildingView::create() {
    auto* view = new BuildingView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

// Takes every floor, rider, truck and quick-build button an earlier building view left in the
// shared layout out of it, and gives the inner container its layout height again.
static void clearTower(engine::ui::ScrollView* scroll) {
    if (scroll == nullptr) {
        return;
    }
    // Removing a child changes the list being walked, so the floor nodes are gathered first and
    // detached in a second pass.
    std::vector<engine::Node*> stale;
    for (engine::Node* child : scroll->getChildren()) {
        if (isFloorNode(child)) {
            stale.push_back(child);
        }
    }
    for (engine::Node* child : stale) {
        child->removeFromParent();
    }
    if (auto* track = widgets::child(scroll, "track")) {
        track->removeChildByTag(DeliveryTruck::kTag);
    }
    // The elevator belongs to the layout and outlives any one building view. Its running sequence
    // can hold a callback that captures the view, so the actions must stop before that view goes.
    // The cab also returns to its resting height, or the next tower would start with it halfway
    // up.
    if (auto* elevator = widgets::child(scroll, "elevator")) {
        elevator->removeChildByName("poster");
        elevator->stopAllActions();
        elevator->setPosition(elevator->getPositionX(), BuildingView::kElevatorRestY);
    }
    // growInner reads the current height and adds to it, so without this reset a second tower
    // would be stacked on top of the first one's height.
    scroll->setInnerContainerSize({480, 0});
}

BuildingView::~BuildingView() {
    // The observers and the touch listener hold lambdas that capture this view, so both have to be
    // unregistered before it is gone.
    NotificationManager::getInstance()->removeObserver(this);
    if (listener_ != nullptr) {
        engine::Stage::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    }
    // A newer building view may have taken the shared layout over already.
    if (layout_ != nullptr && layout_->getParent() == this) {
        clearTower(scroll_);
    }
}

// The order matters: the checks that can fail come before anything is registered, the old tower is
// cleared before floors are added, and the named layout nodes are looked up before floorInit,
// which clones and moves them.
bool BuildingView::init() {
    if (!Layer::init()) {
        return false;
    }
    layout_ = screen::mainLayout();
    scroll_ = dynamic_cast<engine::ui::ScrollView*>(widgets::find(layout_, "mainScroll"));
    if (scroll_ == nullptr) {
        engine::log("BuildingView: the main layout has no mainScroll");
        return false;
    }
    auto* hub = NotificationManager::getInstance();
    hub->observe<BuildingStatus::FloorDecorated>(
        [this](BuildingInfo*, BaseFloorInfo* floor) { createFloor(floor); }, this, PriorityLevel3,
        Models::building);
    hub->observe<BuildingStatus::FloorFastBuilt>(
        [this](BuildingInfo*, BaseFloorInfo* floor) { createFloor(floor); }, this, PriorityLevel3,
        Models::building);
    // A finished floor keeps its view. The quick-build button is withdrawn and the floor's picture
    // is swapped, whereas the two notifications above go through createFloor.
    hub->observe<FloorStatus::Built>(
        [this](BaseFloorInfo* floor, std::nullptr_t) {
            hideQuickFitment();
            floorBuilt(floor);
        },
        this, PriorityLevel3);
    hub->observe<ElevatorStatus::Started>(
        [this](ElevatorInfo* elevator, std::nullptr_t) { addPersonAndTask(elevator); }, this,
        PriorityLevel3);
    hub->observe<OrderStatus::OrderSent>(
        [this](OrderFactoryInfo*, OrderInfo* order) {
            if (order != nullptr) {
                truckPostion(static_cast<float>(order->getSendLeftTime()));
            }
        },
        this, PriorityLevel3);

    // This must run before the floorInit loop. Floors from an earlier view carry the same tags,
    // and lookups by tag could return them instead of the new ones.
    clearTower(scroll_);
    const float height = screen::visibleHeight();
    scroll_->setContentSize({480, height});
    scroll_->setInnerContainerSize({480, 0});
    scroll_->setSwallowTouches(false);
    scroll_->setTouchEnabled(true);
    scroll_->setDirection(engine::ui::ScrollView::Direction::Vertical);
    scroll_->setInertiaScrollEnabled(true);
    for (const char* name : {"btnRight", "btnLeft"}) {
        if (auto* button = widgets::find(layout_, name)) {
            button->setVisible(false);
        }
    }
    // The sky behind the tower fills a screen of any height (its picture is the design
    // frame's 800 points; a taller phone would show black above it).
    if (engine::Node* sky = widgets::child(layout_, "sky")) {
        const float tall = sky->getContentSize().height;
        if (tall > 0 && height > tall) {
            // With a picture 800 high on a screen 960 high the scale becomes 1.2. Multiplying the
            // anchor by the screen height puts the bottom edge at 0 whatever the anchor is: at 0.5
            // the sky is centred on 480 and spans 0 to 960.
            sky->setScaleY(height / tall);
            sky->setPositionY(height * sky->getAnchorPoint().y);
        }
    }

    // This listener sits beside the scroll view's own touch handling. Neither swallows touches, so
    // one finger can both drag the tower and tap a floor.
    listener_.reset(engine::EventListenerTouchOneByOne::create());
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](engine::Touch* t, engine::Node*) {
        return onScrollTouchBegan(t);
    };
    listener_->onTouchMoved = [this](engine::Touch* t, engine::Node*) { onScrollTouchMoved(t); };
    listener_->onTouchEnded = [this](engine::Touch* t, engine::Node*) { onScrollTouchEnded(t); };
    // A cancelled touch delivers no tap. The flags it leaves behind are set afresh when the next
    // touch begins.
    listener_->onTouchCancelled = [](engine::Touch*, engine::Node*) {};
    engine::Stage::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener_, scroll_);

    roof_ = widgets::child(scroll_, "roof");
    floorRoot_ = widgets::child(scroll_, "root");
    floorItem_ = widgets::childAs<engine::ui::Widget>(scroll_, "floorItem");
    track_ = widgets::childAs<engine::ui::Widget>(scroll_, "track");
    // The floorItem node serves as a template. It stays hidden, and addFloorItem makes its clones
    // visible again.
    if (floorItem_ != nullptr) {
        floorItem_->setVisible(false);
    }
    if (auto* front = widgets::child(scroll_, "floorFront")) {
        front->setVisible(false);
    }
    // The layout may still hang under an earlier building view. It is detached without cleanup
    // because it is used again straight away, and the earlier view's destructor, finding another
    // parent, then leaves the new tower untouched.
    if (layout_->getParent() != nullptr) {
        layout_->removeFromParentAndCleanup(false);
    }
    addChild(layout_, 0);
    if (roof_ != nullptr) {
        roof_->getParent()->reorderChild(roof_, kRoofZ);
        if (auto* add = widgets::findWidget(roof_, "btnNewFloor")) {
            add->addClickEventListener([this](engine::Ref* sender) { clickNewFloor(sender); });
        }
    }
    // floorCount_ and the roof height are overwritten by each floor in turn, so after the loop
    // they reflect the last floor in the model's list.
    if (Models::building != nullptr) {
        for (BaseFloorInfo* floor : Models::building->getFloors()) {
            floorInit(floor);
        }
    }
    // Vertical percent counts from the top, so 100 shows the foot of the tower.
    scroll_->jumpToPercentVertical(100);
    truckState();
    scheduleUpdate();
    return true;
}

// Runs from update on each frame, so the state is compared with roofLocked_ first and the button
// is touched only on a change. The button counts as locked when there is no next expansion or a
// rough floor is still standing. Locking changes its look alone: clicks still reach clickNewFloor.
void BuildingView::roofState() {
    auto* add = roof_ != nullptr ? widgets::findWidget(roof_, "btnNewFloor") : nullptr;
    if (add == nullptr || Models::building == nullptr) {
        return;
    }
    const int locked = Models::building->getNextExpand() == nullptr ||
                       Models::building->getFloorCount(FloorTypeRough, false) > 0;
    if (locked == roofLocked_) {
        return;
    }
    roofLocked_ = locked;
    add->setColor(locked != 0 ? engine::Color3B{150, 150, 150} : engine::Color3B{255, 255, 255});
    engine::Node* lock = widgets::child(add, "lock");
    // The badge is created on first need and found by its name afterwards. As the layout is
    // shared, a later building view finds the same badge instead of adding a second one.
    if (lock == nullptr) {
        auto* badge = engine::ui::ImageView::create("ui/lock.png");
        badge->setName("lock");
        badge->setScale(0.45f);
        badge->setPosition({add->getContentSize().width - 8, add->getContentSize().height - 10});
        add->addChild(badge);
        lock = badge;
    }
    lock->setVisible(locked != 0);
}

// Works out which floor numbers the scrolled window covers and shows just those. The inner
// container moves down as y goes negative, so minus its y is the tower height at the lower edge of
// the screen.
void BuildingView::update(float) {
    roofState();
    const int count = static_cast<int>(floorCount_);
    const float bottom = -scroll_->getInnerContainerPosition().y;
    const float top = bottom + scroll_->getContentSize().height;
    // Floor n spans (n - 1) x 170 + 175 to n x 170 + 175, with the resident figures and the
    // state ring a little outside its band: one floor of margin on each side.
    const int low = std::max(1, static_cast<int>(std::floor((bottom - 175) / kFloorPitch)));
    // Example with a window 800 high and the container at y -1020: the window covers 1020 to 1820.
    // low is floor(845 / 170) = 4 and high is ceil(1645 / 170) + 1 = 11, while floors 5 to 10 are
    // the ones really in the window. Both ends are clamped to floors that exist.
    const int high = std::min(count, static_cast<int>(std::ceil((top - 175) / kFloorPitch)) + 1);
    if (low == shownLow_ && high == shownHigh_ && count == shownCount_) {
        return;
    }
    // With standStill_ off, a floor out of view is hidden but keeps running. The picture item has
    // no schedule of its own here, so it is merely shown or hidden.
    auto show = [this](int n, bool shown) {
        if (BaseFloorView* view = getFloorView(static_cast<unsigned>(n))) {
            // Out of view, a floor also stands still; back in view it catches up first.
            view->setInView(shown || !standStill_);
            view->setVisible(shown);
        }
        if (engine::Node* item = getFloorItem(static_cast<unsigned>(n))) {
            item->setVisible(shown);
        }
    };
    // A new floor or the first frame: every floor; otherwise only those that left the view.
    const bool all = count != shownCount_;
    // When the window moves from 4-11 to 5-12, this loop walks 4 to 11 and hides floor 4 alone;
    // the next loop then shows 5 to 12.
    for (int n = all ? 1 : shownLow_; n <= (all ? count : shownHigh_); ++n) {
        if (n >= 1 && (n < low || n > high)) {
            show(n, false);
        }
    }
    for (int n = low; n <= high; ++n) {
        show(n, true);
    }
    shownLow_ = low;
    shownHigh_ = high;
    shownCount_ = count;
}

void BuildingView::setOutOfViewStandStill(bool standStill) {
    standStill_ = standStill;
    // No floor count equals -1, so the early return in update cannot apply and the new setting
    // reaches floors whose visibility has not changed.
    shownCount_ = -1;  // every floor again at the next update
}

// --- building the tower ----------------------------------------------------------------------

void BuildingView::lookUpElevator(unsigned number) {
    // The pointer is looked up again for each floor, but the cab is raised and shown only when the
    // first floor is placed.
    elevator_ = widgets::childAs<engine::ui::Widget>(scroll_, "elevator");
    if (number == 1 && elevator_ != nullptr) {
        elevator_->getParent()->reorderChild(elevator_, kElevatorZ);
        elevator_->setVisible(true);
    }
}

// Callers skip this for floors 1 and 2, which fit into the layout's own height. A tower of five
// floors therefore grows by 3 x 170 = 510.
void BuildingView::growInner() {
    const engine::Size inner = scroll_->getInnerContainerSize();
    scroll_->setInnerContainerSize({480, inner.height + kFloorPitch});
}

void BuildingView::moveRoof(unsigned number) {
    if (roof_ != nullptr) {
        roof_->setPositionY(static_cast<float>(number) * kFloorPitch + kRoofOffset);
    }
}

// Adds the floor's picture, kept apart from its view so that floorBuilt can change it alone. A
// decorating floor gets a common picture, any other one is chosen by the floor's key.
void BuildingView::addFloorItem(BaseFloorInfo* floor, bool decorating) {
    if (floorItem_ == nullptr) {
        return;
    }
    const unsigned n = floor->getNumber();
    engine::ui::Widget* item = floorItem_->clone();
    item->setVisible(true);
    if (auto* img = widgets::childAs<engine::ui::ImageView>(item, "img")) {
        img->loadTexture(
            decorating ? std::string("floors/decorating_f.png")
                       : screen::pictureName("floors/%d_f.png", static_cast<int>(floor->getKey())));
    }
    // The template's own y serves as the offset within a floor, so floor 3 lands 340 above it.
    // Higher floors get a higher z here, the reverse of the floor views.
    item->setPosition(0, static_cast<float>(n - 1) * kFloorPitch + floorItem_->getPositionY());
    scroll_->addChild(item, static_cast<int>(n), static_cast<int>(n) + kFloorItemTagBase);
}

// Returns null for a type without a case or when the view fails to initialise. placeFloorView
// accepts null, so the floor then has its picture item but no view.
BaseFloorView* BuildingView::makeView(BaseFloorInfo* floor) {
    switch (floor->getType()) {
        case FloorTypeHall:
            return HallView::create(floor);
        case FloorTypeFactory:
            return FactoryView::create(floor);
        case FloorTypeCollectionRoom:
            return StoreRoomView::create(floor);
        case FloorTypeRough:
            return RoughView::create(floor);
        default:
            return nullptr;
    }
}

void BuildingView::placeFloorView(BaseFloorView* view, unsigned number) {
    if (view == nullptr) {
        return;
    }
    view->setPosition(0, static_cast<float>(number - 1) * kFloorPitch);
    // Lower floors are drawn over higher ones, because z falls as the number rises. The tag is
    // what getFloorView and clearTower search by.
    scroll_->addChild(view, kFloorZBase - static_cast<int>(number),
                      static_cast<int>(number) + kFloorTagBase);
}

// Places a floor that already exists when the view is built. It plays no sound and removes
// nothing, since clearTower has just emptied the tower.
void BuildingView::floorInit(BaseFloorInfo* floor) {
    if (floor == nullptr) {
        return;
    }
    const unsigned n = floor->getNumber();
    const unsigned type = floor->getType();
    // The check relies on the floor type values running in order from hall to rough; types outside
    // that range are ignored before any state changes.
    if (type < FloorTypeHall || type > FloorTypeRough) {
        return;
    }
    floorCount_ = n;
    lookUpElevator(n);
    if (n > 2) {
        growInner();
    }
    moveRoof(n);
    BaseFloorView* view = nullptr;
    if (type == FloorTypeRough) {
        view = RoughView::create(floor);
        moveRoof(n);
        addFloorItem(floor, false);
    } else {
        addFloorItem(floor, floor->getLeftTime() >= 1);
        view = makeView(floor);
    }
    placeFloorView(view, n);
}

// Handles floors that appear or change during play. A factory takes the place of the nodes already
// standing at its number, so the tower keeps its height; other types are added on top, so the roof
// rises and the container grows.
void BuildingView::createFloor(BaseFloorInfo* floor) {
    if (floor == nullptr) {
        return;
    }
    const unsigned n = floor->getNumber();
    const unsigned type = floor->getType();
    if (type < FloorTypeHall || type > FloorTypeRough) {
        return;
    }
    floorCount_ = n;
    lookUpElevator(n);
    BaseFloorView* view = nullptr;
    if (type == FloorTypeFactory) {
        // The old item and view have to go first. The new pair gets the same tags, and a lookup
        // could otherwise keep returning the old nodes.
        scroll_->getInnerContainer()->removeChildByTag(static_cast<int>(n) + kFloorItemTagBase);
        scroll_->getInnerContainer()->removeChildByTag(static_cast<int>(n) + kFloorTagBase);
        // The quick-build button is a child of a floor view. If removing that view left it without
        // a parent, the member is cleared so that it no longer refers to a button on screen.
        if (quickBuild_ != nullptr && quickBuild_->getParent() == nullptr) {
            quickBuild_ = nullptr;
        }
        addFloorItem(floor, floor->getLeftTime() >= 1);
        view = FactoryView::create(floor);
    } else {
        view = makeView(floor);
        moveRoof(n);
        if (n > 2) {
            growInner();
        }
        addFloorItem(floor, false);
    }
    placeFloorView(view, n);
    screen::playEffect(AudioEffects::NewFloor);
}

void BuildingView::floorBuilt(BaseFloorInfo* floor) {
    if (floor == nullptr) {
        return;
    }
    if (auto* item = getFloorItem(floor->getNumber())) {
        if (auto* img = widgets::childAs<engine::ui::ImageView>(item, "img")) {
            img->loadTexture(
                screen::pictureName("floors/%d_f.png", static_cast<int>(floor->getKey())));
        }
    }
}

// Gives null when no node carries the tag or the node is not a floor view, so callers check the
// result.
BaseFloorView* BuildingView::getFloorView(unsigned number) const {
    return dynamic_cast<BaseFloorView*>(
        scroll_->getChildByTag(static_cast<int>(number) + kFloorTagBase));
}

engine::Node* BuildingView::getFloorItem(unsigned number) const {
    return scroll_->getChildByTag(static_cast<int>(number) + kFloorItemTagBase);
}

// --- taps ------------------------------------------------------------------------------------

unsigned BuildingView::floorIndexAt(float y) {
    // Counts whole floors above kTapOffset, starting at 1: a point 400 above it gives 400 / 170 +
    // 1 = 3.35, so floor 3.
    const float index = (y - kTapOffset) / kFloorPitch + 1;
    // The negated comparison also catches NaN, and the upper limit keeps the conversion to
    // unsigned within range. 0 stands for no floor, which callers reject with index >= 1.
    if (!(index >= 1) || index > 100000) {
        return 0;
    }
    return static_cast<unsigned>(index);
}

unsigned BuildingView::floorAt(engine::Touch* touch) const {
    if (floorRoot_ == nullptr) {
        return 0;
    }
    // Converting into a node inside the scroll takes the current scroll position into account.
    return floorIndexAt(floorRoot_->convertToNodeSpace(touch->getLocation()).y);
}

// Resets the touch state and offers the touch to the floor under the finger. If the floor handles
// it itself, both clickPending_ and tracking_ go false, so no tap follows at the end. Returning
// true is needed to receive the later move and end events.
bool BuildingView::onScrollTouchBegan(engine::Touch* touch) {
    floorCount_ = Models::building != nullptr
                      ? static_cast<unsigned>(Models::building->getFloors().size())
                      : 0;
    moved_ = false;
    tracking_ = true;
    clickPending_ = false;
    hideQuickFitment();
    touchStart_ = touch->getLocation();
    const unsigned index = floorAt(touch);
    if (index >= 1 && index <= floorCount_) {
        if (BaseFloorView* view = getFloorView(index)) {
            const bool handled = view->onTouchBeganFloor(touch);
            clickPending_ = !handled;
            tracking_ = !handled;
        }
    }
    return true;
}

void BuildingView::onScrollTouchMoved(engine::Touch* touch) {
    moved_ = true;
    if (tracking_) {
        const engine::Vec2 p = touch->getLocation();
        // Judged afresh on each move against the starting point, so a finger that strays beyond
        // the slop and comes back counts as a tap again.
        stillTap_ = p.x >= touchStart_.x - kTapSlop && p.x <= touchStart_.x + kTapSlop &&
                    p.y >= touchStart_.y - kTapSlop && p.y <= touchStart_.y + kTapSlop;
    }
}

// A tap is delivered if the finger never moved or was last seen within the slop, and the floor did
// not claim the touch at the start.
void BuildingView::onScrollTouchEnded(engine::Touch* touch) {
    if (moved_ && !stillTap_) {
        return;
    }
    if (!clickPending_) {
        return;
    }
    engine::log("clickfloor");
    stillTap_ = false;
    // The floor is looked up again at release, so the tap goes to whatever floor is under the
    // finger then, which may differ from the one first touched if the tower scrolled.
    const unsigned index = floorAt(touch);
    if (index >= 1 && index <= floorCount_) {
        if (BaseFloorView* view = getFloorView(index)) {
            view->onTouchEndedFloor(touch);
        }
    }
}

// --- elevator --------------------------------------------------------------------------------

void BuildingView::addPersonAndTask(ElevatorInfo* elevator) {
    screen::playEffect(AudioEffects::ElevatorBell);
    if (elevator == nullptr || elevator_ == nullptr) {
        return;
    }
    // The cab holds one rider at a time, so an earlier one is taken out before the new one is
    // made.
    removeElevatorResident();
    // Kept separately from the figure because showElevatorReward still needs it for the reward
    // display at the end of the ride.
    riderConfigure_ = elevator->getPassenger();
    rider_ = ResidentView::create(riderConfigure_);
    if (rider_ == nullptr) {
        return;
    }
    // clearTower finds the rider by this name when the layout is handed on.
    rider_->setName("poster");
    rider_->setAnchorPoint({0.5f, 0.5f});
    rider_->setPosition(elevator_->getPositionX() + kRiderAt.x, kRiderAt.y);
    // The negative x scale mirrors the figure.
    rider_->setScale(-ResidentView::kScale, ResidentView::kScale);
    elevator_->addChild(rider_, 0);
}

void BuildingView::removeElevatorResident() {
    if (rider_ != nullptr) {
        rider_->removeFromParent();
        // Cleared so that a repeated call, such as the delayed one in showElevatorReward, does
        // nothing.
        rider_ = nullptr;
    }
}

// Sends the cab up and reports its arrival to the controller. The ride time follows from the
// target floor alone, not from where the cab stands: for floor 4 the rise is 680, giving (680 +
// kCabRideExtra) / kCabRideSpeed seconds.
void BuildingView::sendPoster(unsigned floor) {
    screen::playEffect(AudioEffects::ElevatorGo);
    if (elevator_ == nullptr) {
        return;
    }
    const float rise = static_cast<float>(floor) * kFloorPitch;
    const float y = rise + kCabFloorLift;
    const float seconds = (rise + kCabRideExtra) / kCabRideSpeed;
    // The callback captures the cab rather than this view; the cab is the node running the action.
    engine::ui::Widget* cab = elevator_;
    elevator_->runAction(
        engine::Sequence::create(engine::MoveTo::create(seconds, {elevator_->getPositionX(), y}),
                                 engine::CallFunc::create([cab]() {
                                     if (Controllers::building != nullptr) {
                                         Controllers::building->finishElevatorTask(cab);
                                     }
                                 })));
}

// Ends a ride: the reward plays at the target floor, the rider disappears, and the cab returns to
// rest before the controller is told that the task is over.
void BuildingView::showElevatorReward(ElevatorInfo* elevator) {
    if (elevator == nullptr || elevator_ == nullptr) {
        return;
    }
    ElevatorReward::play(getFloorItem(static_cast<unsigned>(elevator->getTargetFloor())),
                         riderConfigure_, elevator->getRewardType(), elevator->getRewardCount());
    // The figure is hidden at once but removed 0.05 seconds later, by the sequence below.
    if (rider_ != nullptr) {
        rider_->setVisible(false);
    }
    engine::ui::Widget* cab = elevator_;
    // The return takes time in proportion to the height above rest. The lower bound of 0 prevents
    // a negative duration if the cab is already below its resting place.
    const float seconds = std::max(0.0f, (cab->getPositionY() - kElevatorRestY) / kElevatorSpeed);
    cab->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.05f),
        engine::CallFunc::create([this]() { removeElevatorResident(); }),
        engine::MoveTo::create(seconds, {cab->getPositionX(), kElevatorRestY}),
        engine::CallFunc::create([cab]() {
            if (Controllers::building != nullptr) {
                Controllers::building->elevatorTaskEnded(cab);
            }
        })));
}

// --- quick build -----------------------------------------------------------------------------

void BuildingView::hideQuickFitment() {
    if (quickBuild_ != nullptr) {
        quickBuild_->removeFromParent();
        quickBuild_ = nullptr;
    }
}

// Shows one button at a time. The previous one is removed even if the new one cannot be made, so a
// missing floor view or template leaves none on screen.
void BuildingView::showQuickFitment(BaseFloorInfo* floor, int diamonds) {
    hideQuickFitment();
    auto* templ = widgets::findWidget(layout_, "btnFast");
    BaseFloorView* view = floor != nullptr ? getFloorView(floor->getNumber()) : nullptr;
    if (templ == nullptr || view == nullptr) {
        return;
    }
    engine::ui::Widget* button = templ->clone();
    button->setVisible(true);
    if (auto* text = widgets::childAs<engine::ui::TextBMFont>(button, "text")) {
        text->setString(std::to_string(diamonds));
    }
    // Its bottom on a whole point, so that all of its height is a touch target. The floor view
    // is a layer as tall as the screen: the place is counted in the design frame's 800 points,
    // so that on a taller phone the button stays on its floor (and under the tutorial's tap).
    const float below = button->getAnchorPoint().y * button->getContentSize().height;
    // The bottom edge is rounded and the anchor offset added back. If the rise were 100 and the
    // button 63 high with its anchor at 0.5, below would be 31.5, the edge would go from 68.5 to
    // 69 and y would become 100.5.
    button->setPosition(view->getContentSize().width * 0.5f,
                        std::round(kQuickBuildRise - below) + below);
    button->addClickEventListener([this, floor](engine::Ref* sender) {
        screen::playEffect(AudioEffects::Click);
        auto* self = static_cast<engine::ui::Widget*>(sender);
        // The member is released before fastBuild runs. The notifications that follow may call
        // hideQuickFitment, which would otherwise remove the button while it is still handling its
        // click. A button that is no longer the current one leaves the member alone.
        if (self == quickBuild_) {
            quickBuild_ = nullptr;
        }
        // The button goes on the next frame: it is still delivering this touch.
        self->setVisible(false);
        self->runAction(engine::RemoveSelf::create());
        if (Controllers::building != nullptr) {
            Controllers::building->fastBuild(floor);
        }
    });
    view->addChild(button, kQuickBuildZ);
    quickBuild_ = button;
    revealBelowTopBar(button);
}

// Scrolls just far enough to bring the node's top edge below the top bar. minY is the container's
// lowest position, where the top of the tower is in view.
void BuildingView::revealBelowTopBar(engine::Node* node) {
    const float top = node->convertToWorldSpace({0, node->getContentSize().height}).y;
    const float limit = screen::visibleHeight() - kTopBarDepth - kTopBarMargin;
    const float minY = scroll_->getContentSize().height - scroll_->getInnerContainerSize().height;
    // Nothing is done if the node is already clear of the bar or the tower does not exceed the
    // window. The second case also keeps minY from being zero in the division below.
    if (top <= limit || minY >= 0) {
        return;
    }
    // Lowering the container brings the higher floors down into the view.
    const float y = std::max(minY, scroll_->getInnerContainerPosition().y - (top - limit));
    // Turns a position into a percent, 0 at minY and 100 at y 0. With minY -1000, the container at
    // -300 and the node 60 too high, y becomes -360 and the percent 64.
    scroll_->scrollToPercentVertical((1 - y / minY) * 100, kRevealSeconds, true);
}

// Spreads the scroll range evenly over the factory floors instead of using real positions. With 10
// factories, floor 1 gives 100 (the bottom), floor 4 gives 70 and floor 10 gives 10.
void BuildingView::jumpFloor(unsigned floor) {
    if (Models::building == nullptr) {
        return;
    }
    const int c = Models::building->getFloorCount(FloorTypeFactory, true);
    // The count is the divisor below, so a tower without factories is left where it is.
    if (c <= 0) {
        return;
    }
    const float percent =
        static_cast<float>(c - static_cast<int>(floor) + 1) * 100.0f / static_cast<float>(c);
    scroll_->jumpToPercentVertical(percent);
}

void BuildingView::clickNewFloor(engine::Ref*) {
    screen::playEffect(AudioEffects::Click);
    if (Controllers::building != nullptr) {
        Controllers::building->clickExpandFloor();
    }
}

// --- truck -----------------------------------------------------------------------------------

void BuildingView::truckState() {
    if (truck_.armature() != nullptr || track_ == nullptr) {
        return;
    }
    track_->getParent()->reorderChild(track_, kTrackZ);
    track_->setVisible(true);
    const bool built = truck_.build(track_, [] {
        if (auto* box = widgets::makeBox<OrderBoxView, BaseNormalBoxView>()) {
            box->showTruckBox(Models::order);
        }
    });
    if (!built) {
        return;
    }
    // Restores a delivery already under way when the view is built. There is one truck, so the
    // first order with time left decides its place and the search stops.
    if (Models::order != nullptr && Models::order->hasSendingOrder()) {
        for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
            OrderInfo* order = Models::order->getOrder(static_cast<unsigned>(i));
            if (order != nullptr && order->getSendLeftTime() != 0) {
                truckPostion(static_cast<float>(order->getSendLeftTime()));
                break;
            }
        }
    }
}

// Puts the truck on its way with the given seconds left of the full trip. It needs a built truck,
// and it moves the scroll to the foot of the tower each time, also when an order is sent during
// play.
void BuildingView::truckPostion(float leftSeconds) {
    if (truck_.armature() == nullptr) {
        return;
    }
    scroll_->jumpToPercentVertical(100);
    const float trip = Configures::system != nullptr
                           ? static_cast<float>(Configures::system->sendingOrderMaxTime)
                           : 0;
    truck_.drive(leftSeconds, trip);
}
