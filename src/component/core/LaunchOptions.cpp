/*
 * Turns command-line words into an options record, builds the help text and sizes the window. Two
 * function-local statics hold the shared state: the options in force and the usage lines that
 * other code has added. Those lines also steer parsing, because they decide which foreign flags
 * are accepted and which take a value, so addUsage has to run before parse. The parser only
 * returns a record; setCurrent is what publishes it. No lock guards either static.
 */
#include "component/core/LaunchOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace QN {

namespace {

// The whole text must be one number: from_chars skips no blanks and takes no "+", and the end
// check refuses "12x". A minus sign passes, so callers check the range. On "12x" the 12 has
// already been stored in out, so use out only after true.
bool parseLong(const std::string& text, long& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Splits at the first "x": "480x800" gives 480 and 800, while "480x800x2" fails because "800x2" is
// not a number. Width and height are written only once both halves have passed.
bool parseSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    long w = 0, h = 0;
    if (!parseLong(text.substr(0, x), w) || !parseLong(text.substr(x + 1), h)) {
        return false;
    }
    if (w < 16 || h < 16 || w > 16384 || h > 16384) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

LaunchOptions& currentOptions() {
    static LaunchOptions options;
    return options;
}

// Built on first use, so even a static initialiser in another file can add its lines.
std::string& addedUsage() {
    static std::string lines;
    return lines;
}

// A flag the added usage lines name: "  --flag ..." at the start of a line.
bool addedFlagKnown(const std::string& flag) {
    const std::string& lines = addedUsage();
    // The space or newline after the flag stops "--log" from matching a line about "--logfile".
    for (const std::string& key : {"  " + flag + " ", "  " + flag + "\n"}) {
        for (std::size_t at = lines.find(key); at != std::string::npos;
             at = lines.find(key, at + 1)) {
            // A flag mentioned inside another line's description does not count, so the search
            // moves on to the next match.
            if (at == 0 || lines[at - 1] == '\n') {
                return true;
            }
        }
    }
    return false;
}

// A flag of the added usage lines that takes a value: "  --flag VALUE  ...".
bool addedFlagTakesValue(const std::string& flag) {
    const std::string& lines = addedUsage();
    const std::string key = "  " + flag + " ";
    for (std::size_t at = lines.find(key); at != std::string::npos; at = lines.find(key, at + 1)) {
        if (at != 0 && lines[at - 1] != '\n') {
            continue;
        }
        // One space before the next word marks a value, two mark a description: "  --port N  text"
        // has "N" here and gives true, "  --mute  text" has a space and gives false. The first
        // line that starts with the flag decides.
        const std::size_t value = at + key.size();
        return value < lines.size() && lines[value] != ' ' && lines[value] != '\n';
    }
    return false;
}

}  // namespace

LaunchOptions LaunchOptions::parse(const std::vector<std::string>& flags,
                                   std::vector<std::string>* errors) {
    LaunchOptions options;
    // Errors never stop the parse; without a list to fill they are dropped.
    auto fail = [errors](const std::string& line) {
        if (errors != nullptr) {
            errors->push_back(line);
        }
    };
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::string& flag = flags[i];
        const bool hasValue = i + 1 < flags.size();
        if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--window") {
            options.headless = false;
        } else if (flag == "--help" || flag == "-h") {
            options.help = true;
        } else if (flag == "--frame-size" || flag == "--size" || flag == "--writable-dir" ||
                   flag == "--writable" || flag == "--resources" || flag == "--script" ||
                   flag == "--frames") {
            // A flag in the value's place means the value was left out.
            if (!hasValue || flags[i + 1].rfind("--", 0) == 0) {
                fail(flag + " needs a value");
                // The index stays on the flag, so the word in the value's place is parsed next as
                // a flag of its own.
                continue;
            }
            // Steps past the value, even one that is refused below, so it is not read again as a
            // flag.
            const std::string& value = flags[++i];
            if (flag == "--frame-size" || flag == "--size") {
                int width = 0, height = 0;
                if (parseSize(value, width, height)) {
                    options.frameWidth = width;
                    options.frameHeight = height;
                    options.frameSizeGiven = true;
                } else {
                    fail(flag + " wants WxH (16 to 16384 each), not " + value);
                }
            } else if (flag == "--writable-dir" || flag == "--writable") {
                options.writablePath = value;
            } else if (flag == "--resources") {
                options.resourcePath = value;
            } else if (flag == "--script") {
                options.scriptPath = value;
            } else {
                // A value such as "-5" has a single dash, so it gets past the missing-value test
                // and is refused here by the range check.
                long frames = -1;
                if (parseLong(value, frames) && frames >= 0) {
                    options.frames = frames;
                } else {
                    fail("--frames wants a count, not " + value);
                }
            }
        } else {
            // Flags another reader added to the help text are kept for it, with their value.
            if (!addedFlagKnown(flag)) {
                fail("unknown flag " + flag + " (--help lists them)");
            }
            options.unknown.push_back(flag);
            if (hasValue && addedFlagTakesValue(flag)) {
                // Moves the value along with its flag; otherwise the next round would report it as
                // an unknown flag.
                options.unknown.push_back(flags[++i]);
            }
        }
    }
    return options;
}

std::string LaunchOptions::usage() {
    return "usage: bazaarium [options]\n"
           "  --window | --headless  a window (the default), or an off-screen frame\n"
           "  --frame-size WxH       the frame in pixels (also --size; headless 480x800 by\n"
           "                         default, a window is fitted to the screen)\n"
           "  --writable-dir DIR     where the save file, device settings and logs are kept\n"
           "                         (also --writable)\n"
           "  --resources DIR        the resource tree\n"
           "  --script FILE          play an automation script; a headless run ends with it\n"
           "  --frames N             headless: run exactly N frames, then end\n" +
           addedUsage() + "  --help                 print this and end\n";
}

void LaunchOptions::addUsage(const std::string& lines) {
    // This is a plain substring test: adding the same block twice has no effect, but a block that
    // differs by one character is added whole. Each block needs its closing newline, since the
    // next one is joined straight on.
    if (addedUsage().find(lines) == std::string::npos) {
        addedUsage() += lines;
    }
}

void LaunchOptions::fitWindowTo(int screenWidth, int screenHeight) {
    if (headless || frameSizeGiven) {
        return;
    }
    double scale = 1;
    if (screenWidth > 0 && screenHeight > 0) {
        // The 1.0 keeps a large screen from enlarging the window. On a 1366x768 screen the height
        // decides: 768 * 0.95 / 960 = 0.76.
        scale = std::min({1.0, static_cast<double>(screenWidth) / kWindowWidth,
                          screenHeight * 0.95 / kWindowHeight});
    }
    frameHeight = static_cast<int>(std::lround(kWindowHeight * scale));
    // Taken from the rounded height to hold the 3:5 shape: at scale 0.76 the height is 730 and the
    // width 730 * 3 / 5 = 438. Multiplying first matters, as 3 / 5 alone is 0 in integers.
    frameWidth = frameHeight * 3 / 5;
}

const LaunchOptions& LaunchOptions::current() {
    return currentOptions();
}

void LaunchOptions::setCurrent(const LaunchOptions& options) {
    // Assigns into the one shared object, so references obtained earlier from current() see the
    // new values.
    currentOptions() = options;
}

}  // namespace QN
