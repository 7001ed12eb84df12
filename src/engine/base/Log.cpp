/*
 * Formats each message into a fixed buffer, shows it to the optional watcher, then passes it to
 * the sink or, with none set, to standard error. One mutex covers delivery and both setters, so a
 * function is not replaced while it runs. The mutex is not recursive, so neither function may call
 * back into the log.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

// One line at most this long (the terminating zero included); longer lines are cut.
constexpr std::size_t kLineCapacity = 4096;

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

// Built on first use, so logging works during static initialisation too.
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

LogSink& currentWatcher() {
    static LogSink watcher;
    return watcher;
}

}  // namespace

void log(const char* format, ...) {
    char buffer[kLineCapacity];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0) {
        buffer[0] = '\0';
    }
    std::string line(buffer);

    std::lock_guard<std::mutex> lock(sinkMutex());
    if (currentWatcher()) {
        currentWatcher()(line);
    }
    if (currentSink()) {
        currentSink()(line);
        return;
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    currentSink() = std::move(sink);
}

void setLogWatcher(LogSink watcher) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    currentWatcher() = std::move(watcher);
}

}  // namespace engine
