/*
 * These tests cover how the game starts, from single pieces to the whole program. The first ones
 * call the design resolution rule, the option parser, the resource loader and the event posts in
 * process; the last ones run the desktop launcher as a child command and judge it by exit status,
 * output and files. The in-process tests work on shared state: the director, the game clock, the
 * random source, the notification observers, the file search paths and the working directory.
 * Tests that change such state put it back at their end, so that the next one starts clean.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <memory>
#include <string>

#include "SourceTree.h"
#include "TempDir.h"
#include "app/AppManager.h"
#include "app/GameApplication.h"
#include "app/GameOptions.h"
#include "core/GameClock.h"
#include "core/GameRandom.h"
#include "core/GameWallClock.h"
#include "core/NotificationManager.h"
#include "core/NotificationStatus.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Node.h"
#include "views/ResourceManager.h"

namespace {

// Callers append relative names directly, as in repoDir() + "content/layouts/...", so the returned
// path has to end with a slash.
std::string repoDir() {
    return testsupport::sourceDir();
}

std::string buildDir() {
    return testsupport::buildDir();
}

// The design width stays 480 and the height follows the frame's ratio: 1080x2340 gives 480 * 2340
// / 1080 = 1040. When that height would fall below 796.8, the design stays at 796.8 and the policy
// changes from FixedWidth to ShowAll.
TEST(DesignResolution, FollowsTheFrameRatio) {
    struct Case {
        float width, height;
        float designHeight;
        engine::ResolutionPolicy policy;
    };
    // The 796 and 797 rows sit on either side of the 796.8 limit. The landscape and square frames
    // would give 288 and 480, well under it, and the 0x0 frame has no ratio at all, yet must still
    // produce the fallback.
    const Case cases[] = {
        {480, 800, 800.0f, engine::ResolutionPolicy::FixedWidth},
        {480, 796, 796.8f, engine::ResolutionPolicy::ShowAll},
        {480, 797, 797.0f, engine::ResolutionPolicy::FixedWidth},
        {1080, 2340, 1040.0f, engine::ResolutionPolicy::FixedWidth},
        {800, 480, 796.8f, engine::ResolutionPolicy::ShowAll},
        {600, 600, 796.8f, engine::ResolutionPolicy::ShowAll},
        {0, 0, 796.8f, engine::ResolutionPolicy::ShowAll},
    };
    for (const Case& c : cases) {
        const auto design = AppManager::designResolutionFor({c.width, c.height});
        EXPECT_FLOAT_EQ(design.size.width, 480) << c.width << "x" << c.height;
        // The tolerance absorbs float rounding in the division while still telling 796.8 from 797.
        EXPECT_NEAR(design.size.height, c.designHeight, 0.01f) << c.width << "x" << c.height;
        EXPECT_EQ(design.policy, c.policy) << c.width << "x" << c.height;
    }
}

TEST(GameCommandLine, ParsesTheGamesFlags) {
    std::vector<std::string> errors;
    GameOptions options = GameOptions::parse(
        {"--headless", "--frame-size", "720x1280", "--writable-dir", "/tmp/w", "--script", "s.txt",
         "--clock", "1700000000", "--seed", "42", "--host-only", "x"},
        &errors);
    // The list ends with --host-only x, which matches no game option, and the parse still reports
    // no error: flags meant for others are passed over.
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frameWidth, 720);
    EXPECT_EQ(options.frameHeight, 1280);
    EXPECT_EQ(options.writableDir, "/tmp/w");
    EXPECT_EQ(options.scriptPath, "s.txt");
    EXPECT_EQ(options.clockEpoch, 1700000000);
    EXPECT_EQ(options.seed, 42u);
    EXPECT_FALSE(options.help);
    // The error list is optional, so a null pointer is accepted here.
    EXPECT_TRUE(GameOptions::parse({"--help"}, nullptr).help);
}

// Two spellings write to the same field, so the order on the command line decides, not the
// spelling. The third case puts the short spelling last to show that --writable-dir has no
// precedence; fields without a flag keep 480x800 and an empty directory.
TEST(GameCommandLine, HostSpellingsAreAliasesAndTheLastValueWins) {
    const struct {
        std::vector<std::string> flags;
        int width, height;
        std::string writable;
    } cases[] = {
        {{"--size", "600x900", "--writable", "/tmp/a"}, 600, 900, "/tmp/a"},
        {{"--size", "600x900", "--frame-size", "720x1280"}, 720, 1280, ""},
        {{"--writable-dir", "/tmp/b", "--writable", "/tmp/a"}, 480, 800, "/tmp/a"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        const GameOptions options = GameOptions::parse(c.flags, &errors);
        EXPECT_TRUE(errors.empty()) << c.flags[0];
        EXPECT_EQ(options.frameWidth, c.width) << c.flags[0];
        EXPECT_EQ(options.frameHeight, c.height) << c.flags[0];
        EXPECT_EQ(options.writableDir, c.writable) << c.flags[0];
    }
}

TEST(GameCommandLine, MalformedValuesKeepTheDefaults) {
    // Each row holds one mistake. 8x8 is well formed but refused for its size, an empty seed
    // counts as malformed rather than as zero, and the last row has a flag with its value missing.
    const std::vector<std::vector<std::string>> bad = {
        {"--frame-size", "480"},
        {"--frame-size", "8x8"},
        {"--frame-size", "480x800x2"},
        {"--clock", "-5"},
        {"--clock", "soon"},
        {"--seed", "1.5"},
        {"--seed", ""},
        {"--script"},
    };
    for (const auto& flags : bad) {
        std::vector<std::string> errors;
        GameOptions options = GameOptions::parse(flags, &errors);
        // Exactly one error per mistake: a bad value must be neither swallowed nor reported twice.
        EXPECT_EQ(errors.size(), 1u) << flags[0];
        EXPECT_EQ(options.frameWidth, 480) << flags[0];
        EXPECT_EQ(options.frameHeight, 800) << flags[0];
        EXPECT_FALSE(options.clockEpoch) << flags[0];
        EXPECT_FALSE(options.seed) << flags[0];
        EXPECT_TRUE(options.scriptPath.empty()) << flags[0];
    }
}

TEST(GameCommandLine, ClockAndSeedMakeRunsReproducible) {
    engine::Director::getInstance()->reset();
    GameOptions options;
    options.clockEpoch = 1700000000;
    options.seed = 7;
    GameApplication::applyOptions(options);
    EXPECT_EQ(gameNow(), 1700000000);
    // The clock counts whole seconds, so 2.5 seconds of game time move it by 2.
    engine::Director::getInstance()->advance(2.5f);
    EXPECT_EQ(gameNow(), 1700000002);
    // A jump adds to the time already played: 1700000000 + 2 + 3600 = 1700003602.
    GameWallClock::jump(3600);
    EXPECT_EQ(gameNow(), 1700003602);
    std::vector<unsigned> first;
    for (int i = 0; i < 8; ++i) {
        first.push_back(gameRandom(1, 100));
    }
    // Applying the same options again drops both the advance and the jump, and reseeds the
    // generator, so the eight draws must come out again in the same order.
    GameApplication::applyOptions(options);
    EXPECT_EQ(gameNow(), 1700000000) << "a new launch starts the clock again";
    for (unsigned value : first) {
        EXPECT_EQ(gameRandom(1, 100), value);
    }
    // The clock and random source serve the whole process; left installed, they would give later
    // tests a fixed time and a predictable sequence.
    GameWallClock::uninstall();
    setRandomSource(nullptr);
    engine::Director::getInstance()->reset();
}

TEST(ResourceManagerStart, SearchPathsAndTheMainLayout) {
    const std::vector<std::string> paths = ResourceManager::searchPaths();
    // Checked with ASSERT because the next lines index the first two entries. Further paths may
    // follow them.
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[0], "images");
    EXPECT_EQ(paths[1], "layouts");

    // From a resource tree whose layouts folder holds the main layout.
    testsupport::TempDir tree;
    ASSERT_EQ(::mkdir((tree.path() + "layouts").c_str(), 0755), 0);
    testsupport::writeFile(
        tree.file("layouts/MainScene.layout.json"),
        testsupport::readFile(repoDir() + "content/layouts/MainScene.layout.json"));
    // The resource names are relative, so the test moves into its own tree and needs the old
    // directory to return to.
    char previous[PATH_MAX] = {};
    ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(::chdir(tree.path().c_str()), 0);
    EXPECT_EQ(ResourceManager::getInstance()->init(), 0);
    engine::Node* layout = ResourceManager::getInstance()->mainLayout;
    ASSERT_NE(layout, nullptr);
    EXPECT_NE(layout->findChildByName("mainScroll"), nullptr);
    // A second init succeeds without building a new layout: the pointer held by the manager must
    // be the same node.
    EXPECT_EQ(ResourceManager::getInstance()->init(), 0);
    EXPECT_EQ(ResourceManager::getInstance()->mainLayout, layout) << "loaded once";
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist("layouts/MainScene.layout.json"))
        << "names from the top of the tree still resolve";
    ASSERT_EQ(::chdir(previous), 0);
    // The search paths belong to the shared FileUtils and would otherwise affect file lookups in
    // later tests.
    engine::FileUtils::getInstance()->setSearchPaths({});
}

TEST(AppManagerEvents, BackgroundAndForegroundPostSystemStatus) {
    NotificationManager::getInstance()->reset();
    // Nobody listens yet: the post reaches no one and changes nothing.
    AppManager::getInstance()->onEnterBackground();
    std::vector<int> seen;
    // Only the address matters, as the observer's identity; the value is never read.
    int observer = 0;
    for (SystemStatus status : {SystemStatus::EnterBackground, SystemStatus::EnterForeground}) {
        NotificationManager::getInstance()->addObserver(
            status,
            [&seen](SystemStatus const& s, void* sender, void* payload) {
                EXPECT_EQ(sender, nullptr);
                EXPECT_EQ(payload, nullptr);
                seen.push_back(static_cast<int>(s));
            },
            &observer, nullptr, PriorityLevel3);
    }
    AppManager::getInstance()->onEnterBackground();
    AppManager::getInstance()->onEnterForeground();
    // One entry per event, in call order. The background post made before anyone listened must not
    // turn up here as an extra 0, so posts are not kept for later observers.
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    // The callbacks hold a reference to the local seen, so they have to be removed before it goes
    // out of scope.
    NotificationManager::getInstance()->reset();
}

// Width and height of a PNG picture, or 0x0.
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
    // Width and height are the big-endian words at bytes 16 and 20, after the signature and the
    // header chunk's length and name, so 24 bytes are the least that can be read. The letters PNG
    // follow one leading signature byte.
    if (png.size() < 24 || png.substr(1, 3) != "PNG") {
        return {0, 0};
    }
    auto word = [&png](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // The cast keeps bytes above 127 from being sign-extended into the upper bits. A width
            // of 480 is stored as 00 00 01 E0, which gives 1 * 256 + 224.
            value = value << 8 | static_cast<unsigned char>(png[at + i]);
        }
        return value;
    };
    return {word(16), word(20)};
}

// Counts a flag only as a whole word, so that "--writable" is not found inside "--writable-dir".
// It must follow a space, an opening bracket or the start of the text, and must not run on into a
// dash or a letter.
std::size_t occurrences(const std::string& text, const std::string& flag) {
    std::size_t count = 0;
    for (std::size_t at = text.find(flag); at != std::string::npos; at = text.find(flag, at + 1)) {
        const std::size_t end = at + flag.size();
        const bool whole = (at == 0 || text[at - 1] == ' ' || text[at - 1] == '(') &&
                           (end == text.size() || (text[end] != '-' && !std::isalpha(text[end])));
        count += whole ? 1 : 0;
    }
    return count;
}

// Returns an empty string when the launcher is absent or not executable, which callers take as the
// signal to skip.
std::string launcherPath() {
    const std::string launcher = buildDir() + "bin/bazaarium";
    return ::access(launcher.c_str(), X_OK) == 0 ? launcher : "";
}

// The one command line: the launcher's help names every flag of the host, the Java launcher and
// the game once, and starts nothing.
TEST(HeadlessStart, HelpListsEveryFlagOnceAndStartsNothing) {
    const std::string launcher = launcherPath();
    if (launcher.empty()) {
        GTEST_SKIP() << "no desktop launcher in this build";
    }
    testsupport::TempDir dir;
    std::string output;
    // The writable directory is named so that any log the run did create would land where the test
    // looks for it. Error output is merged into the captured text.
    const int status = testsupport::runCommand(
        launcher + " --help --writable-dir " + dir.file("home") + " 2>&1", &output);
    EXPECT_EQ(status, 0) << output;
    for (const char* flag : {"--window", "--headless", "--frame-size", "--size", "--writable-dir",
                             "--writable", "--resources", "--script", "--frames", "--clock",
                             "--seed", "--host-settings", "--library", "--help"}) {
        EXPECT_EQ(occurrences(output, flag), 1u) << flag << " in\n" << output;
    }
    EXPECT_EQ(output.find("BuildingSceneView"), std::string::npos) << output;
    EXPECT_NE(::access(dir.file("home/host.log").c_str(), F_OK), 0) << "no log for a help run";
}

// The whole start from the host's entry: the desktop launcher, headless, with a script that
// waits ten seconds and takes a screenshot of the building scene.
TEST(HeadlessStart, ScriptReachesTheBuildingSceneAndWritesThePicture) {
    const std::string launcher = launcherPath();
    if (launcher.empty()) {
        GTEST_SKIP() << "no desktop launcher in this build";
    }
    testsupport::TempDir dir;
    const std::string shot = dir.file("shot.png");
    testsupport::writeFile(dir.file("start.txt"), "wait 10\nscreenshot " + shot + "\n");
    std::string output;
    const int status = testsupport::runCommand(
        launcher + " --headless --frame-size 480x800 --writable-dir " + dir.file("home") +
            " --clock 1700000000 --seed 1 --script " + dir.file("start.txt") + " 2>&1",
        &output);
    EXPECT_EQ(status, 0) << output;
    const std::string png = testsupport::readFile(shot);
    // A missing or nearly empty picture stops the test here, with the launcher's output as the
    // explanation.
    ASSERT_GT(png.size(), 1000u) << output;
    EXPECT_EQ(pngSize(png), std::make_pair(480u, 800u));
    EXPECT_NE(output.find("BuildingSceneView: on the stage"), std::string::npos)
        << "the start flow reaches the building scene\n"
        << output;
    EXPECT_EQ(output.find("is not applied"), std::string::npos) << output;
    EXPECT_EQ(::access(dir.file("home/host.log").c_str(), F_OK), 0)
        << "the Java host keeps its log in the same writable directory";

    // The frame size opens the host's frame, under either spelling, and the host's log follows
    // the writable directory's older spelling too.
    const struct {
        // The text ends with the writable directory's flag, because the directory itself is
        // appended right after it.
        const char* flags;
        unsigned width, height;
    } sizes[] = {{"--frame-size 360x640 --writable-dir", 360, 640},
                 {"--size 400x720 --writable", 400, 720}};
    for (const auto& size : sizes) {
        // Each run gets a fresh directory, so a log or picture from an earlier run cannot satisfy
        // the checks.
        testsupport::TempDir other;
        const std::string picture = other.file("shot.png");
        testsupport::writeFile(other.file("shot.txt"), "wait 1\nscreenshot " + picture + "\n");
        std::string log;
        EXPECT_EQ(testsupport::runCommand(launcher + " --headless " + size.flags + " " +
                                              other.file("home") + " --script " +
                                              other.file("shot.txt") + " 2>&1",
                                          &log),
                  0)
            << log;
        EXPECT_EQ(pngSize(testsupport::readFile(picture)), std::make_pair(size.width, size.height))
            << size.flags << "\n"
            << log;
        EXPECT_EQ(log.find("is not applied"), std::string::npos) << log;
        EXPECT_EQ(::access(other.file("home/host.log").c_str(), F_OK), 0) << size.flags;
    }

    // A script that cannot be read is a failed start.
    EXPECT_NE(testsupport::runCommand(launcher + " --headless --script " + dir.file("none.txt") +
                                      " --writable-dir " + dir.file("home") + " >/dev/null 2>&1"),
              0);
}

}  // namespace
