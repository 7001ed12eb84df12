#pragma once

#include "core/NotificationStatus.h"
#include "engine/base/RefPtr.h"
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
    engine::Timeline* getTimeline() const;
    engine::Node* getElevatorBoard() const { return board_; }
    engine::ui::Widget* getMessageButton() const { return message_; }

  protected:
    MenuView() = default;

  private:
    void labelEntries();
    // The layout hangs in the tower's view, which may go first when the scene is torn down;
    // the menu's animation runs on it until this view ends.
    engine::RefPtr<engine::Node> root_;
    engine::ui::Widget* menu_ = nullptr;
    engine::Node* top_ = nullptr;
    engine::Node* board_ = nullptr;
    engine::RefPtr<engine::Timeline> timeline_;
    engine::ui::Widget* message_ = nullptr;
    bool open_ = false;
    engine::ui::Widget* todo_ = nullptr;
};
