#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/base/Director.h"

namespace testsupport {

// Turns the main loop until `done` holds or `seconds` have passed; false on time-out.
inline bool runUntil(const std::function<bool()>& done, double seconds = 10) {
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
