/*
 * Opens a shared library and looks up its functions by name, keeping the reason for a failure.
 */
#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* name) {
    // RTLD_NOW makes unresolved functions fail here, not at a later call.
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : std::string("cannot open ") + name;
    }
}

void* SharedLibrary::symbol(const char* name) {
    if (handle_ == nullptr) {
        return nullptr;
    }
    void* address = dlsym(handle_, name);
    if (address == nullptr) {
        error_ = std::string("no function ") + name;
    }
    return address;
}

}  // namespace engine
