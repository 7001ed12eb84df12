#pragma once

#include <optional>
#include <string>
#include <vector>

// The game's command line, as the desktop launcher passes it through. The host reads the same
// line first (QN::LaunchOptions) in the same spelling:
//   --headless            no window; an off-screen frame
//   --frame-size WxH      the frame in pixels (480x800 by default); alias --size
//   --writable-dir DIR    where the save file and the device settings go; alias --writable
//   --script FILE         play an automation script, then end (headless: exit status 0)
//   --clock EPOCH         a virtual wall clock starting at EPOCH seconds, moving with game time
//   --seed N              reproducible random draws
//   --language NAME       the system's language (a browser's "zh-CN"; the desktop reads the
//                         locale); the language chosen in the settings box comes first
//   --help                print every flag of the program and end
// A flag given twice takes its last value.
struct GameOptions {
    bool headless = false;
    int frameWidth = 480;
    int frameHeight = 800;
    std::string writableDir;
    std::string scriptPath;
    std::optional<long long> clockEpoch;
    std::optional<unsigned long long> seed;
    std::string language;
    bool help = false;
    bool logStartup = false;  // a log line with the elapsed time of each start-up step

    // Flags the game does not know are left to the host and ignored here. A malformed value
    // keeps the default and adds a line to `errors`.
    static GameOptions parse(const std::vector<std::string>& flags,
                             std::vector<std::string>* errors);
    // The game's own lines of the help text (the flags the host does not read).
    static const char* usageLines();
    // The whole program's help text, the host's flags included.
    static std::string usage();

    static const GameOptions& current();
    static void setCurrent(const GameOptions& options);
};
