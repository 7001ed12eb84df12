#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "views/BoxView.h"

namespace engine {
class EventListenerKeyboard;
}

class LoadingView;
class TipsView;

// Every screen of the game: two box layers (normal panels below, confirmations above), the busy
// indicator and the toast banner. The device's back key is handed to the Java side as
// "backClick"; it never closes a box by itself.
class BaseSceneView : public engine::Scene {
  public:
    static constexpr int kNormalBoxesZ = 5;
    static constexpr int kTopBoxesZ = 6;
    static constexpr int kLoadingZ = 6;
    static constexpr int kTipsZ = 6;

    static BaseSceneView* create();
    ~BaseSceneView() override;
    bool init() override;

    void onEnter() override;
    // An empty callback puts back the default, which does nothing.
    void setOnEnteredCallback(std::function<void()> callback) {
        onEntered_ = callback ? std::move(callback) : [] {};
    }

    TipsView* getTips() const { return tips; }
    LoadingView* getLoading() const { return loading; }

    // The running scene as a game scene, or null (no scene yet, or not one of ours).
    static BaseSceneView* running();

    BoxView<BaseTopBoxView>* topBoxes = nullptr;
    BoxView<BaseNormalBoxView>* normalBoxes = nullptr;
    TipsView* tips = nullptr;
    LoadingView* loading = nullptr;

  protected:
    BaseSceneView() = default;

  private:
    engine::RefPtr<engine::EventListenerKeyboard> backListener_;
    std::function<void()> onEntered_ = [] {};
};

// The box layer of the kind T on the running scene, or null without a game scene.
template <class T>
BoxView<T>* runningBoxes();
