#pragma once

#include <string>
#include <vector>

namespace QN {

// The desktop program's command line as the host hands it to the initialisation entry. The
// host and the game read the same flags in the same spelling; the flags the host does not
// act on (the game's own, and the Java launcher's) are kept in `unknown`, in their order.
//   --window | --headless      a window (the default) or an off-screen frame
//   --frame-size WxH           the frame size in pixels (480x800 by default); alias --size
//   --writable-dir DIR         the writable directory; alias --writable
//   --resources DIR            the resource tree (the working directory of the game)
//   --script FILE              an automation script for the game to play
//   --frames N                 headless only: run exactly N frames of the fixed interval, then end
//   --help                     print every flag and end (also -h)
// A flag given twice takes its last value.
struct LaunchOptions {
    bool headless = false;
    int frameWidth = 480;
    int frameHeight = 800;
    bool frameSizeGiven = false;  // --frame-size was on the command line
    std::string writablePath;
    std::string resourcePath;
    std::string scriptPath;
    long frames = -1;  // -1: run until the game quits
    bool help = false;
    std::vector<std::string> unknown;

    // Parses the flags; a malformed or missing value keeps the default and adds a line naming
    // the flag to `errors`, and so does a flag neither the host nor the help text's added
    // lines know (it is still kept in `unknown`).
    static LaunchOptions parse(const std::vector<std::string>& flags,
                               std::vector<std::string>* errors);

    // A window opened without --frame-size is a phone's 3:5 screen of 576 x 960, so that the
    // 480-point design area is 800 points high, scaled down to fit the part of the screen a
    // window may take (95 % of its height); a screen of 0 x 0 is one not known. A given frame
    // size, and a headless frame, stay as they are.
    static constexpr int kWindowWidth = 576;
    static constexpr int kWindowHeight = 960;
    void fitWindowTo(int screenWidth, int screenHeight);

    // The help text: every flag of the program once, the host's first, then the lines that
    // others added (the game's flags, the launcher's).
    static std::string usage();
    // Adds lines of the form "  --flag VALUE   what it does\n" to the help text. Flags that
    // take a value and appear here are kept together with their value in `unknown`.
    static void addUsage(const std::string& lines);

    static const LaunchOptions& current();
    static void setCurrent(const LaunchOptions& options);
};

}  // namespace QN
