#pragma once

#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
}

// The busy indicator: a dark veil with a turning wheel that swallows every touch while it shows.
// Shows are counted; one hide takes back up to two shows.
class LoadingView : public engine::LayerColor {
  public:
    static LoadingView* create();
    bool init() override;

    void show();
    void hide();
    int getShowCount() const { return showCount_; }
    bool isTouchBlocking() const;

  protected:
    LoadingView() = default;

  private:
    int showCount_ = 0;
    engine::EventListenerTouchOneByOne* listener_ = nullptr;
};
