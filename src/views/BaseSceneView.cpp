/*
 * Builds a game scene from two box layers, a busy indicator and a toast banner, and passes the
 * back key on to the native side. create() hands out a scene only after init() has put all the
 * parts in place. Code elsewhere reaches the box layers through runningBoxes(), which looks up the
 * stage's scene at each call, so its result should not be kept across a change of scene.
 */
#include "views/BaseSceneView.h"

#include "component/bridge/BridgeEvents.h"
#include "component/bridge/NativeInvoker.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Stage.h"
#include "views/BoxScreen.h"
#include "views/LoadingView.h"
#include "views/TipsView.h"

BaseSceneView* BaseSceneView::create() {
    auto* scene = new BaseSceneView();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// The key callback captures a raw `this` and its listener is bound to no node, so it must be taken
// off before the scene goes. It is null when init() failed early.
BaseSceneView::~BaseSceneView() {
    if (backListener_ != nullptr) {
        engine::Stage::getInstance()->getEventDispatcher()->removeEventListener(backListener_);
    }
}

bool BaseSceneView::init() {
    if (!engine::Scene::init()) {
        return false;
    }
    // The controllers show what they decide on the game scenes' boxes.
    BoxScreen::install();
    normalBoxes = BoxView<BaseNormalBoxView>::create();
    topBoxes = BoxView<BaseTopBoxView>::create();
    loading = LoadingView::create();
    tips = TipsView::create();
    if (normalBoxes == nullptr || topBoxes == nullptr || loading == nullptr || tips == nullptr) {
        engine::log("BaseSceneView: a part of the scene could not be created");
        return false;
    }
    // The last three share z 6, above the normal boxes at 5 but not apart from one another, so the
    // order of these calls matters.
    addChild(normalBoxes, kNormalBoxesZ);
    addChild(topBoxes, kTopBoxesZ);
    addChild(loading, kLoadingZ);
    addChild(tips, kTipsZ);

    backListener_.reset(engine::EventListenerKeyboard::create());
    // Only the scene on the stage answers, so a scene that is being replaced does not send a
    // second "backClick".
    backListener_->onKeyReleased = [this](engine::KeyCode key, engine::Node*) {
        if (key == engine::KeyCode::Back && isRunning()) {
            NativeInvoker::getInstance()->invokeNativeAsync(QN::bridge_events::kBackClick, nullptr,
                                                            nullptr);
        }
    };
    engine::Stage::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        backListener_, 1);
    return true;
}

void BaseSceneView::onEnter() {
    engine::Scene::onEnter();
    // Called unchecked because onEntered_ is never empty: it starts as a no-op and the setter
    // swaps an empty callback for one.
    onEntered_();
}

BaseSceneView* BaseSceneView::running() {
    return dynamic_cast<BaseSceneView*>(engine::Stage::getInstance()->getRunningScene());
}

template <>
BoxView<BaseNormalBoxView>* runningBoxes<BaseNormalBoxView>() {
    BaseSceneView* scene = BaseSceneView::running();
    return scene != nullptr ? scene->normalBoxes : nullptr;
}

template <>
BoxView<BaseTopBoxView>* runningBoxes<BaseTopBoxView>() {
    BaseSceneView* scene = BaseSceneView::running();
    return scene != nullptr ? scene->topBoxes : nullptr;
}
