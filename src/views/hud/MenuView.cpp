/*
 * Runs the fold-out menu, the order button's mark and the elevator request board. init takes the
 * widgets from the main layout and starts one timeline for the entrance, the unfolding and the
 * folding; menuShow picks the frame range by open_ and by whether the timeline still plays. Order
 * and goods notifications lead to updateOrder, which works the mark out afresh from Models::order.
 * An elevator start reveals the message button, whose tap goes to the building controller.
 * showElevatorBox hides that button and puts up the board, and closeElevatorBox takes the board
 * down.
 */
#include "views/hud/MenuView.h"
#include "views/common/OpenBox.h"
#include "views/common/Widgets.h"

#include "configures/Configures.h"
#include "controllers/BaseController.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "core/NotificationManager.h"
#include "core/Texts.h"
#include "engine/actions/Action.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "models/ElevatorInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderInfo.h"
#include "views/boxes/AchievementBoxView.h"
#include "views/boxes/GoodsBoxView.h"
#include "views/boxes/OrderBoxView.h"
#include "views/boxes/PersonalSetBoxView.h"
#include "views/boxes/StoreHouseBoxView.h"
#include "views/boxes/WorkerBoxView.h"
#include "views/building/ScreenCommon.h"

namespace {

// The main timeline: frames 0-15 unfold the menu, 15-30 fold it, 60 to the end bring the
// buttons in when the screen is built.
constexpr int kEntranceFrame = 60;
constexpr float kEntryLabelSize = 12;
constexpr float kEntryLabelWidth = 66;
constexpr float kEntryLabelHeight = 18;
// These are hidden while the menu is folded. A new entry needs its name here, a bind call in init
// and a title in labelEntries.
constexpr const char* kEntries[] = {"btnUser", "btnWarehouse", "btnStore", "btnAchievement",
                                    "btnSet"};

}  // namespace

MenuView* MenuView::create() {
    auto* view = new MenuView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

MenuView::~MenuView() {
    NotificationManager::getInstance()->removeObserver(this);
    // The timeline runs on the layout, which can outlive this view, and its last-frame callback
    // uses the view, so it must not play on.
    if (timeline_ != nullptr && root_ != nullptr) {
        root_->stopAction(timeline_);
    }
}

engine::Timeline* MenuView::getTimeline() const {
    return timeline_;
}

bool MenuView::init() {
    if (!Layer::init()) {
        return false;
    }
    root_.reset(screen::mainLayout());
    if (root_ == nullptr) {
        return false;
    }
    menu_ = widgets::findWidget(root_, "menu");
    // The layout and the menu panel are required. Leaving here, before any observer is registered,
    // lets the other methods use root_ and menu_ without a check.
    if (menu_ == nullptr) {
        return false;
    }
    auto* hub = NotificationManager::getInstance();
    for (OrderStatus status :
         {OrderStatus::OrderGenerated, OrderStatus::OrderCancelled, OrderStatus::OrderFinished,
          OrderStatus::OrderNotReady, OrderStatus::OrderDelivered, OrderStatus::OrderReady}) {
        hub->addObserver<OrderStatus>(
            status, [this](OrderStatus const&, void*, void*) { updateOrder(); }, this, nullptr,
            PriorityLevel3);
    }
    // The mark also depends on each order's isReady, so it is worked out again when the goods
    // change and not just when an order does.
    hub->addObserver<UserStatus>(
        UserStatus::GoodsChanged, [this](UserStatus const&, void*, void*) { updateOrder(); }, this,
        nullptr, PriorityLevel3);
    hub->addObserver<ElevatorStatus>(
        ElevatorStatus::Started,
        [this](ElevatorStatus const& s, void* sender, void* data) { showImage(s, sender, data); },
        this, nullptr, PriorityLevel3);

    menu_->setSwallowTouches(false);
    // While the menu is folded, the panel, which spans the screen, takes no touches, so they reach
    // what lies beneath it. menuShow turns this on when it unfolds, and a tap on the panel then
    // folds the menu.
    menu_->setTouchEnabled(false);
    menu_->addClickEventListener([this](engine::Ref* sender) {
        screen::playEffect(AudioEffects::Click);
        menuShow(sender);
    });
    open_ = false;
    hideMenu(false);
    // The panel spans the whole screen, however tall; the buttons of its upper corner keep their
    // distance from the top edge, under the top bar.
    const float rise = screen::visibleHeight() - menu_->getContentSize().height;
    // The rise had to be taken from the old height first; after this line the difference would be
    // 0. A panel of 960 on a visible height of 1136 gives a rise of 176, so a button at y 800
    // moves to 976.
    menu_->setContentSize({menu_->getContentSize().width, screen::visibleHeight()});
    for (const char* name : {"btnMessage", "btnTodo"}) {
        if (engine::Node* button = widgets::find(menu_, name)) {
            button->setPositionY(button->getPositionY() + rise);
        }
    }
    message_ = widgets::findWidget(menu_, "btnMessage");
    if (message_ != nullptr) {
        // The button stays hidden until an elevator start calls showImage.
        message_->setVisible(false);
        message_->addClickEventListener([](engine::Ref* sender) {
            if (Controllers::building != nullptr) {
                Controllers::building->elevatorTaskStartSelect(static_cast<engine::Node*>(sender));
            }
        });
    }
    top_ = widgets::find(root_, "top");
    if (top_ != nullptr) {
        top_->setPosition(0, screen::visibleHeight());
    }
    if (auto* order = widgets::findWidget(top_, "btnOrder")) {
        order->addClickEventListener([](engine::Ref*) {
            screen::playEffect(AudioEffects::Click);
            widgets::openNormalBox<OrderBoxView>(Models::order);
        });
    }
    todo_ = widgets::findWidget(menu_, "btnTodo");
    if (todo_ != nullptr) {
        todo_->setVisible(false);
        if (auto* lb = widgets::childAs<engine::ui::Text>(todo_, "lb")) {
            lb->setString("0");
        }
    }
    timeline_.reset(engine::LayoutLoader::createTimeline("MainScene.csb"));
    // The timeline has to run as an action of the layout to advance. It then plays once from the
    // entrance frame to its end, with no callback waiting there.
    root_->runAction(timeline_);
    timeline_->setLastFrameCallFunc(nullptr);
    timeline_->gotoFrameAndPlay(kEntranceFrame, false);

    if (auto* button = widgets::findWidget(menu_, "btnMenu")) {
        button->addClickEventListener([this](engine::Ref* sender) { menuShow(sender); });
    }
    // Ties an entry to the box it opens. The opener is a plain function pointer, so the lambdas
    // passed in may capture nothing. After opening the box the tap goes on to menuShow, which
    // folds the open menu; if the unfolding still plays, menuShow returns early and the menu stays
    // open.
    auto bind = [this](const char* name, void (*open)()) {
        if (auto* entry = widgets::findWidget(menu_, name)) {
            entry->addClickEventListener([this, open](engine::Ref* sender) {
                open();
                menuShow(sender);
            });
        }
    };
    bind("btnUser", [] { widgets::openNormalBox<WorkerBoxView>(); });
    bind("btnWarehouse", [] { widgets::openNormalBox<GoodsBoxView>(); });
    bind("btnAchievement", [] { widgets::openNormalBox<AchievementBoxView>(); });
    bind("btnStore", [] { widgets::openNormalBox<StoreHouseBoxView>(); });
    bind("btnSet", [] { widgets::openNormalBox<PersonalSetBoxView>(); });
    labelEntries();
    updateOrder();
    return true;
}

// Each entry says what it opens, on its icon: light words on a dark copy of themselves, so
// they read on the sky, the floors and the street. The entries' labels go with them (they are
// children), through the unfolding and the folding.
void MenuView::labelEntries() {
    const std::pair<const char*, InfoKeys> entries[] = {
        {"btnUser", InfoKeys::WorkerTitle},  {"btnWarehouse", InfoKeys::WarehouseTitle},
        {"btnStore", InfoKeys::BagTitle},    {"btnAchievement", InfoKeys::AchievementTitle},
        {"btnSet", InfoKeys::SettingsTitle},
    };
    for (const auto& named : entries) {
        const InfoKeys key = named.second;
        engine::Node* entry = widgets::find(menu_, named.first);
        // An entry that already carries a label is left alone, so a second call adds no second
        // text.
        if (entry == nullptr || widgets::child(entry, "label") != nullptr) {
            continue;
        }
        const engine::Size size = entry->getContentSize();
        auto make = [&](engine::Color4B colour, engine::Vec2 at) {
            auto* text =
                engine::ui::Text::create(Configures::getInfo(key), "Arial Bold", kEntryLabelSize);
            // The fixed area gives every label the same box whatever the length of its title,
            // which the placing by centre below relies on.
            text->setTextAreaSize({kEntryLabelWidth, kEntryLabelHeight});
            text->setTextHorizontalAlignment(engine::TextHAlignment::Center);
            text->setTextVerticalAlignment(engine::TextVAlignment::Center);
            text->setTextColor(colour);
            text->setAnchorPoint({0.5f, 0.5f});
            text->setPosition(at);
            return text;
        };
        // On the icon's lower rim: the entries of the fan lie too close for words beneath.
        const engine::Vec2 under{size.width / 2, kEntryLabelHeight / 2 + 1};
        // The centre lies at y = 18 / 2 + 1 = 10, so the box of 18 covers y 1 to 19, just above
        // the icon's lower edge.
        auto* label = make({255, 255, 255, 255}, under);
        label->setName("label");
        // A child is placed from its parent's lower left corner, so (66 / 2 + 1, 18 / 2 - 1) =
        // (34, 8) is the label's centre (33, 9) moved one to the right and one down. The order of
        // -1 draws the dark copy behind the light words.
        label->addChild(
            make({60, 34, 12, 255}, {kEntryLabelWidth / 2 + 1, kEntryLabelHeight / 2 - 1}), -1);
        entry->addChild(label);
    }
}

// Sets the visibility of all entries to the argument: true shows them and false hides them.
void MenuView::hideMenu(bool show) {
    for (const char* name : kEntries) {
        if (auto* entry = widgets::find(menu_, name)) {
            entry->setVisible(show);
        }
    }
}

// Toggles the menu. The sender is not used, so the menu button, the panel and the entries can all
// call it.
void MenuView::menuShow(engine::Ref*) {
    screen::playEffect(AudioEffects::Click);
    menu_->setSwallowTouches(false);
    // This happens on every tap, including one that is ignored below because the menu is still
    // moving.
    if (auto* fast = widgets::find(root_, "btnFast")) {
        fast->setVisible(false);
    }
    if (timeline_->isPlaying()) {
        // A fold or unfold under way finishes first; the buttons' entrance gives way to the tap
        // at once, so a player who taps the menu as soon as the tower shows is not ignored.
        if (timeline_->getStartFrame() < kEntranceFrame) {
            return;
        }
        // Jumping to the last frame leaves the buttons where the entrance would have brought them,
        // before another frame range starts.
        timeline_->gotoFrameAndPause(timeline_->getEndFrame());
    }
    auto* button = dynamic_cast<engine::ui::Button*>(widgets::find(menu_, "btnMenu"));
    if (open_) {
        if (button != nullptr) {
            button->loadTextureNormal("items/btn_menu.png");
        }
        open_ = false;
        // Touches are given back to the scene as soon as the folding starts, not when it ends.
        menu_->setTouchEnabled(false);
        menu_->setSwallowTouches(false);
        timeline_->setLastFrameCallFunc([this]() {
            timeline_->setLastFrameCallFunc(nullptr);
            // The entries are hidden at the last frame, so they stay in view while they fold.
            hideMenu(false);
        });
        timeline_->gotoFrameAndPlay(15, 30, false);
    } else {
        menu_->setTouchEnabled(true);
        // The unfolding must end without a callback, since one left from a folding would hide the
        // entries again at frame 15.
        timeline_->setLastFrameCallFunc(nullptr);
        timeline_->gotoFrameAndPlay(0, 15, false);
        open_ = true;
        menu_->setSwallowTouches(true);
        // The entries were hidden at the end of the last folding or in init, so they must be made
        // visible for the unfolding to be seen.
        hideMenu(true);
        if (button != nullptr) {
            button->loadTextureNormal("items/lh_btn_close1.png");
        }
    }
}

void MenuView::updateOrder() {
    auto* mark = widgets::find(widgets::find(top_, "btnOrder"), "mark");
    if (mark == nullptr || Models::order == nullptr) {
        return;
    }
    // One order is enough, so the loop stops at the first that counts. With no orders the mark is
    // hidden.
    bool ready = false;
    for (std::size_t i = 0; i < Models::order->getOrderCount() && !ready; ++i) {
        OrderInfo* order = Models::order->getOrder(static_cast<unsigned>(i));
        if (order == nullptr) {
            continue;
        }
        // A sent order counts whatever else holds. Any other counts when it is ready and not
        // waiting, so a waiting order that is ready does not set the mark.
        ready = order->hasState(OrderStateSent) ||
                (!order->hasState(OrderStateWaiting) && order->isReady());
    }
    mark->setVisible(ready);
}

void MenuView::showImage(ElevatorStatus const&, void*, void*) {
    if (message_ != nullptr) {
        message_->setVisible(true);
    }
}

// Puts up the board that names the passenger and the wanted floor. Without the message button it
// does nothing, so no board appears either.
void MenuView::showElevatorBox(ElevatorInfo* elevator) {
    if (message_ == nullptr) {
        return;
    }
    message_->setVisible(false);
    // An earlier board is removed first; otherwise board_ would lose track of it and it would stay
    // on the layer.
    closeElevatorBox();
    auto* board = engine::Scale9Sprite::create("items/elevator_notice_board.png", 20, 20, 20, 20);
    board->setContentSize({kBoardWidth, kBoardHeight});
    board->setAnchorPoint({0.5f, 0.5f});
    board->setPosition(kBoardX, screen::visibleHeight() - kBoardBelowTop);
    addChild(board, 2);
    board_ = board;

    auto* cancel = engine::ui::Button::create("items/elevator_notice_btn.png");
    cancel->setPosition(kBoardWidth - 5, kBoardHeight - 5);
    // The tap is just passed to the controller. The board itself stays until closeElevatorBox or
    // the next showElevatorBox removes it.
    cancel->addClickEventListener([](engine::Ref* sender) {
        if (Controllers::building != nullptr) {
            Controllers::building->cancelElevatorTask(static_cast<engine::Node*>(sender));
        }
    });
    board->addChild(cancel, 2);

    std::string name;
    int floor = 0;
    // A null elevator still gives a board, with an empty name and floor 0. A missing passenger
    // leaves the name alone empty.
    if (elevator != nullptr) {
        name = elevator->getPassenger() != nullptr ? texts::tr(elevator->getPassenger()->name) : "";
        floor = elevator->getTargetFloor();
    }
    const std::string text = formatInfo(255, Configures::getInfo(InfoKeys::ElevatorRequest).c_str(),
                                        name.c_str(), floor);
    auto* label = engine::Label::createWithSystemFont(text, "Arial", kBoardFontSize);
    label->setTextColor({0, 0, 0, 255});
    // The text wraps 30 short of the board's width, which leaves 15 free on each side as the label
    // is centred. The full height lets the vertical centring work over the whole board.
    label->setDimensions(kBoardWidth - 30, kBoardHeight);
    label->setAlignment(engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(kBoardWidth / 2, kBoardHeight / 2);
    board->addChild(label, 1);
    // The board swings past its size and back in 0.75 seconds. The last step must end at 1, as
    // that scale remains.
    board->runAction(engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.1f),
                                              engine::ScaleTo::create(0.3f, 0.9f),
                                              engine::ScaleTo::create(0.15f, 1)));
}

void MenuView::closeElevatorBox() {
    if (board_ != nullptr) {
        board_->removeFromParent();
        // Clearing the pointer makes a second call harmless and keeps the removed board from being
        // touched again.
        board_ = nullptr;
    }
}
