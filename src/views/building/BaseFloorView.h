#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/NotificationStatus.h"
#include "engine/scene/Node.h"

namespace engine {
class Touch;
namespace ui {
class Widget;
}
}  // namespace engine

class BaseFloorInfo;
class ResidentConfigure;

// One floor of the tower, placed by the building view at (0, (n - 1) x 170) in the scroll's
// inner container: its front panel (number, name, awning, opening ribbon, countdown, progress
// bar), the round state icon and the residents walking about. Taps reach it through the
// building view.
class BaseFloorView : public engine::Layer {
  public:
    static constexpr int kFrontPanelTagBase = 3062;
    static constexpr int kResidentTagBase = 6200;
    static constexpr int kMaxShownResidents = 5;
    static constexpr float kResidentY = 250;
    // The state ring sits right of a decorating floor's quick-build button (x 144-336), clear
    // of it.
    static constexpr float kStateIconX = 380;
    static constexpr float kStateIconY = 260;
    static constexpr int kStateIconZ = 6;

    ~BaseFloorView() override;
    // Registers the notifications and builds the front panel from the layout's template.
    bool init() override;

    // The building view's tap routing. True from began: the view handled the touch itself.
    virtual bool onTouchBeganFloor(engine::Touch* touch);
    virtual void onTouchMoveFloor(engine::Touch* touch);
    virtual void onTouchEndedFloor(engine::Touch* touch);
    virtual void collectCoins() {}
    virtual void onStateChanged(FloorStatus const& status, void* sender, void* data);

    // Shows the round state icon (null clears it) with its progress ring.
    void updateStateIcon(const char* icon, long leftSeconds, long totalSeconds, std::string label);
    // Adds figures for the residents of `list` that are not shown yet (the first five only).
    void showResident(std::vector<ResidentConfigure*> list);
    void residentExpel(unsigned residentId);
    void countDown(void* unused);

    // Out of view (the building view decides), the floor stands still: its animations and
    // schedules wait (engine::Node::suspend) and the once-a-second updates of its countdown
    // and progress only note their figures. Back in view, it catches up and shows them.
    void setInView(bool inView);
    bool isInView() const { return !isSuspended(); }

    BaseFloorInfo* getFloor() const { return floor_; }
    engine::ui::Widget* getFrontPanel() const { return front_; }
    engine::Node* getStateIcon() const { return stateIcon_; }
    const std::string& getStateIconName() const { return stateIconName_; }
    const std::map<ResidentConfigure*, unsigned>& getShownResidents() const { return shown_; }
    int getRemainingSeconds() const { return remaining_; }
    unsigned getCountdownTimer() const { return countdownTimer_; }

  protected:
    explicit BaseFloorView(BaseFloorInfo* floor) : floor_(floor) {}
    engine::Node* frontChild(const std::string& name) const;
    void stopCountdown();
    void playActivation();
    // What a floor coming back into view shows of the once-a-second figures it skipped.
    virtual void showSkippedTicks();

    BaseFloorInfo* floor_ = nullptr;
    std::map<ResidentConfigure*, unsigned> shown_;
    int remaining_ = 0;
    unsigned countdownTimer_ = 0;
    bool countdownSkipped_ = false;
    engine::Node* stateIcon_ = nullptr;
    engine::ui::Widget* front_ = nullptr;
    std::string stateIconName_;
};

// The collection room: the base view as it stands.
class StoreRoomView : public BaseFloorView {
  public:
    static StoreRoomView* create(BaseFloorInfo* floor);

  protected:
    using BaseFloorView::BaseFloorView;
};

// A rough, undecorated floor: the base view as it stands.
class RoughView : public BaseFloorView {
  public:
    static RoughView* create(BaseFloorInfo* floor);

  protected:
    using BaseFloorView::BaseFloorView;
};

// Creates, initialises and autoreleases a floor view of class T (null when init fails).
template <class T>
T* makeFloorView(T* view) {
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}
