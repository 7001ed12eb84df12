#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style log line to standard error, one line per call (a newline is added).
// Lines longer than the internal buffer are cut, never overflowed.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests may capture log lines; pass an empty function to restore the default sink.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

// Sees every line as well, whatever the sink (the script driver's `await` uses it). It runs
// under the log's lock: it must not log. Empty: none.
void setLogWatcher(LogSink watcher);

}  // namespace engine
