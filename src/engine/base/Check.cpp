/*
 * Formats a broken contract into one line, logs it and passes it to the installed handler, or to
 * the default one when none is set. The handler lives in a function-local static guarded by a
 * mutex.
 */
#include "engine/base/Check.h"

#include <cxxabi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/base/Log.h"

namespace engine {

namespace {

std::mutex& handlerMutex() {
    static std::mutex mutex;
    return mutex;
}

MisuseHandler& currentHandler() {
    static MisuseHandler handler;
    return handler;
}

void defaultHandler(const std::string& /*line*/) {
#ifndef NDEBUG
    std::abort();
#endif
}

}  // namespace

void setMisuseHandler(MisuseHandler handler) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    currentHandler() = std::move(handler);
}

bool reportMisuse(const char* file, int line, const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // On a formatting error the buffer's content is unspecified, so the line goes out with an
    // empty message.
    if (written < 0) {
        message[0] = '\0';
    }
    const char* slash = std::strrchr(file, '/');
    char text[1280];
    std::snprintf(text, sizeof text, "misuse: %s (%s:%d)", message,
                  slash != nullptr ? slash + 1 : file, line);
    // The text goes through %s because it may itself contain percent signs.
    log("%s", text);

    // Copied under the lock and called after it is released, so a handler may call
    // setMisuseHandler() without deadlock.
    MisuseHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        handler = currentHandler();
    }
    if (handler) {
        handler(text);
    } else {
        defaultHandler(text);
    }
    return false;
}

std::string demangledName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && readable != nullptr ? std::string(readable.get()) : std::string(mangled);
}

}  // namespace engine
