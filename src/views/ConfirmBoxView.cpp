/*
 * Loads the confirmation panel and wires its buttons for the kind of question asked. init()
 * refuses a layout without both buttons, which is why the later methods use them without a null
 * check. Each showBox() sets the text first, then chooses between OK alone and OK with Cancel. The
 * timed form also holds a timer whose id lives in enableTimer_, where 0 means that none is
 * pending.
 */
#include "views/ConfirmBoxView.h"

#include "configures/ConfigureKeys.h"
#include "core/TimerManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "views/ViewEffects.h"
#include "views/common/Widgets.h"

namespace {

constexpr float kPanelLift = 100;
constexpr float kOkShift = 90;
constexpr float kHoldFactor = 1.5f;
constexpr AudioEffects kClickEffect = AudioEffects::Click;

engine::ui::Button* buttonIn(engine::Node* panel, const char* name) {
    return widgets::findAs<engine::ui::Button>(panel, name);
}

}  // namespace

ConfirmBoxView::~ConfirmBoxView() {
    // The timer's callback uses this box and its OK button, so a pending one must not outlive
    // them.
    if (enableTimer_ != 0) {
        TimerManager::getInstance()->stop(enableTimer_);
    }
}

bool ConfirmBoxView::init() {
    if (!BaseTopBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("conform.csb");
    if (panel_ == nullptr || buttonIn(panel_, "btnOk") == nullptr ||
        buttonIn(panel_, "btnCancel") == nullptr) {
        engine::log("ConfirmBoxView: conform.csb lacks its buttons");
        return false;
    }
    panel_->setPositionY(panel_->getPositionY() + kPanelLift);
    addChild(panel_);
    return true;
}

void ConfirmBoxView::setText(const std::string& text) {
    engine::Node* node = widgets::find(panel_, "lbText");
    // A layout whose lbText is absent or not a text widget keeps its own wording; init() does not
    // check for it.
    if (auto* label = dynamic_cast<engine::ui::Text*>(node); label != nullptr) {
        label->setString(text);
    }
}

void ConfirmBoxView::okOnly() {
    buttonIn(panel_, "btnCancel")->setVisible(false);
    engine::ui::Button* ok = buttonIn(panel_, "btnOk");
    // The shift is relative to where OK stands now: from x 300 it goes to 210.
    ok->setPositionX(ok->getPositionX() - kOkShift);
    ok->addClickEventListener([this](engine::Ref*) {
        playViewEffect(kClickEffect);
        removeFromParent();
    });
}

void ConfirmBoxView::showBox(const std::string& text) {
    setText(text);
    okOnly();
}

void ConfirmBoxView::showBox(const std::string& text, float seconds) {
    showBox(text);
    engine::ui::Button* ok = buttonIn(panel_, "btnOk");
    ok->setEnabled(false);
    enableTimer_ = TimerManager::getInstance()->alloc(
        [this, ok](void*) {
            // Forgets the id once the timer has fired, so the destructor does not stop a finished
            // timer.
            enableTimer_ = 0;
            ok->setEnabled(true);
        },
        seconds * kHoldFactor, 0, 0);
    scaleOut();
}

void ConfirmBoxView::showBox(const std::string& text, Action const& onOk, Action const& onCancel) {
    setText(text);
    buttonIn(panel_, "btnCancel")->setVisible(true);
    // The action is captured by value, because the click comes after the caller's reference may
    // have gone.
    buttonIn(panel_, "btnCancel")->addClickEventListener([this, onCancel](engine::Ref*) {
        playViewEffect(kClickEffect);
        // The action may itself remove this box; keeping it to the end of the frame leaves the
        // removeFromParent() below a live object to work on.
        engine::keepToFrameEnd(this);
        if (onCancel) {
            onCancel(nullptr);
        }
        removeFromParent();
    });
    buttonIn(panel_, "btnOk")->addClickEventListener([this, onOk](engine::Ref*) {
        playViewEffect(kClickEffect);
        engine::keepToFrameEnd(this);
        if (onOk) {
            onOk(nullptr);
        }
        removeFromParent();
    });
    scaleOut();
}

void ConfirmBoxView::showBox(const std::string& text, Action const& onOk) {
    // The empty action makes Cancel simply close the box.
    showBox(text, onOk, [](void*) {});
}
