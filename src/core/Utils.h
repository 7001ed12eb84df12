#pragma once

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Data.h"
#include "engine/base/Log.h"

// Where a file name is resolved. Any other value gives an empty path.
enum FilePathTypes : int {
    FilePathResource = 0,  // the name as given, found through the engine's search paths
    FilePathWritable = 1,  // inside the application's writable directory
};

// Selector taken by Utils::encrypt and Utils::decrypt; no value changes their result.
enum EncryptTypes : int {
    EncryptTypeDefault = 0,
};

// The game's static toolbox.
class Utils {
  public:
    // Writes `value` to a text stream and reads one `To` back; a text that does not start with
    // a number gives 0. A character array is read up to its terminator; an array without one is
    // cut at its size, with a log line.
    template <class To, class From>
    static To translate(From const& value);

    static std::string getFilePath(FilePathTypes type, const std::string& name);
    // The whole file; empty when it cannot be read.
    static engine::Data readResource(FilePathTypes type, const std::string& name);
    // Logs the full path, then writes every byte of `data` (truncating). Failures are silent.
    static void saveResource(FilePathTypes type, const std::string& name, const engine::Data& data);
    static bool isFileExist(FilePathTypes type, const std::string& name);
    // Renames `from` to `to`, replacing an existing `to`; nothing happens when `from` is missing.
    static void renameResource(FilePathTypes type, const std::string& from, const std::string& to);

    static engine::Data encrypt(const engine::Data& data, const char* key,
                                EncryptTypes type = EncryptTypeDefault);
    static std::string decrypt(const engine::Data& data, const char* key,
                               EncryptTypes type = EncryptTypeDefault);

    // "12m 05s"-style countdown text; `units` holds the hour, minute and second letters at
    // positions 1, 2 and 3.
    static std::string timeSplit(long secs, const std::string& units);
    // Decimal text with a comma before every group of three digits from the right.
    static std::string currencySplit(long long value);

    // Bytes of the UTF-8 character that starts with `lead`: its leading one-bits, at least 1.
    static std::size_t utf8CharLength(unsigned char lead);
    static std::vector<std::string> splitUTF8String(const std::string& text);
    static std::string subUTF8String(const std::string& text, unsigned const& count);

    // Uniform in [min, max], both included; drawn from the game's random source.
    static unsigned getRandomNumber(unsigned min, unsigned max);
    // The same over a range a table gives: lo below 0 counts as 0, and a range a broken table
    // left empty (hi < lo) gives lo without drawing.
    static int drawBetween(int lo, int hi);
    // Up to `count` distinct elements of `values` in random order (a partial Fisher-Yates
    // shuffle from the back); count >= size gives every element.
    template <class T>
    static std::vector<T> getRandomElementVector(std::vector<T> values, unsigned count);
};

template <class To, class From>
To Utils::translate(From const& value) {
    std::stringstream stream;
    if constexpr (std::is_array_v<From>) {
        static_assert(std::is_same_v<std::remove_cv_t<std::remove_extent_t<From>>, char>,
                      "only character arrays are translated as text");
        constexpr std::size_t capacity = std::extent_v<From>;
        const std::size_t length = strnlen(value, capacity);
        if (length == capacity) {
            engine::log("translate: unterminated text cut at %zu characters", capacity);
        }
        stream.write(value, static_cast<std::streamsize>(length));
    } else if constexpr (std::is_pointer_v<From>) {
        static_assert(std::is_same_v<std::remove_cv_t<std::remove_pointer_t<From>>, char>,
                      "only C strings are translated from pointers");
        if (value != nullptr) {
            stream << value;
        }
    } else {
        stream << value;
    }
    To result{};
    stream >> result;
    return result;
}

template <class T>
std::vector<T> Utils::getRandomElementVector(std::vector<T> values, unsigned count) {
    std::vector<T> result;
    const unsigned size = static_cast<unsigned>(values.size());
    const unsigned stopAt = size - count;  // wraps when count > size: run down to 0
    unsigned index = size;
    while (index != 0 && index != stopAt) {
        index = index - 1;
        const unsigned pick = getRandomNumber(0, index);
        result.push_back(values[pick]);
        std::swap(values[pick], values[index]);
    }
    return result;
}
