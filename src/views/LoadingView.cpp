/*
 * Covers the screen with a veil and a turning wheel while something is pending. init() builds
 * everything in the hidden state; show() and hide() then move a counter and switch the veil and
 * its touch listener together, so the two stay in step.
 */
#include "views/LoadingView.h"

#include "engine/actions/Action.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"

namespace {
constexpr float kTurnSeconds = 2.0f;
}

LoadingView* LoadingView::create() {
    auto* view = new LoadingView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool LoadingView::init() {
    const engine::Size size = engine::Stage::getInstance()->getWinSize();
    if (!initWithColor(engine::Color4B{0, 0, 0, 128}, size.width, size.height)) {
        return false;
    }
    auto* wheel = engine::Sprite::create("items/show_wait.png");
    wheel->setName("wait");
    wheel->setPosition({240, 400});
    wheel->runAction(engine::RepeatForever::create(engine::RotateBy::create(kTurnSeconds, -360)));
    addChild(wheel);

    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [](engine::Touch*, engine::Node*) { return true; };
    // Starts disabled to match the zero count; show() enables it.
    listener_->setEnabled(false);
    engine::Stage::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener_, this);
    setVisible(false);
    return true;
}

void LoadingView::show() {
    ++showCount_;
    if (showCount_ > 0) {
        setVisible(true);
        listener_->setEnabled(true);
    }
}

void LoadingView::hide() {
    // Never drops below 0, so surplus hides do no harm to a later show. Counts of 1 and 2 go to 0,
    // while 3 goes to 1 and keeps the veil up until another hide.
    showCount_ = showCount_ > 1 ? showCount_ - 2 : 0;
    if (showCount_ == 0) {
        listener_->setEnabled(false);
        setVisible(false);
    }
}

bool LoadingView::isTouchBlocking() const {
    return listener_ != nullptr && listener_->isEnabled() && isVisible();
}
