#pragma once

#include "engine/platform/View.h"
#include "engine/scene/Geometry.h"

// Starts the game's modules on launch and turns the application's background and foreground
// into SystemStatus posts.
class AppManager {
  public:
    static constexpr float kDesignWidth = 480;
    // Frames taller than this (height / width) keep the full width; the others show all of a
    // 480 x 796.8 design area.
    static constexpr float kTallRatio = 1.66f;
    // The least size of a touch target, in design points (the phone's screen is 480 of them
    // across).
    static constexpr float kLeastTouchTarget = 44;

    struct DesignResolution {
        engine::Size size;
        engine::ResolutionPolicy policy = engine::ResolutionPolicy::ShowAll;
    };
    static DesignResolution designResolutionFor(engine::Size frame);

    static AppManager* getInstance();

    // Makes sure a view exists, sets the design resolution from its frame, starts the modules.
    void onLaunched();
    // Timer manager, notification hub, the resources' search paths, controllers (the splash goes
    // on the stage), in that order. The main layout is read later (ResourceManager::init), once
    // the first frame is out.
    void initModuls();
    void onEnterBackground();
    void onEnterForeground();
    // The process is about to end: the player's state is saved at once.
    void onWillExit();
    // The player closes the window: whether the game may end now (SystemController::mayQuit).
    bool mayQuit();

  private:
    AppManager() = default;
};
