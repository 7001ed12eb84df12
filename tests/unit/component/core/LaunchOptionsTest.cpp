/*
 * Checks how command-line flags become QN::LaunchOptions and how a window is fitted to the screen.
 * Parsing does not stop at a bad flag: it keeps the value it had, adds a message to the error list
 * and passes flags meant for other readers on in unknown. Lines given to addUsage stay for the
 * rest of the process and also affect parsing, so the tests add flags with names of their own.
 */
#include <gtest/gtest.h>

#include "component/core/LaunchOptions.h"

TEST(LaunchOptionsTest, FlagsAndTheirFallbacks) {
    struct Case {
        std::vector<std::string> flags;
        bool headless;
        int width, height;
        long frames;
        std::size_t errors;
    };
    // The defaults are 480x800 and -1 frames. --size and --frame-size set the same value and the
    // later one wins, just as --window undoes an earlier --headless. A bad value counts as one
    // error and changes nothing: after "720x1280" and then "bad" the size is still 720x1280.
    const Case cases[] = {
        {{}, false, 480, 800, -1, 0},
        {{"--headless", "--frame-size", "720x1280", "--frames", "90"}, true, 720, 1280, 90, 0},
        {{"--size", "720x1280"}, false, 720, 1280, -1, 0},
        {{"--size", "600x900", "--frame-size", "720x1280"}, false, 720, 1280, -1, 0},
        {{"--frame-size", "720x1280", "--size", "600x900"}, false, 600, 900, -1, 0},
        {{"--headless", "--window"}, false, 480, 800, -1, 0},
        {{"--frame-size", "720"}, false, 480, 800, -1, 1},
        {{"--frame-size", "0x0"}, false, 480, 800, -1, 1},
        {{"--size", "99999x5"}, false, 480, 800, -1, 1},
        {{"--frame-size", "12ax40"}, false, 480, 800, -1, 1},
        {{"--frame-size", "720x1280", "--frame-size", "bad"}, false, 720, 1280, -1, 1},
        {{"--frame-size"}, false, 480, 800, -1, 1},
        {{"--frames", "-3"}, false, 480, 800, -1, 1},
        {{"--frames", "lots"}, false, 480, 800, -1, 1},
        {{"--frames"}, false, 480, 800, -1, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        auto options = QN::LaunchOptions::parse(c.flags, &errors);
        std::string label;
        for (const auto& flag : c.flags) {
            label += flag + " ";
        }
        EXPECT_EQ(options.headless, c.headless) << label;
        EXPECT_EQ(options.frameWidth, c.width) << label;
        EXPECT_EQ(options.frameHeight, c.height) << label;
        EXPECT_EQ(options.frames, c.frames) << label;
        EXPECT_EQ(errors.size(), c.errors) << label;
        // Flags with bad or absent values are still known ones, so they show up as errors and not
        // here.
        EXPECT_TRUE(options.unknown.empty()) << label;
    }
}

TEST(LaunchOptionsTest, AWindowWithoutAFrameSizeFitsTheScreen) {
    struct Case {
        std::vector<std::string> flags;
        int screenWidth, screenHeight;
        int width, height;
    };
    // The full size is 1.2 times the default, 576x960, and the 3:5 shape is kept. On 1366x768, 95
    // % of the height is 729.6, giving 730, and 730 x 3/5 = 438. On a screen 500 wide the height
    // is 500 x 5/3 = 833, and 833 x 3/5 = 499.8 ends as 499.
    const Case cases[] = {
        {{}, 1920, 1080, 576, 960},                            // room enough: the full size
        {{}, 1366, 768, 438, 730},                             // 95 % of a low screen's height
        {{}, 500, 2000, 499, 833},                             // a narrow screen's width
        {{}, 0, 0, 576, 960},                                  // no screen known
        {{"--frame-size", "720x1280"}, 1366, 768, 720, 1280},  // a given size stays
        {{"--headless"}, 1366, 768, 480, 800},                 // a headless frame stays
    };
    for (const auto& c : cases) {
        // A null error list is accepted by parse when the caller does not want the messages.
        auto options = QN::LaunchOptions::parse(c.flags, nullptr);
        options.fitWindowTo(c.screenWidth, c.screenHeight);
        EXPECT_EQ(options.frameWidth, c.width) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(options.frameHeight, c.height) << c.screenWidth << "x" << c.screenHeight;
    }
}

TEST(LaunchOptionsTest, WritableDirectoryUnderBothSpellingsAndFlagsLeftToOthers) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> writable = {
        {{"--writable-dir", "/tmp/w"}, "/tmp/w"},
        {{"--writable", "/tmp/a"}, "/tmp/a"},
        {{"--writable", "/tmp/a", "--writable-dir", "/tmp/b"}, "/tmp/b"},
    };
    for (const auto& [flags, path] : writable) {
        EXPECT_EQ(QN::LaunchOptions::parse(flags, nullptr).writablePath, path) << flags.back();
    }

    // A value-taking flag that another side added to the help text keeps its value with it,
    // even when the value looks like a flag of the host's.
    QN::LaunchOptions::addUsage("  --test-only-dir DIR    a flag of another reader\n");
    auto options = QN::LaunchOptions::parse({"--resources", "/r", "--script", "s.txt",
                                             "--test-only-dir", "--headless", "--seed", "5", "-h"},
                                            nullptr);
    EXPECT_EQ(options.resourcePath, "/r");
    EXPECT_EQ(options.scriptPath, "s.txt");
    // This --headless was taken as the value of --test-only-dir, so it sets nothing here and is
    // handed on right after its flag.
    EXPECT_FALSE(options.headless);
    EXPECT_TRUE(options.help);
    EXPECT_EQ(options.unknown,
              (std::vector<std::string>{"--test-only-dir", "--headless", "--seed", "5"}));
    const std::string usage = QN::LaunchOptions::usage();
    EXPECT_NE(usage.find("--test-only-dir DIR"), std::string::npos);
    QN::LaunchOptions::addUsage("  --test-only-dir DIR    a flag of another reader\n");
    EXPECT_EQ(QN::LaunchOptions::usage(), usage) << "lines added twice are listed once";
}

TEST(LaunchOptionsTest, UnknownFlagsAndMissingValuesAreErrorsNamingTheFlag) {
    // Must come before parsing: the added line is what makes --test-known a known flag, so the
    // last case yields no error.
    QN::LaunchOptions::addUsage("  --test-known N         a flag of another reader\n");
    // A flag of the host's own does not swallow another flag as its value, so --script before
    // --headless lacks one. "-5" is no flag, so --frames does take it and then refuses it as a
    // count.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown flag --bogus (--help lists them)"},
        {{"--headless", "-x"}, "unknown flag -x (--help lists them)"},
        {{"--script", "--headless"}, "--script needs a value"},
        {{"--frames", "-5"}, "--frames wants a count, not -5"},
        {{"--test-known", "3"}, ""},
    };
    for (const auto& [flags, error] : cases) {
        std::vector<std::string> errors;
        QN::LaunchOptions::parse(flags, &errors);
        // Only the first message is compared; an empty expected text stands for no error at all.
        EXPECT_EQ(errors.empty() ? "" : errors.front(), error) << flags.front();
    }
}
