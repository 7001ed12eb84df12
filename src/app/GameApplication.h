#pragma once

#include <string>
#include <vector>

struct GameOptions;

// The application object: the game's half of the three application events. The component
// library is always served first (QN's application events); this object then applies the
// game's command line and hands over to AppManager.
class GameApplication {
  public:
    static GameApplication* getInstance();
    // Plugs this object into the component library's application events. Done once when the
    // library is loaded.
    static void install();

    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // The game's flags out of what the host parsed: its own flags rewritten in the game's
    // spelling, followed by the flags it left alone.
    static std::vector<std::string> gameFlagsFromHost();

    // Applies the writable directory, the random seed and the wall clock of `options`.
    static void applyOptions(const GameOptions& options);

    // Plays `path` now, the application's background and foreground delivered at once. Returns
    // the driver's status (0: ran to its end or to `quit`); `quit` tells whether it asked to end.
    static int runScript(const std::string& path, bool* quit);

  private:
    GameApplication() = default;
};
