#pragma once

// The engine's frame drawn with every draw made, none left out as hidden under opaque pictures
// above it: shown beside the usual frame, it says what leaving them out saves.
#include <chrono>

#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Stage.h"

namespace bench {

// Milliseconds of one stepped director frame and its drawing with every draw made.
inline double everyDrawFrameMs() {
    engine::Renderer::setHiddenSkipped(false);
    const auto start = std::chrono::steady_clock::now();
    engine::Director::getInstance()->step(1);
    engine::Stage::getInstance()->drawFrame();
    const auto end = std::chrono::steady_clock::now();
    engine::Renderer::setHiddenSkipped(true);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace bench
