#pragma once

#include <functional>
#include <string>

// The start screens shown before the game's first scene: the market channel's own splash
// picture when it names one, then "start_up.png".
class SplashAgent {
  public:
    static SplashAgent* getInstance();

    // The channel's splash for `delayMs`, then the start-up picture for 3 seconds, then `done`.
    void showSplash(std::function<void()> done, long delayMs);
    // The start-up picture for 3 seconds, then `done`; at once when there is no picture.
    void showStartUp(std::function<void()> done, long unusedDelayMs);
    // Starts reading the start-up picture (shown first, or after the channel's splash) while
    // the host still opens the window.
    static void prefetch();

  private:
    SplashAgent() = default;
    // Shows the picture stretched over the window in a scene of its own.
    static void showPicture(const std::string& file);
};

// The host's offer wall (not used by the game).
class OfferWallCommon {
  public:
    static void refreshPoints();
    static void openWall(const std::string& userId);
};
