/*
 * Shared helpers for the crypto tests: hexadecimal conversion, repeatable input bytes, log capture
 * and a reference cipher run through the openssl command. Tests build input with pattern, pass it
 * on through u8, and compare results as hexadecimal text so that failures are readable.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/base/Log.h"

namespace cryptotest {

using Bytes = std::vector<unsigned char>;

// Reads two digits at a time and ignores an odd last one. Writing i + 1 < size avoids the unsigned
// wrap that size - 1 would give on an empty string.
inline Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

inline std::string toHex(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

inline std::string toHex(const std::string& bytes) {
    return toHex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The pointer borrows the string's storage and is valid only while that string lives unchanged.
inline const unsigned char* u8(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Deterministic bytes for inputs that should look like arbitrary data.
inline std::string pattern(std::size_t size, std::uint32_t seed) {
    std::string out(size, '\0');
    for (auto& c : out) {
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same bytes everywhere. The
        // top byte is taken because the low bits of such a generator repeat quickly.
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return out;
}

// Collects the log lines written while it lives.
class LogCapture {
  public:
    LogCapture() {
        // The sink holds this object's address, hence no copying. The destructor installs an empty
        // sink, not the previous one, so captures must not overlap.
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { engine::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool has(const std::string& text) const {
        for (const auto& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> lines;
};

// Runs `openssl enc <arguments>` over the given bytes and returns what it wrote; sets ok to
// whether the command succeeded.
inline std::string opensslEnc(const std::string& arguments, const std::string& input, bool& ok) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("in"), input);
    const std::string command = "openssl enc " + arguments + " -in '" + dir.file("in") +
                                "' -out '" + dir.file("out") + "' 2>&1";
    std::string output;
    ok = testsupport::runCommand(command, &output) == 0;
    return testsupport::readFile(dir.file("out"));
}

}  // namespace cryptotest
