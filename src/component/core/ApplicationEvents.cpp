/*
 * Passes application events first to the component manager and then to the game's handlers, which
 * sit in one shared static object. A handler that is not set is skipped.
 */
#include "component/core/ApplicationEvents.h"

#include "component/core/ComponentManager.h"

namespace QN {

namespace {

GameApplicationHandlers& handlers() {
    static GameApplicationHandlers instance;
    return instance;
}

}  // namespace

// Replaces the whole set: a handler left empty in `value` is removed, not kept.
void setGameApplicationHandlers(GameApplicationHandlers value) {
    handlers() = std::move(value);
}

const GameApplicationHandlers& gameApplicationHandlers() {
    return handlers();
}

bool applicationDidFinishLaunching() {
    ComponentManager::getInstance()->applicationDidFinishLaunching();
    // The game's answer decides the result; without a handler the launch counts as successful.
    if (handlers().launched) {
        return handlers().launched();
    }
    return true;
}

void applicationDidEnterBackground() {
    ComponentManager::getInstance()->applicationDidEnterBackground();
    if (handlers().enteredBackground) {
        handlers().enteredBackground();
    }
}

void applicationWillEnterForeground() {
    ComponentManager::getInstance()->applicationWillEnterForeground();
    if (handlers().willEnterForeground) {
        handlers().willEnterForeground();
    }
}

bool applicationMayQuit() {
    // Quitting is allowed unless a handler refuses it.
    return !handlers().mayQuit || handlers().mayQuit();
}

void applicationWillExit() {
    ComponentManager::getInstance()->applicationWillExit();
    if (handlers().willExit) {
        handlers().willExit();
    }
}

}  // namespace QN
