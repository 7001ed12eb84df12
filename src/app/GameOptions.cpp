/*
 * Turns the words of the command line into a GameOptions value and keeps one shared copy for the
 * rest of the program. Parsing goes once from left to right over a value that starts with the
 * defaults, and a numeric or size field is overwritten only after its text has been accepted in
 * full. The parser never touches the shared copy: the caller has to store the result with
 * setCurrent, and until then current() returns the defaults.
 */
#include "app/GameOptions.h"

#include <charconv>

#include "component/core/LaunchOptions.h"

namespace {

// The whole text has to be the number. from_chars stops at the first character it cannot use, so
// "12x" leaves the pointer short of the end and fails, although `out` may already hold 12. Callers
// therefore pass a local and copy it only on success.
template <class Number>
bool parseNumber(const std::string& text, Number& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Splits at the first "x": "480x800" gives 480 and 800, while "480x800x2" fails because "800x2" is
// not a whole number. The outputs are written together at the end, so a bad height cannot leave a
// new width behind.
bool parseFrameSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    int w = 0;
    int h = 0;
    if (!parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) {
        return false;
    }
    if (w < 16 || h < 16 || w > 16384 || h > 16384) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

// A function-local static is built on first use, so code running during static initialisation can
// already call this.
GameOptions& currentOptions() {
    static GameOptions options;
    return options;
}

}  // namespace

GameOptions GameOptions::parse(const std::vector<std::string>& flags,
                               std::vector<std::string>* errors) {
    GameOptions options;
    auto fail = [errors](const std::string& line) {
        if (errors != nullptr) {
            errors->push_back(line);
        }
    };
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::string& flag = flags[i];
        if (flag == "--headless") {
            options.headless = true;
            continue;
        }
        if (flag == "--help" || flag == "-h") {
            options.help = true;
            continue;
        }
        if (flag == "--log-startup") {
            options.logStartup = true;
            continue;
        }
        // These flags consume the word after them. An unknown flag is passed over alone, and the
        // word after it is then examined as a flag itself.
        const bool takesValue = flag == "--frame-size" || flag == "--size" ||
                                flag == "--writable-dir" || flag == "--writable" ||
                                flag == "--script" || flag == "--clock" || flag == "--seed" ||
                                flag == "--language";
        if (!takesValue) {
            continue;
        }
        if (i + 1 >= flags.size()) {
            fail(flag + " needs a value");
            continue;
        }
        // The next word is taken as it stands, even when it begins with dashes, and the index
        // moves past it so that it is not read again as a flag.
        const std::string& value = flags[++i];
        if (flag == "--frame-size" || flag == "--size") {
            if (!parseFrameSize(value, options.frameWidth, options.frameHeight)) {
                fail(flag + " wants WxH (16 to 16384 each), not " + value);
            }
        } else if (flag == "--writable-dir" || flag == "--writable") {
            options.writableDir = value;
        } else if (flag == "--script") {
            options.scriptPath = value;
        } else if (flag == "--language") {
            options.language = value;
        } else if (flag == "--clock") {
            long long epoch = 0;
            // Zero is a valid start; the optional keeps it apart from a clock that was not asked
            // for.
            if (parseNumber(value, epoch) && epoch >= 0) {
                options.clockEpoch = epoch;
            } else {
                fail("--clock wants seconds since the epoch, not " + value);
            }
        } else {
            // Only --seed can reach this branch, so a new flag added to takesValue needs its own
            // branch above. The unsigned type makes from_chars refuse "-1" instead of wrapping it.
            unsigned long long seed = 0;
            if (parseNumber(value, seed)) {
                options.seed = seed;
            } else {
                fail("--seed wants a whole number, not " + value);
            }
        }
    }
    return options;
}

const char* GameOptions::usageLines() {
    return "  --clock EPOCH          a virtual wall clock starting at EPOCH (seconds), moving\n"
           "                         with game time\n"
           "  --seed N               reproducible random draws\n"
           "  --language NAME        the system's language (zh-CN, en-GB; the locale by\n"
           "                         default); the settings box's choice comes first\n"
           "  --log-startup          log the time of each start-up step\n";
}

std::string GameOptions::usage() {
    // The game's lines have to be handed over before the text is asked for, or they would be
    // absent from it.
    QN::LaunchOptions::addUsage(usageLines());
    return QN::LaunchOptions::usage();
}

const GameOptions& GameOptions::current() {
    return currentOptions();
}

void GameOptions::setCurrent(const GameOptions& options) {
    currentOptions() = options;
}
