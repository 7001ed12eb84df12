#pragma once

#include "core/NotificationStatus.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Node.h"
#include "views/building/DeliveryTruck.h"

namespace engine {
class Armature;
class EventListenerTouchOneByOne;
class Touch;
namespace ui {
class ScrollView;
class Widget;
}  // namespace ui
}  // namespace engine

class BaseFloorInfo;
class BaseFloorView;
class ElevatorInfo;
class ResidentConfigure;
class ResidentView;

// The scrolling tower: one floor view per floor in the main layout's scroll view, the roof, the
// elevator with its rider, the delivery truck, the quick-build button, and the routing of taps
// to the floor under them (the scroll keeps scrolling: its listener never swallows).
class BuildingView : public engine::Layer {
  public:
    static constexpr float kFloorPitch = 170;
    static constexpr float kRoofOffset = 305;
    static constexpr float kTapOffset = 430;
    static constexpr float kTapSlop = 3;
    static constexpr int kFloorTagBase = 1024;
    static constexpr int kFloorItemTagBase = 6000;
    static constexpr int kFloorZBase = 200;
    static constexpr int kRoofZ = 100;
    static constexpr int kElevatorZ = 100;
    static constexpr int kTrackZ = 200;
    static constexpr int kQuickBuildZ = 6;
    // The top bar's gauges reach this far down from the top of the screen; a quick-build button
    // that would lie under them scrolls the tower down until it is clear by kTopBarMargin.
    static constexpr float kTopBarDepth = 54;
    static constexpr float kTopBarMargin = 6;
    static constexpr float kRevealSeconds = 0.25f;
    // The elevator cab: where it rests, how fast it comes back down, and its ride up to floor
    // n: it stops at n × kFloorPitch + kCabFloorLift, taking (n × kFloorPitch + kCabRideExtra)
    // / kCabRideSpeed seconds.
    static constexpr float kElevatorRestY = 255.333f;
    // The quick-build button's place above its floor view's origin.
    static constexpr float kQuickBuildRise = 800.0f / 3 - 20;
    static constexpr float kElevatorSpeed = 400;
    static constexpr float kCabFloorLift = 100;
    static constexpr float kCabRideExtra = 110;
    static constexpr float kCabRideSpeed = 800;
    // The waiting passenger in the cab (x from the cab's own x).
    static constexpr engine::Vec2 kRiderAt{-10, 80};

    static BuildingView* create();
    ~BuildingView() override;
    bool init() override;

    // A floor view for a floor decorated or built at once / for a floor of the loaded tower.
    void createFloor(BaseFloorInfo* floor);
    void floorInit(BaseFloorInfo* floor);
    void floorBuilt(BaseFloorInfo* floor);
    void sendPoster(unsigned floor);
    void showElevatorReward(ElevatorInfo* elevator);
    void removeElevatorResident();
    void showQuickFitment(BaseFloorInfo* floor, int diamonds);
    void hideQuickFitment();
    void jumpFloor(unsigned floor);
    void truckState();
    void truckPostion(float leftSeconds);
    void clickNewFloor(engine::Ref* sender);
    // Hides the floors that lie out of the scroll's view, so that drawing costs what is shown,
    // and lets them stand still (BaseFloorView::setInView), so that a frame's animations cost
    // what is shown too; floors coming back into view catch up first.
    void update(float dt) override;
    // Whether floors out of view stand still (true by default). Off, every floor runs all the
    // time: what tests compare the standing still with.
    void setOutOfViewStandStill(bool standStill);

    // The floor a point of the floor root's space lies on (0: none); y is truncated.
    static unsigned floorIndexAt(float y);

    engine::ui::ScrollView* getMainScroll() const { return scroll_; }
    engine::Node* getFloorRoot() const { return floorRoot_; }
    BaseFloorView* getFloorView(unsigned number) const;
    engine::Node* getFloorItem(unsigned number) const;
    engine::Node* getRoof() const { return roof_; }
    // Greys the roof's expand button and hangs a padlock on it while the tower cannot grow (a
    // rough floor waits, or the last expansion is done); a tap still says why.
    void roofState();
    engine::ui::Widget* getElevator() const { return elevator_; }
    ResidentView* getElevatorResident() const { return rider_; }
    engine::ui::Widget* getQuickBuildButton() const { return quickBuild_; }
    engine::Armature* getTruck() const { return truck_.armature(); }
    engine::ui::Widget* getTruckButton() const { return truck_.button(); }
    engine::Vec2 getTruckBase() const { return truck_.base(); }
    unsigned getFloorCount() const { return floorCount_; }
    bool isClickPending() const { return clickPending_; }

    // The scroll listener's handlers (public for tests that drive them directly).
    bool onScrollTouchBegan(engine::Touch* touch);
    void onScrollTouchMoved(engine::Touch* touch);
    void onScrollTouchEnded(engine::Touch* touch);

  protected:
    BuildingView() = default;

  private:
    void lookUpElevator(unsigned number);
    void growInner();
    void revealBelowTopBar(engine::Node* node);
    void moveRoof(unsigned number);
    void addFloorItem(BaseFloorInfo* floor, bool decorating);
    void placeFloorView(BaseFloorView* view, unsigned number);
    BaseFloorView* makeView(BaseFloorInfo* floor);
    void addPersonAndTask(ElevatorInfo* elevator);
    unsigned floorAt(engine::Touch* touch) const;

    engine::Node* layout_ = nullptr;
    engine::ui::ScrollView* scroll_ = nullptr;
    engine::Node* floorRoot_ = nullptr;
    engine::Vec2 touchStart_;
    bool stillTap_ = false;
    bool moved_ = false;
    bool clickPending_ = false;
    bool tracking_ = false;
    unsigned floorCount_ = 0;
    int roofLocked_ = -1;  // whether the expand button shows its lock; -1 before the first look
    engine::ui::Widget* elevator_ = nullptr;
    ResidentConfigure* riderConfigure_ = nullptr;
    ResidentView* rider_ = nullptr;
    engine::ui::Widget* quickBuild_ = nullptr;
    DeliveryTruck truck_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;

    engine::Node* roof_ = nullptr;
    engine::ui::Widget* floorItem_ = nullptr;
    engine::ui::Widget* track_ = nullptr;
    int shownLow_ = 0;  // floors shown by the last update, lowest and highest
    int shownHigh_ = -1;
    int shownCount_ = -1;
    bool standStill_ = true;
};
