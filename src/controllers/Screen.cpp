/*
 * Keeps the installed screen in one static slot and falls back to a silent base Screen, so
 * current() gives a usable screen before and after install().
 */
#include "controllers/Screen.h"

#include "engine/base/Log.h"

namespace {

std::unique_ptr<Screen>& slot() {
    static std::unique_ptr<Screen> installed;
    return installed;
}

}  // namespace

void Screen::tip(const std::string& text) {
    engine::log("Tip without a scene: %s", text.c_str());
}

Screen& Screen::current() {
    static Screen silent;
    return slot() != nullptr ? *slot() : silent;
}

void Screen::install(std::unique_ptr<Screen> screen) {
    slot() = std::move(screen);
}

bool Screen::installed() {
    return slot() != nullptr;
}
