#include "XDisplay.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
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
    std::string failure;  // what the server said when it did not start

    XServer() {
        const std::string log = dir.file("xvfb.log");
        // -displayfd writes the display's number, once the server accepts clients, to the log.
        if (!process.start(
                {"Xvfb", "-displayfd", "1", "-screen", "0", "1024x1024x24", "-nolisten", "tcp"},
                log)) {
            return;
        }
        // The machine may be busy: a minute before giving up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (process.running() && std::chrono::steady_clock::now() < deadline) {
            // Warnings may come first: the number is the line that holds nothing else.
            std::istringstream lines(readFile(log));
            std::string line;
            while (std::getline(lines, line) && !lines.eof()) {
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
                    setenv("DISPLAY", (":" + line).c_str(), 1);
                    started = true;
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        failure = readFile(log);
    }
};

XServer& server() {
    static XServer one;
    return one;
}

}  // namespace

bool haveXDisplay() {
    return server().started;
}

std::unique_ptr<engine::View> openGLWindow(int width, int height, std::string* why) {
    if (!haveXDisplay()) {
        *why = "no X server (Xvfb): " + server().failure;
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
