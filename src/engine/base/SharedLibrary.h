#pragma once

#include <string>

namespace engine {

// A system library opened when it is first needed rather than with the program, and the
// functions taken from it. A library the program links pulls every library it needs into each
// start, relocations and all; one opened here costs nothing until the feature is used. It stays
// loaded for the rest of the process: its functions may be called until the very end (from
// other objects' destructors too).
class SharedLibrary {
  public:
    // Opens the library by its file name (its soname, for instance "libcurl.so.4").
    explicit SharedLibrary(const char* name);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    // Why it is not open, or which function was missing.
    const std::string& error() const { return error_; }

    // Sets `function` to the library's function `name`; false (and error() naming it) when the
    // library is not open or lacks it.
    template <typename Function>
    bool bind(Function& function, const char* name) {
        void* address = symbol(name);
        function = reinterpret_cast<Function>(address);
        return address != nullptr;
    }

  private:
    void* symbol(const char* name);

    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace engine
