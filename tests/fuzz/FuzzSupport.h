#pragma once

// Small helpers the fuzz targets share: a scratch directory for targets whose parser reads a
// file, and the draining of the engine's autorelease pool after each input.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace fuzzsupport {

// A directory of this process, removed with what the targets wrote into it at exit; ends with
// "/".
inline const std::string& scratch() {
    static const std::string root = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern + "/";
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        });
        return true;
    }();
    (void)cleanup;
    return root;
}

// Writes the input to a file of the scratch directory and gives its path.
inline std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratch() + name;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

// The whole content of a file; empty when it cannot be read.
inline std::string readText(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(file);
    }
    return text;
}

inline void quiet() {
    static const bool done = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)done;
}

inline void drainPool() {
    engine::AutoreleasePool::getInstance()->clear();
}

}  // namespace fuzzsupport
