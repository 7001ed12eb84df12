#pragma once

#include <functional>

namespace QN {

// The application's events as the host's application object delivers them. The component
// manager is always served first; the game plugs its own handlers in here (once, at start-up,
// before the launch) and is served second.
struct GameApplicationHandlers {
    std::function<bool()> launched;
    std::function<void()> enteredBackground;
    std::function<void()> willEnterForeground;
    std::function<void()> willExit;
    // The player closes the window: true when the game may end now (empty: it may).
    std::function<bool()> mayQuit;
};

void setGameApplicationHandlers(GameApplicationHandlers handlers);
const GameApplicationHandlers& gameApplicationHandlers();

// The application object's event handlers: the component manager first, then the game's.
bool applicationDidFinishLaunching();
void applicationDidEnterBackground();
void applicationWillEnterForeground();
void applicationWillExit();
// Whether the game lets a window the player closes end it now (the game's mayQuit handler).
bool applicationMayQuit();

}  // namespace QN
