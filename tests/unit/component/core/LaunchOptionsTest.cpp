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
    const Case cases[] = {
        {{}, false, 480, 800, -1, 0},
        {{"--headless", "--size", "720x1280", "--frames", "90"}, true, 720, 1280, 90, 0},
        {{"--headless", "--window"}, false, 480, 800, -1, 0},
        {{"--size", "720"}, false, 480, 800, -1, 1},
        {{"--size", "0x0"}, false, 480, 800, -1, 1},
        {{"--size", "99999x5"}, false, 480, 800, -1, 1},
        {{"--size", "12ax40"}, false, 480, 800, -1, 1},
        {{"--frames", "-3"}, false, 480, 800, -1, 1},
        {{"--frames", "lots"}, false, 480, 800, -1, 1},
        {{"--frames"}, false, 480, 800, -1, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        auto options = QN::LaunchOptions::parse(c.flags, &errors);
        std::string label = c.flags.empty() ? "(none)" : c.flags.back();
        EXPECT_EQ(options.headless, c.headless) << label;
        EXPECT_EQ(options.frameWidth, c.width) << label;
        EXPECT_EQ(options.frameHeight, c.height) << label;
        EXPECT_EQ(options.frames, c.frames) << label;
        EXPECT_EQ(errors.size(), c.errors) << label;
    }
    auto options = QN::LaunchOptions::parse(
        {"--writable", "/tmp/w", "--resources", "/r", "--script", "s.txt", "--library", "x.so"},
        nullptr);
    EXPECT_EQ(options.writablePath, "/tmp/w");
    EXPECT_EQ(options.resourcePath, "/r");
    EXPECT_EQ(options.scriptPath, "s.txt");
    EXPECT_EQ(options.unknown, (std::vector<std::string>{"--library", "x.so"}));
}
