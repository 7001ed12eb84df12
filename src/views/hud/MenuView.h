#pragma once

#include "core/NotificationStatus.h"
#include "engine/scene/Node.h"

namespace engine {
class Timeline;
namespace ui {
class Button;
class Widget;
}  // namespace ui
}  // namespace engine

class ElevatorInfo;

// The fold-out menu of boxes (played by the main layout's timeline), the order button with its
// mark, and the elevator's message button and notice board.
class MenuView : public engine::Layer {
  public:
    // The elevator's notice board lies between the order and gift buttons on the left and the
    // screen's right edge, its top (with the cancel button poking out of its corner and the
    // pop's 10 percent overshoot) below the top bar's gauges.
    static constexpr float kBoardWidth = 340;
    static constexpr float kBoardHeight = 110;
    static constexpr float kBoardX = 270;
    static constexpr float kBoardBelowTop = 140;  // its centre, from the visible top
    static constexpr float kBoardFontSize = 24;

    static MenuView* create();
    ~MenuView() override;
    bool init() override;

    void showElevatorBox(ElevatorInfo* elevator);
    void closeElevatorBox();
    void menuShow(engine::Ref* sender);
    void hideMenu(bool show);
    void updateOrder();
    void showImage(ElevatorStatus const& status, void* sender, void* data);

    bool isMenuOpen() const { return open_; }
    engine::Timeline* getTimeline() const { return timeline_; }
    engine::Node* getElevatorBoard() const { return board_; }
    engine::ui::Widget* getMessageButton() const { return message_; }

  protected:
    MenuView() = default;

  private:
    void labelEntries();
    engine::Node* root_ = nullptr;
    engine::ui::Widget* menu_ = nullptr;
    engine::Node* top_ = nullptr;
    engine::Node* board_ = nullptr;
    engine::Timeline* timeline_ = nullptr;
    engine::ui::Widget* message_ = nullptr;
    bool open_ = false;
    engine::ui::Widget* todo_ = nullptr;
};
