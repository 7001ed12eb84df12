#include "XDisplay.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ChildProcess.h"
#include "TempDir.h"
#include "engine/platform/View.h"
#include "engine/scene/Stage.h"

namespace testsupport {

namespace {

struct XServer {
    ~XServer() {
        // A window still open on the server goes first: Xlib ends the process when the
        // server of an open connection goes away.
        engine::Stage* stage = engine::Stage::getInstance();
        if (stage->getView() != nullptr && !stage->getView()->isHeadless()) {
            stage->setView(nullptr);
        }
    }
    TempDir dir;
    ChildProcess process;
    bool started = false;

    XServer() {
        const std::string log = dir.file("xvfb.log");
        // -displayfd writes the display's number, once the server accepts clients, to the log.
        if (!process.start(
                {"Xvfb", "-displayfd", "1", "-screen", "0", "1024x1024x24", "-nolisten", "tcp"},
                log)) {
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (process.running() && std::chrono::steady_clock::now() < deadline) {
            const std::string text = readFile(log);
            const std::size_t end = text.find('\n');
            if (end != std::string::npos && end > 0 &&
                text.find_first_not_of("0123456789") == end) {
                setenv("DISPLAY", (":" + text.substr(0, end)).c_str(), 1);
                started = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

}  // namespace

bool haveXDisplay() {
    static XServer server;
    return server.started;
}

std::unique_ptr<engine::View> openGLWindow(int width, int height, std::string* why) {
    if (!haveXDisplay()) {
        *why = "no X server (Xvfb)";
        return nullptr;
    }
    auto view = engine::View::createWindow("test", width, height);
    if (view == nullptr) {
        *why = "no window";
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(view->getRenderer(), &info);
    if (view->isSoftware() || info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) {
        *why = std::string("no OpenGL renderer, only ") + (info.name != nullptr ? info.name : "?");
        return nullptr;
    }
    if (view->getFrameSize().width != static_cast<float>(width) ||
        view->getFrameSize().height != static_cast<float>(height)) {
        *why = "the window is not the size asked";
        return nullptr;
    }
    return view;
}

}  // namespace testsupport
