#pragma once

#include "views/BaseSceneView.h"

namespace engine {
class Ref;
}

// The first scene, shown after the splash while the game starts. When the platform login does
// not complete it offers two ways in: the account login and a visitor's game.
class InitializeSceneView : public BaseSceneView {
  public:
    static InitializeSceneView* create();
    bool init() override;

    void initLoginBtn();
    void acountClick(engine::Ref* sender);
    void visitorClick(engine::Ref* sender);

  protected:
    InitializeSceneView() = default;
};
