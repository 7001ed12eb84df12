// The native library's JNI entry points: the host's initialisation entry, the frame loop, and
// the native methods of the host's classes. Each converts its arguments and hands over to the
// component library; nothing here keeps state of its own beyond the loop's flags.

#include <jni.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "component/bridge/NativeInvoker.h"
#include "component/bridge/PlatFormInfo.h"
#include "component/bridge/QNJniHelper.h"
#include "component/core/ApplicationEvents.h"
#include "component/core/ComponentManager.h"
#include "component/core/LaunchOptions.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/usercenter/SplashAgent.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/StartupTrace.h"
#include "engine/jni/JniHelper.h"

#include "engine/platform/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

namespace {

std::atomic<bool> g_quit{false};
std::atomic<bool> g_quitAsked{false};  // the player asked to quit: ends once the game agrees
// Counts rather than flags: two pauses arriving between frames are delivered as two events. The
// Java side and the stage's callbacks add to them, and deliverApplicationEvents takes them off.
std::atomic<int> g_pendingBackground{0};
std::atomic<int> g_pendingForeground{0};

// The host's own set-up runs while the window opens; the game launches once the host is ready.
std::mutex g_hostMutex;
// Notified when either g_hostReady or g_quit turns true, since both end the wait.
std::condition_variable g_hostChanged;
bool g_hostReady = false;

// Blocks the frame loop's thread until nativeHostReady or nativeQuit is called. The condition is
// tested before sleeping, so a host that was ready earlier causes no wait, and a spurious wake-up
// goes back to sleep. The caller must look at g_quit afterwards to learn which of the two ended
// the wait.
void waitForHost() {
    std::unique_lock<std::mutex> lock(g_hostMutex);
    g_hostChanged.wait(lock, [] { return g_hostReady || g_quit.load(); });
}

// The desktop launcher's own flags (read on the Java side), for the one help text.
constexpr const char* kLauncherUsage =
    "  --host-settings FILE   the host's settings (market channel, sandbox store, adverts)\n"
    "  --library FILE         the native library to load\n";

// A path relative to the directory the game was started in, made absolute.
std::string absoluteFromStart(const std::string& path) {
    // An empty path stays empty, because the callers read empty as "not given".
    if (path.empty() || path.front() == '/') {
        return path;
    }
    // With a start directory of /home/p, "saves" becomes "/home/p/saves" and "../x" becomes
    // "/home/p/../x": the parts are joined, not normalised. If the directory cannot be read, the
    // path comes back still relative.
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) {
        return path;
    }
    return std::string(here) + "/" + path;
}

// A directory is refused even when it is readable. stat follows symbolic links, so a link to a
// regular file passes.
bool isReadableFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

// A command line the game does not understand: one line naming the flag, and exit status 2.
[[noreturn]] void refuseToStart(const std::string& error) {
    // _Exit runs no destructors or atexit handlers and need not flush the C streams, so the
    // message is flushed by hand first.
    std::fprintf(stderr, "bazaarium: %s\n", error.c_str());
    std::fflush(stderr);
    std::_Exit(2);
}

std::string toString(JNIEnv* env, jstring text) {
    return engine::JniHelper::jstringToString(env, text);
}

// Runs at the top of each pass of the frame loop. Pending backgrounds go out before pending
// foregrounds, so a pause and a resume that both arrive within one frame reach the game as
// background, then foreground.
void deliverApplicationEvents() {
    // Background and foreground are delivered by the loop itself, not through the director's
    // queue: a stopped director runs no queued work, so a foreground queued there would wait
    // for ever.
    while (g_pendingBackground.load() > 0) {
        // One is taken off before its handler runs, so an event counted meanwhile is kept and
        // picked up by the next test of the loop.
        g_pendingBackground.fetch_sub(1);
        QN::applicationDidEnterBackground();
    }
    while (g_pendingForeground.load() > 0) {
        g_pendingForeground.fetch_sub(1);
        QN::applicationWillEnterForeground();
    }
}

int runFrameLoop() {
    const QN::LaunchOptions& options = QN::LaunchOptions::current();
    if (options.help) {
        // Nothing is opened or launched: the help text and an end.
        std::fputs(QN::LaunchOptions::usage().c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    auto* director = engine::Director::getInstance();

    auto* stage = engine::Stage::getInstance();
    stage->install();
    if (stage->getView() == nullptr) {
        // The splash picture is decoded beside the window's opening.
        SplashAgent::prefetch();
        std::unique_ptr<engine::View> created;
        if (!options.headless) {
            if (!options.frameSizeGiven) {
                QN::LaunchOptions fitted = options;
                const engine::Size screen = engine::View::usableScreenSize();
                fitted.fitWindowTo(static_cast<int>(screen.width), static_cast<int>(screen.height));
                QN::LaunchOptions::setCurrent(fitted);
            }
            created =
                engine::View::createWindow("Bazaarium", options.frameWidth, options.frameHeight);
            if (!created) {
                engine::log("main: no window could be opened; running headless");
            }
        }
        if (!created) {
            created = engine::View::createHeadless(options.frameWidth, options.frameHeight);
        }
        stage->setView(std::move(created));
        engine::startup::step("window opened");
    }
    engine::View* view = stage->getView();
    stage->onEnterBackground = [] { g_pendingBackground.fetch_add(1); };
    stage->onEnterForeground = [] { g_pendingForeground.fetch_add(1); };
    if (view != nullptr) {
        // A window the player closes ends the game once the game agrees (it saves first).
        view->onCloseAsked = [] { return QN::applicationMayQuit(); };
    }

    waitForHost();
    engine::startup::step("host ready");
    if (g_quit.load()) {
        engine::log("main: the game ended before it launched");
        return 0;
    }
    QN::applicationDidFinishLaunching();
    if (!QN::gameApplicationHandlers().launched) {
        engine::log(
            "main: placeholder: no game start-up is plugged in yet; the engine's frame loop runs "
            "an empty frame (%s, %dx%d)",
            view != nullptr && !view->isHeadless() ? "window" : "headless", options.frameWidth,
            options.frameHeight);
        if (stage->getRunningScene() == nullptr) {
            auto* placeholder = engine::Scene::create();
            placeholder->addChild(engine::LayerColor::create(engine::Color4B{24, 32, 48, 255}));
            stage->runWithScene(placeholder);
        }
    }

    using Clock = std::chrono::steady_clock;
    auto nextFrame = Clock::now();
    long frames = 0;
    while (!g_quit.load()) {
        deliverApplicationEvents();
        if (g_quitAsked.exchange(false) && QN::applicationMayQuit()) {
            break;
        }
        if (view != nullptr && !view->pollEvents()) {
            break;
        }
        if (options.frames >= 0) {
            if (frames >= options.frames) {
                break;
            }
            director->step();
        } else {
            director->mainLoop();
        }
        ++frames;
        if (view != nullptr && !view->isHeadless()) {
            view->present();
        }
        if (options.frames < 0) {
            auto interval = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(director->getAnimationInterval()));
            nextFrame += interval;
            auto now = Clock::now();
            if (nextFrame < now) {
                nextFrame = now;  // a slow frame: do not try to catch up by rushing
            } else {
                std::this_thread::sleep_until(nextFrame);
            }
        }
    }
    QN::applicationWillExit();
    engine::log("main: frame loop ended after %ld frames", frames);
    return 0;
}

}  // namespace

extern "C" {

// ---- the activity ------------------------------------------------------------------------------

JNIEXPORT void JNICALL Java_com_nimbusforge_towerfair_TowerFair_nativeInit(JNIEnv* env, jclass,
                                                                           jobjectArray flags) {
    engine::log("main: native initialisation");
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) == JNI_OK) {
        NativeInvoker::getInstance()->setJavaVM(vm);
    }
    std::vector<std::string> arguments;
    jsize count = flags != nullptr ? env->GetArrayLength(flags) : 0;
    for (jsize i = 0; i < count; ++i) {
        auto flag = static_cast<jstring>(env->GetObjectArrayElement(flags, i));
        arguments.push_back(toString(env, flag));
        env->DeleteLocalRef(flag);
    }
    // The start-up trace begins here, before the game reads its own flags at its launch.
    engine::startup::enable(std::find(arguments.begin(), arguments.end(), "--log-startup") !=
                            arguments.end());
    engine::startup::step("native library loaded");
    QN::LaunchOptions::addUsage(kLauncherUsage);
    std::vector<std::string> errors;
    QN::LaunchOptions options = QN::LaunchOptions::parse(arguments, &errors);
    // Paths are the player's, relative to where the game was started, not to the resources.
    options.writablePath = absoluteFromStart(options.writablePath);
    options.scriptPath = absoluteFromStart(options.scriptPath);
    if (!options.scriptPath.empty() && !isReadableFile(options.scriptPath)) {
        errors.push_back("--script " + options.scriptPath + " is not a readable file");
    }
    if (!errors.empty() && !options.help) {
        refuseToStart(errors.front());
    }
    if (!options.writablePath.empty()) {
        engine::FileUtils::getInstance()->setWritablePath(options.writablePath);
    }
    if (!options.resourcePath.empty() && chdir(options.resourcePath.c_str()) != 0) {
        engine::log("main: cannot enter the resource tree %s", options.resourcePath.c_str());
    }
    QN::LaunchOptions::setCurrent(options);
    g_quit.store(false);
    g_quitAsked.store(false);
    std::lock_guard<std::mutex> lock(g_hostMutex);
    g_hostReady = false;
}

// Holds the calling Java thread for the whole run and returns the loop's status.
JNIEXPORT jint JNICALL Java_com_nimbusforge_towerfair_TowerFair_nativeRun(JNIEnv*, jclass) {
    return runFrameLoop();
}

JNIEXPORT void JNICALL Java_com_nimbusforge_towerfair_TowerFair_nativeHostReady(JNIEnv*, jclass) {
    // The flag changes under the mutex so that it cannot slip in between waitForHost's test and
    // its sleep, where the notification would be lost.
    std::lock_guard<std::mutex> lock(g_hostMutex);
    g_hostReady = true;
    g_hostChanged.notify_all();
}

// Ends a wait for the host as well as a running loop. A running loop notices at its next pass, so
// the current frame is still finished.
JNIEXPORT void JNICALL Java_com_nimbusforge_towerfair_TowerFair_nativeQuit(JNIEnv*, jclass) {
    std::lock_guard<std::mutex> lock(g_hostMutex);
    g_quit.store(true);
    g_hostChanged.notify_all();
}

JNIEXPORT void JNICALL Java_com_nimbusforge_towerfair_TowerFair_nativeQuitAsked(JNIEnv*, jclass) {
    g_quitAsked.store(true);
}

// May come from another thread than the loop's: it only counts, and the game's handlers run later
// on the loop's thread.
JNIEXPORT void JNICALL Java_com_nimbusforge_towerfair_TowerFair_nativeOnPause(JNIEnv*, jclass) {
    g_pendingBackground.fetch_add(1);
}

JNIEXPORT void JNICALL Java_com_nimbusforge_towerfair_TowerFair_nativeOnResume(JNIEnv*, jclass) {
    g_pendingForeground.fetch_add(1);
}

// ---- the bridge --------------------------------------------------------------------------------

JNIEXPORT void JNICALL Java_com_nimbusforge_component_jni_NativeInvoker_javaInvokeCppAsync(
    JNIEnv* env, jclass, jstring message) {
    NativeInvoker::getInstance()->receiveJavaAsyncRequest(toString(env, message));
}

JNIEXPORT jstring JNICALL Java_com_nimbusforge_component_jni_NativeInvoker_javaInvokeCppSync(
    JNIEnv* env, jclass, jstring message) {
    // Runs on the calling Java thread, which waits until the answer is ready.
    std::string result = NativeInvoker::getInstance()->invokeSyncByNative(toString(env, message));
    return engine::JniHelper::newString(env, result);
}

JNIEXPORT void JNICALL Java_com_nimbusforge_component_jni_NativeInvoker_cppInvokeJavaAsyncCallback(
    JNIEnv* env, jclass, jstring message) {
    NativeInvoker::getInstance()->receiveJavaAnswer(toString(env, message));
}

JNIEXPORT void JNICALL Java_com_nimbusforge_component_common_AndroidPlatformInfo_setInfo(
    JNIEnv* env, jclass, jstring key, jstring value) {
    PlatFormInfo::getInstance()->setInfo(toString(env, key), toString(env, value));
}

JNIEXPORT void JNICALL
Java_com_nimbusforge_component_marketchannel_MarketChannelJniIniter_setupConfig(JNIEnv* env, jclass,
                                                                                jstring key,
                                                                                jstring value) {
    QN::MarketChannelConfMgr::getInstance()->setConfig(toString(env, key), toString(env, value));
}

JNIEXPORT void JNICALL Java_com_nimbusforge_towerfair_QNJniHelper_cb(JNIEnv* env, jclass,
                                                                     jstring result) {
    QNJniHelper::cb(toString(env, result));
}

JNIEXPORT void JNICALL
Java_com_nimbusforge_towerfair_addons_offerwall_OfferWallCommon_consumePoints(JNIEnv*, jclass,
                                                                              jint points) {
    engine::log("increase bux %d", static_cast<int>(points));
}

}  // extern "C"
