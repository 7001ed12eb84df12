// The browser build's entry points: main() starts the game as the desktop host's
// initialisation entry does, then hands the frame loop to the browser's per-frame callback.
// The page's JavaScript host (host/web/page) calls the exported functions below.

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "component/bridge/NativeInvoker.h"
#include "component/bridge/PlatFormInfo.h"
#include "component/bridge/QNJniHelper.h"
#include "component/core/ApplicationEvents.h"
#include "component/core/ComponentManager.h"
#include "component/core/LaunchOptions.h"
#include "component/http/QNHttpClient.h"
#include "component/http/QNHttpRequest.h"
#include "component/market/MarketChannelConfMgr.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/base/Director.h"
#include "engine/base/FileOps.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/View.h"
#include "engine/scene/Stage.h"

// clang-format off
// Lets the page push the market channel's settings and the platform facts, as the desktop host
// does before its initialisation entry.
EM_JS(void, bz_host_launching, (), {
    Module.host.attach(Module);
    Module.host.launching();
});
// Stores the persistent folder in the browser's database (after each durable write).
EM_JS(void, bz_host_persist, (), { Module.persist(Module); });
// Tells the page that the game ended its loop (after the quit the page confirmed).
EM_JS(void, bz_host_ended, (), { Module.host.ended(); });
// clang-format on

namespace {

bool g_inBackground = false;

// Ends the frame loop, lets the components and the game save, and tells the page.
void endGame() {
    emscripten_cancel_main_loop();
    QN::ComponentManager::getInstance()->applicationWillExit();
    bz_host_ended();
}

// While a step of the game draws nothing and no input waits, the page is idle: the browser still
// calls frame() before each repaint, but only every kIdleStride-th call steps the game (its
// schedules count real time, so they fire as they would, at most a tenth of a second later).
// An event, a change to draw or a scene waiting brings back a step on every repaint.
constexpr int kIdleStride = 6;
bool g_idle = false;
int g_idleCalls = 0;

bool inputWaiting() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void frame() {
    auto* stage = engine::Stage::getInstance();
    engine::View* view = stage->getView();
    if (g_idle && !stage->needsRedraw() && !inputWaiting() && ++g_idleCalls < kIdleStride) {
        return;
    }
    g_idleCalls = 0;
    const unsigned long presented = view != nullptr ? view->presentedFrames() : 0;
    if (view != nullptr && !view->pollEvents()) {
        endGame();
        return;
    }
    // The stage draws and presents only when something shown changed.
    engine::Director::getInstance()->mainLoop();
    g_idle = view != nullptr && view->presentedFrames() == presented;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void bz_web_set_platform_info(const char* key, const char* value) {
    PlatFormInfo::getInstance()->setInfo(key, value);
}

EMSCRIPTEN_KEEPALIVE void bz_web_set_market_config(const char* key, const char* value) {
    QN::MarketChannelConfMgr::getInstance()->setConfig(key, value);
}

// The bridge, from the page.
EMSCRIPTEN_KEEPALIVE void bz_web_invoke_async(const char* message) {
    NativeInvoker::getInstance()->receiveJavaAsyncRequest(message);
}

// The plain-text result in memory the page frees with _free().
EMSCRIPTEN_KEEPALIVE char* bz_web_invoke_sync(const char* message) {
    const std::string result = NativeInvoker::getInstance()->invokeSyncByNative(message);
    char* copy = static_cast<char*>(std::malloc(result.size() + 1));
    std::memcpy(copy, result.c_str(), result.size() + 1);
    return copy;
}

EMSCRIPTEN_KEEPALIVE void bz_web_answer(const char* message) {
    NativeInvoker::getInstance()->receiveJavaAnswer(message);
}

EMSCRIPTEN_KEEPALIVE void bz_web_static_result(const char* result) {
    QNJniHelper::cb(result);
}

// Writes the running scene's node tree to `file` (in the module's memory file system) as an
// automation script's `dump` does: what the tests read of the stage, words and all.
EMSCRIPTEN_KEEPALIVE void bz_web_dump(const char* file) {
    std::ofstream out(file);
    out << engine::ScriptDriver::dumpRunningScene();
    if (!out) {
        engine::log("web: cannot write the dump \"%s\"", file);
    }
}

// The page went to another tab, or came back. The browser runs no frames for a hidden page, so
// the events are delivered at once rather than at the next frame.
EMSCRIPTEN_KEEPALIVE void bz_web_pause() {
    if (!g_inBackground) {
        g_inBackground = true;
        QN::applicationDidEnterBackground();
    }
}

EMSCRIPTEN_KEEPALIVE void bz_web_resume() {
    if (g_inBackground) {
        g_inBackground = false;
        QN::applicationWillEnterForeground();
    }
}

// The canvas's new size in device pixels (a window resize, a rotation, another pixel ratio).
EMSCRIPTEN_KEEPALIVE void bz_web_resize(int width, int height) {
    if (engine::View* view = engine::Stage::getInstance()->getView(); view != nullptr) {
        view->resizeFrame(width, height);
        engine::log("main: the frame is now %dx%d", width, height);
    }
}

// The browser's back button: the phone's back key.
EMSCRIPTEN_KEEPALIVE void bz_web_back() {
    engine::View* view = engine::Stage::getInstance()->getView();
    if (view != nullptr && view->onKeyReleased) {
        view->onKeyReleased(engine::KeyCode::Back);
    }
}

// The page asked to end the game (its quit dialog said yes).
EMSCRIPTEN_KEEPALIVE void bz_web_quit() {
    endGame();
}

// A check of the component library's HTTP client in the browser (the page's tests): fetches
// `url` and logs "http check: CODE SUCCEEDED BYTES".
EMSCRIPTEN_KEEPALIVE void bz_web_http_check(const char* url) {
    auto* request = new QNHttpRequest();
    request->setRequestType(QNHttpRequest::Type::GET);
    request->setUrl(url);
    request->setResponseCallback([](QNHttpClient*, QNHttpResponse* response) {
        engine::log("http check: %ld %d %zu", response->getResponseCode(),
                    response->isSucceed() ? 1 : 0, response->getResponseData().size());
    });
    QNHttpClient::getInstance()->send(request);
    request->release();
}

}  // extern "C"

int main(int argc, char** argv) {
    engine::log("main: native initialisation (browser)");
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::vector<std::string> errors;
    QN::LaunchOptions options = QN::LaunchOptions::parse(arguments, &errors);
    for (const auto& error : errors) {
        engine::log("main: %s", error.c_str());
    }
    auto* files = engine::FileUtils::getInstance();
    if (!options.writablePath.empty()) {
        files->setWritablePath(options.writablePath);
    }
    engine::FileOps::setDirectorySyncedListener([](const std::string&) { bz_host_persist(); });
    if (!options.resourcePath.empty() && chdir(options.resourcePath.c_str()) != 0) {
        engine::log("main: cannot enter the resource tree %s", options.resourcePath.c_str());
    }
    QN::LaunchOptions::setCurrent(options);
    bz_host_launching();

    auto* stage = engine::Stage::getInstance();
    stage->install();
    std::unique_ptr<engine::View> view =
        engine::View::createWindow("Bazaarium", options.frameWidth, options.frameHeight);
    if (!view) {
        engine::log("main: no canvas could be opened");
        return 1;
    }
    stage->setView(std::move(view));
    QN::applicationDidFinishLaunching();
    // The browser calls frame() before each repaint; main returns and the page keeps running.
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
