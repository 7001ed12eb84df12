#pragma once

#include <string>
#include <vector>

namespace QN {

// The command-line flags the host passed to the initialisation entry.
//   --window | --headless   a window (the default) or an off-screen frame
//   --size WxH              the frame size in pixels (480x800 by default)
//   --writable DIR          the writable directory
//   --resources DIR         the resource tree (the working directory of the game)
//   --script FILE           an automation script for the game to play
//   --frames N              headless only: run exactly N frames of the fixed interval, then end
// Unknown flags are kept in `unknown` and otherwise ignored (the host reads some of its own).
struct LaunchOptions {
    bool headless = false;
    int frameWidth = 480;
    int frameHeight = 800;
    std::string writablePath;
    std::string resourcePath;
    std::string scriptPath;
    long frames = -1;  // -1: run until the game quits
    std::vector<std::string> unknown;

    // Parses the flags; a malformed value keeps the default and adds a line to `errors`.
    static LaunchOptions parse(const std::vector<std::string>& flags,
                               std::vector<std::string>* errors);

    static const LaunchOptions& current();
    static void setCurrent(const LaunchOptions& options);
};

}  // namespace QN
