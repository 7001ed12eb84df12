#pragma once

#include <functional>
#include <string>
#include <typeinfo>

namespace engine {

// What happens once a broken contract has been logged. The default stops a debug build
// (abort) and lets a release build go on, the offending call refusing to act; tests install a
// handler that fails the running test.
using MisuseHandler = std::function<void(const std::string& line)>;
// An empty handler restores the default.
void setMisuseHandler(MisuseHandler handler);

// Logs "misuse: <message> (<file>:<line>)" and hands the line to the handler. Returns false,
// so that BZ_CONTRACT can stand as a condition.
bool reportMisuse(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The readable form of a type's name ("engine::Sprite").
std::string demangledName(const char* mangled);

// The dynamic class name of an object, or "null".
template <class T>
std::string className(const T* object) {
    return object != nullptr ? demangledName(typeid(*object).name()) : "null";
}

}  // namespace engine

// Checks a caller's side of a contract: true when `condition` holds; otherwise reports the misuse
// with the printf-style message that follows (naming the objects involved) and yields false, so
// that the callee refuses:
//     if (!BZ_CONTRACT(child != this, "%s added to itself", describe().c_str())) { return; }
#define BZ_CONTRACT(condition, ...) \
    (static_cast<bool>(condition) || ::engine::reportMisuse(__FILE__, __LINE__, __VA_ARGS__))
