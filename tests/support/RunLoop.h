#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/base/Director.h"

namespace testsupport {

// Polls `done`, without turning the main loop, until it holds or `seconds` have passed; false
// on time-out.
inline bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Turns the main loop until `done` holds or `seconds` have passed; false on time-out.
inline bool runUntil(const std::function<bool()>& done, double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        engine::Director::getInstance()->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace testsupport
