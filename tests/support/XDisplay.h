#pragma once

#include <memory>
#include <string>

namespace engine {
class View;
}

namespace testsupport {

// An X server of the test process's own (Xvfb), for tests that draw through a real window's
// renderer (OpenGL, Mesa's software driver): started on the first call, DISPLAY pointed at it,
// stopped with the process. False when it cannot be started.
bool haveXDisplay();

// A window of `width` x `height` pixels on that server with the accelerated renderer the game's
// window uses; null (and `why` says so) when there is no X server or SDL gives only its
// software renderer.
std::unique_ptr<engine::View> openGLWindow(int width, int height, std::string* why);

}  // namespace testsupport
