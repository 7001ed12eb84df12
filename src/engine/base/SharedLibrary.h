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

// A table of functions from a library opened late. LIST is an X-macro, LIST(X, P) calling
// X(P, name) once for each function P##name; the table is a struct of
// LIST(BZ_FUNCTION_SLOT, P) members. BZ_BIND_FUNCTIONS fills `table` from the library `soname`
// and is true, or false with `why` saying what is missing. The browser build links its
// libraries in and takes the functions' addresses instead.
#define BZ_FUNCTION_SLOT(P, name) decltype(&P##name) name = nullptr;
#define BZ_FUNCTION_TAKE(P, name) bz_table_.name = &P##name;
#define BZ_FUNCTION_BIND(P, name) &&bz_library_.bind(bz_table_.name, #P #name)
#ifdef __EMSCRIPTEN__
#define BZ_BIND_FUNCTIONS(LIST, P, soname, table, why) \
    [&] {                                              \
        auto& bz_table_ = table;                       \
        LIST(BZ_FUNCTION_TAKE, P)                      \
        (void)why;                                     \
        return true;                                   \
    }()
#else
#define BZ_BIND_FUNCTIONS(LIST, P, soname, table, why)         \
    [&] {                                                      \
        static engine::SharedLibrary bz_library_(soname);      \
        auto& bz_table_ = table;                               \
        const bool bz_bound_ = true LIST(BZ_FUNCTION_BIND, P); \
        if (!bz_bound_) {                                      \
            why = bz_library_.error();                         \
        }                                                      \
        return bz_bound_;                                      \
    }()
#endif
