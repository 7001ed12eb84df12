#include "app/GameApplication.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "app/AppManager.h"
#include "app/GameOptions.h"
#include "component/core/ApplicationEvents.h"
#include "component/core/LaunchOptions.h"
#include "component/utils/CommonUtils.h"
#include "core/GameRandom.h"
#include "core/GameWallClock.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/StartupTrace.h"
#include "engine/scene/Stage.h"
#include "views/ResourceManager.h"

namespace {

// Ends the process from inside the launch, so neither the frame loop nor its exit event follows.
// _Exit need not flush buffered output, hence the two flushes.
[[noreturn]] void exitNow(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// Ends the host's frame loop after this frame: the host then returns status 0.
void endRun() {
    if (engine::View* view = engine::Stage::getInstance()->getView(); view != nullptr) {
        view->requestClose();
    }
    engine::Stage::getInstance()->end();
}

// Reads the main layout the game's scenes are built from. Without a whole one the game cannot
// start: one line saying why, and exit status 1 (rather than the splash for ever). A tree with
// no main layout at all (the host's own tests run the library without the game's content) is
// only logged, unless a script is to play.
void loadMainLayout(bool scripted) {
    ResourceManager* resources = ResourceManager::getInstance();
    resources->init();
    engine::startup::step("main layout read");
    if (resources->mainLayout.empty() && (scripted || !resources->mainLayoutMissing())) {
        engine::log("main: the game cannot start without its main layout");
        std::fprintf(stderr, "bazaarium: the game cannot start without its main layout (%s)\n",
                     resources->mainLayoutProblem().c_str());
        exitNow(1);
    }
}

// Initialising this constant runs install() while the library's static objects are set up, before
// the host can launch anything. The comma expression just supplies a value to store.
[[maybe_unused]] const bool g_installed = (GameApplication::install(), true);

}  // namespace

GameApplication* GameApplication::getInstance() {
    static auto* instance = new GameApplication();
    return instance;
}

void GameApplication::install() {
    QN::GameApplicationHandlers handlers;
    handlers.launched = [] {
        return GameApplication::getInstance()->applicationDidFinishLaunching();
    };
    handlers.enteredBackground = [] {
        GameApplication::getInstance()->applicationDidEnterBackground();
    };
    handlers.willEnterForeground = [] {
        GameApplication::getInstance()->applicationWillEnterForeground();
    };
    handlers.willExit = [] { AppManager::getInstance()->onWillExit(); };
    handlers.mayQuit = [] { return AppManager::getInstance()->mayQuit(); };
    QN::setGameApplicationHandlers(std::move(handlers));
    QN::LaunchOptions::addUsage(GameOptions::usageLines());
}

// The frame size is passed on even when the player gave none, so the game works with the host's
// size and not its own default. A headless 960 x 540 host with "--seed 7" left over yields:
// --headless --frame-size 960x540 --seed 7.
std::vector<std::string> GameApplication::gameFlagsFromHost() {
    const QN::LaunchOptions& host = QN::LaunchOptions::current();
    std::vector<std::string> flags;
    if (host.headless) {
        flags.emplace_back("--headless");
    }
    if (host.help) {
        flags.emplace_back("--help");
    }
    flags.emplace_back("--frame-size");
    flags.push_back(std::to_string(host.frameWidth) + "x" + std::to_string(host.frameHeight));
    if (!host.writablePath.empty()) {
        flags.emplace_back("--writable-dir");
        flags.push_back(host.writablePath);
    }
    if (!host.scriptPath.empty()) {
        flags.emplace_back("--script");
        flags.push_back(host.scriptPath);
    }
    // These go last, and GameOptions::parse lets a later value replace an earlier one.
    flags.insert(flags.end(), host.unknown.begin(), host.unknown.end());
    return flags;
}

void GameApplication::applyOptions(const GameOptions& options) {
    if (!options.writableDir.empty()) {
        engine::FileUtils::getInstance()->setWritablePath(options.writableDir);
    }
    // Tests whether a seed was given, not its value, so a seed of 0 counts too.
    if (options.seed) {
        // Shared ownership lets copies of the lambda below draw from one generator and continue a
        // single sequence. It also keeps the generator alive after this function returns.
        auto engine =
            std::make_shared<std::mt19937>(static_cast<std::mt19937::result_type>(*options.seed));
        setRandomSource(
            [engine](unsigned min, unsigned max) { return bucketDraw(*engine, min, max); });
        // The component library's own chance draws (the advert chances) follow the seed too.
        QN::CommonUtils::setRandomSeed(static_cast<long>(*options.seed));
    }
    GameWallClock::install(options.clockEpoch);
}

// An unreadable script returns 1 before any callback is replaced and leaves `quit` untouched, so
// the caller must initialise it.
int GameApplication::runScript(const std::string& path, bool* quit) {
    engine::ScriptDriver driver;
    if (!driver.loadFile(path)) {
        engine::log("main: cannot read the script %s", path.c_str());
        return 1;
    }
    driver.onWallClockJump = [](double seconds) { GameWallClock::jump(seconds); };
    auto* stage = engine::Stage::getInstance();
    auto savedBackground = stage->onEnterBackground;
    auto savedForeground = stage->onEnterForeground;
    // The script plays inside the launch call, before the host's loop starts delivering its
    // counted events. Calling the handlers directly lets the script see their effect at the step
    // that caused them; the host's callbacks are put back afterwards.
    stage->onEnterBackground = [] { QN::applicationDidEnterBackground(); };
    stage->onEnterForeground = [] { QN::applicationWillEnterForeground(); };
    const int status = driver.run();
    stage->onEnterBackground = savedBackground;
    stage->onEnterForeground = savedForeground;
    if (quit != nullptr) {
        *quit = driver.quitRequested();
    }
    return status;
}

bool GameApplication::applicationDidFinishLaunching() {
    std::vector<std::string> errors;
    GameOptions options = GameOptions::parse(gameFlagsFromHost(), &errors);
    GameOptions::setCurrent(options);
    engine::startup::enable(options.logStartup);
    engine::startup::step("native launch");
    if (options.help) {
        std::fputs(GameOptions::usage().c_str(), stdout);
        exitNow(0);
    }
    if (!errors.empty()) {
        // One line naming the flag, and the status of a command line not understood.
        std::fprintf(stderr, "bazaarium: %s\n", errors.front().c_str());
        exitNow(2);
    }
    const bool scripted = !options.scriptPath.empty();
    if (engine::View* view = engine::Stage::getInstance()->getView(); view != nullptr) {
        const engine::Size frame = view->getFrameSize();
        if (static_cast<int>(frame.width) != options.frameWidth ||
            static_cast<int>(frame.height) != options.frameHeight) {
            engine::log(
                "main: the frame was opened at %dx%d before the launch; --frame-size "
                "%dx%d is not applied",
                static_cast<int>(frame.width), static_cast<int>(frame.height), options.frameWidth,
                options.frameHeight);
        }
    }
    applyOptions(options);

    AppManager::getInstance()->onLaunched();
    engine::startup::step("modules started");
    if (!scripted) {
        // The splash is on the stage: it is shown first, and the layout read behind it.
        engine::Stage::getInstance()->afterFirstFrame([] { loadMainLayout(false); });
        return true;
    }
    // A script plays at once: everything it may touch is read first.
    loadMainLayout(true);
    bool quit = false;
    const int status = runScript(options.scriptPath, &quit);
    engine::log("main: the script ended with status %d", status);
    if (status != 0) {
        exitNow(status);
    }
    if (options.headless || quit) {
        endRun();
    }
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    AppManager::getInstance()->onEnterBackground();
}

void GameApplication::applicationWillEnterForeground() {
    AppManager::getInstance()->onEnterForeground();
}
