#pragma once

#include <optional>
#include <string>
#include <vector>

// The game's command line, as the desktop launcher passes it through:
//   --headless            no window; an off-screen frame
//   --frame-size WxH      the frame in pixels (480x800 by default)
//   --writable-dir DIR    where the save file and the device settings go
//   --script FILE         play an automation script, then end (headless: exit status 0)
//   --clock EPOCH         a virtual wall clock starting at EPOCH seconds, moving with game time
//   --seed N              reproducible random draws
//   --help                print this and end
struct GameOptions {
    bool headless = false;
    int frameWidth = 480;
    int frameHeight = 800;
    std::string writableDir;
    std::string scriptPath;
    std::optional<long long> clockEpoch;
    std::optional<unsigned long long> seed;
    bool help = false;

    // Flags the game does not know are left to the host and ignored here. A malformed value
    // keeps the default and adds a line to `errors`.
    static GameOptions parse(const std::vector<std::string>& flags,
                             std::vector<std::string>* errors);
    static const char* usage();

    static const GameOptions& current();
    static void setCurrent(const GameOptions& options);
};
