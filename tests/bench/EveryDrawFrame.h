#pragma once

// The engine's frame drawn with every draw made, none left out as hidden under opaque pictures
// above it: shown beside the usual frame, it says what leaving them out saves.
#include <chrono>
#include <functional>

#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Stage.h"

namespace bench {

// Milliseconds of one stepped director frame and its drawing with every draw made.
// `finish` (when given) waits for the graphics driver to have drawn it, inside the time.
inline double everyDrawFrameMs(const std::function<void()>& finish = {}) {
    engine::Renderer::setHiddenSkipped(false);
    const auto start = std::chrono::steady_clock::now();
    engine::Director::getInstance()->step(1);
    engine::Stage::getInstance()->drawFrame();
    if (finish) {
        finish();
    }
    const auto end = std::chrono::steady_clock::now();
    engine::Renderer::setHiddenSkipped(true);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace bench
