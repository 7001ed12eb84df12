#include "engine/base/StartupTrace.h"

#include <chrono>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "engine/base/Log.h"

namespace engine::startup {

namespace {

bool enabled = false;
bool started = false;
double processAge = 0;  // the process's age at the first step, in seconds
std::chrono::steady_clock::time_point first;
double last = 0;

// Seconds since the process started, from the kernel's clock ticks (1/100 s on Linux); 0 where
// the process table cannot be read.
double ageOfProcess() {
    double uptime = 0;
    if (std::FILE* f = std::fopen("/proc/uptime", "r")) {
        if (std::fscanf(f, "%lf", &uptime) != 1) {
            uptime = 0;
        }
        std::fclose(f);
    }
    unsigned long long startTicks = 0;
    if (std::FILE* f = std::fopen("/proc/self/stat", "r")) {
        char line[1024] = {};
        if (std::fgets(line, sizeof line, f) != nullptr) {
            // Field 22, counted after the command name's closing parenthesis (field 2).
            const std::string text(line);
            std::size_t at = text.rfind(')');
            int field = 2;
            while (at != std::string::npos && field < 22) {
                at = text.find(' ', at + 1);
                ++field;
            }
            if (at != std::string::npos) {
                startTicks = std::stoull(text.substr(at + 1));
            }
        }
        std::fclose(f);
    }
    const long ticks = sysconf(_SC_CLK_TCK);
    if (uptime <= 0 || ticks <= 0) {
        return 0;
    }
    const double age = uptime - static_cast<double>(startTicks) / static_cast<double>(ticks);
    return age > 0 ? age : 0;
}

}  // namespace

void enable(bool on) {
    enabled = on;
}

bool isEnabled() {
    return enabled;
}

void step(const char* what) {
    if (!enabled) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!started) {
        started = true;
        first = now;
        processAge = ageOfProcess();
    }
    const double at = processAge + std::chrono::duration<double>(now - first).count();
    log("startup: %-32s %7.3f s since the process started (+%.3f s)", what, at, at - last);
    last = at;
}

}  // namespace engine::startup
