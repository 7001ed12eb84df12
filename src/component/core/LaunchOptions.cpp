#include "component/core/LaunchOptions.h"

#include <charconv>

namespace QN {

namespace {

bool parseLong(const std::string& text, long& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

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

}  // namespace

LaunchOptions LaunchOptions::parse(const std::vector<std::string>& flags,
                                   std::vector<std::string>* errors) {
    LaunchOptions options;
    auto fail = [errors](const std::string& line) {
        if (errors != nullptr) {
            errors->push_back(line);
        }
    };
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::string& flag = flags[i];
        bool hasValue = i + 1 < flags.size();
        if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--window") {
            options.headless = false;
        } else if (flag == "--size" || flag == "--writable" || flag == "--resources" ||
                   flag == "--script" || flag == "--frames") {
            if (!hasValue) {
                fail(flag + " needs a value");
                continue;
            }
            const std::string& value = flags[++i];
            if (flag == "--size") {
                if (!parseSize(value, options.frameWidth, options.frameHeight)) {
                    fail("--size wants WxH, not " + value);
                }
            } else if (flag == "--writable") {
                options.writablePath = value;
            } else if (flag == "--resources") {
                options.resourcePath = value;
            } else if (flag == "--script") {
                options.scriptPath = value;
            } else if (!parseLong(value, options.frames) || options.frames < 0) {
                fail("--frames wants a count, not " + value);
                options.frames = -1;
            }
        } else {
            options.unknown.push_back(flag);
        }
    }
    return options;
}

const LaunchOptions& LaunchOptions::current() {
    return currentOptions();
}

void LaunchOptions::setCurrent(const LaunchOptions& options) {
    currentOptions() = options;
}

}  // namespace QN
