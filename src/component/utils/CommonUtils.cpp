/*
 * Converts between numbers, text, bytes and their encodings, splits and measures strings, and
 * draws random numbers. The functions work on their arguments alone, apart from the random ones,
 * which share a pool guarded by a mutex. setRandomSeed empties that pool, so the next getRandom
 * refills it from the new seed. Input that cannot be used mostly gives a neutral result, such as 0
 * or an empty string, rather than an error.
 */
#include "utils/CommonUtils.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <iomanip>
#include <mutex>
#include <sstream>

#include "component/crypto/Base64.h"
#include "engine/base/Log.h"

namespace QN {

namespace {

// Does not count the terminating zero, for which the buffer in sprintf is one byte larger.
constexpr std::size_t kSprintfLimit = 511;
constexpr std::size_t kRandomPoolSize = 100;

// Pads but never cuts: 5 gives "05" and 100 gives "100".
std::string twoDigits(long long value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// The six-bit value of a Base64 character, or -1 for any other one, "=" included. The offsets
// follow the alphabet's order: "A" is 0, "a" is 26 and "0" is 52.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

std::string CommonUtils::formatTime(int seconds) {
    long long total = seconds < 0 ? 0 : seconds;
    // Hours are not wrapped into days. 3725 gives 1 hour, 62 % 60 = 2 minutes and 5 seconds, so
    // "01:02:05", while 360000 gives "100:00:00".
    return twoDigits(total / 3600) + ":" + twoDigits(total / 60 % 60) + ":" + twoDigits(total % 60);
}

std::string CommonUtils::numberCatStr(int number, const std::string& text) {
    return std::to_string(number) + text;
}

std::string CommonUtils::numberCatStr(const std::string& text, int number) {
    return text + std::to_string(number);
}

std::string CommonUtils::intToStr(int number) {
    return std::to_string(number);
}

int CommonUtils::strToInt(const std::string& text) {
    // The stream skips leading blanks and stops at the first character that cannot continue the
    // number, so " 12ab" gives 12.
    std::istringstream in(text);
    int number = 0;
    in >> number;  // a failed parse leaves 0; an out-of-range one saturates
    return number;
}

std::string CommonUtils::floatToStr(double number) {
    std::ostringstream out;
    // Large values switch to exponent form: 1234567 gives "1.23457e+06".
    out << number;
    return out.str();
}

double CommonUtils::strToFloat(const std::string& text) {
    std::istringstream in(text);
    double number = 0;
    in >> number;
    return number;
}

std::string CommonUtils::formartCoinsToString(int coins) {
    // Widened before the sign is dropped, because negating the smallest int would overflow an int.
    long long value = coins;
    bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the number of digits still to come is a multiple of three. For
        // "1234567" that is 6 at i = 1 and 3 at i = 4; the i > 0 test keeps "123" from becoming
        // ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text.push_back(',');
        }
        text.push_back(digits[i]);
    }
    return negative ? "-" + text : text;
}

namespace {

// State shared by getRandom and setRandomSeed; both hold the mutex while they use the other
// fields.
struct RandomPool {
    std::mutex mutex;
    std::deque<unsigned> draws;
    unsigned refills = 0;
    bool seeded = false;
    long seed = 0;
};

RandomPool& randomPool() {
    static RandomPool pool;
    return pool;
}

}  // namespace

int CommonUtils::getRandom(int n) {
    // Returns before a draw is taken, so such a call does not shift a seeded sequence.
    if (n <= 0) {
        return 0;
    }
    RandomPool& pool = randomPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.draws.empty()) {
        const long base = pool.seeded ? pool.seed
                                      : static_cast<long>(std::clock()) +
                                            static_cast<long>(std::time(nullptr)) + 1;
        // The refill count moves the seed on, or each batch of a seeded run would repeat the first
        // one. With seed 7 the batches start from 7, 8, 9 and so on.
        const long seed = base + static_cast<long>(pool.refills);
        ++pool.refills;
        srand48(seed);
        // The generator behind lrand48 is shared by the whole process. Drawing the batch straight
        // after seeding means that calls made elsewhere between refills do not change what the
        // pool gives.
        for (std::size_t i = 0; i < kRandomPoolSize; ++i) {
            pool.draws.push_back(static_cast<unsigned>(lrand48()));
        }
    }
    unsigned value = pool.draws.front();
    pool.draws.pop_front();
    // Draws are kept whole and reduced just here, which lets callers with different n share them:
    // a draw of 1234 gives 34 for n = 100 and 4 for n = 10.
    return static_cast<int>(value % static_cast<unsigned>(n));
}

void CommonUtils::setRandomSeed(long seed) {
    RandomPool& pool = randomPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.seeded = true;
    pool.seed = seed;
    // Without this, setting the same seed again later would start from seed plus the old count and
    // give other numbers.
    pool.refills = 0;
    pool.draws.clear();
}

std::vector<int> CommonUtils::strSpliteToIntVectorByChar(const std::string& text,
                                                         const std::string& delimiters) {
    std::vector<int> numbers;
    for (const std::string& piece : strSpliteToVectorByChar(text, delimiters)) {
        // A piece that does not start with a number becomes 0 and keeps its place: "1,x,3" split
        // at "," gives 1, 0, 3.
        numbers.push_back(std::atoi(piece.c_str()));
    }
    return numbers;
}

std::vector<std::string> CommonUtils::strSpliteToVectorByChar(const std::string& text,
                                                              const std::string& delimiters) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find_first_of(delimiters, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Between adjacent delimiters end equals start, so no piece is added: "1,,2;3" split at
        // ",;" gives "1", "2", "3". An empty delimiter set never matches, which leaves the whole
        // text as one piece.
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string> CommonUtils::str_split2(const std::string& text,
                                                 const std::string& separator) {
    std::vector<std::string> pieces;
    if (text.empty() || text == "0") {
        return pieces;
    }
    // An empty separator would be found at start again and again without moving it, and the loop
    // below would not end.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::string::size_type start = 0;
    std::string::size_type found = 0;
    // With separator ",", the text ",a,,b," gives "", "a", "", "b". After the last separator start
    // equals the text's size, so no empty piece is added at the end.
    while ((found = text.find(separator, start)) != std::string::npos) {
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    if (start < text.size()) {
        pieces.push_back(text.substr(start));
    }
    return pieces;
}

std::size_t CommonUtils::strlen_utf8(const char* text) {
    std::size_t count = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        // Continuation bytes have 10 as their top two bits. A two-byte character such as 0xC3 0xA9
        // is counted at its first byte and passed over at its second.
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::size_t CommonUtils::strlen_utf8(const std::string& text) {
    std::size_t count = 0;
    // Runs over the stored length, so a zero byte inside the text counts as a character here,
    // while the pointer overload stops at it.
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::string CommonUtils::fsformat(const std::string& pattern,
                                  const std::vector<std::string>& strings) {
    std::string text;
    std::size_t next = 0;
    for (char c : pattern) {
        // Inserted strings are not scanned again, so a "%" inside one stays. "%/%" with "3" and
        // "5" gives "3/5"; with "3" alone it gives "3/%".
        if (c == '%' && next < strings.size()) {
            text += strings[next++];
        } else {
            text.push_back(c);
        }
    }
    return text;
}

std::string CommonUtils::sprintf(const char* format, ...) {
    char buffer[kSprintfLimit + 1];
    va_list args;
    va_start(args, format);
    // Returns the length the full text would have had and terminates the buffer even when it cuts,
    // so a result above the limit reveals the cut.
    int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (needed < 0) {
        engine::log("CommonUtils::sprintf: formatting failed");
        return std::string();
    }
    if (static_cast<std::size_t>(needed) > kSprintfLimit) {
        engine::log("CommonUtils::sprintf: %d characters cut to %zu", needed, kSprintfLimit);
    }
    return std::string(buffer);
}

std::string CommonUtils::base64_encode(const unsigned char* bytes, std::size_t length) {
    // Base64::encode is given an int length, so larger sizes are refused before the cast could
    // change them.
    if (length > static_cast<std::size_t>(INT_MAX)) {
        engine::log("CommonUtils::base64_encode: %zu bytes are too many", length);
        return {};
    }
    return Base64::encode(bytes, static_cast<int>(length));
}

std::string CommonUtils::base64_decode(const std::string& text) {
    std::string bytes;
    unsigned bits = 0;
    int bitCount = 0;
    for (char c : text) {
        int value = base64Value(c);
        if (value < 0) {
            break;  // "=" or a character outside the alphabet ends the data
        }
        bits = (bits << 6) | static_cast<unsigned>(value);
        bitCount += 6;
        // Whenever eight bits are held, the oldest eight leave as a byte. "TW" is 19 and 22,
        // twelve bits in all: the upper eight give 0x4D, "M", and four wait for the next
        // character. Bits left over at the end are dropped.
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<char>((bits >> bitCount) & 0xff));
        }
    }
    return bytes;
}

std::string CommonUtils::byteToHex(const unsigned char* bytes, std::size_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    if (bytes == nullptr) {
        return text;
    }
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0f]);
    }
    return text;
}

std::string& CommonUtils::trim(std::string& text) {
    std::string::size_type first = text.find_first_not_of(' ');
    // Empty text and text made of spaces alone both end here; past this point a last character to
    // keep is sure to exist.
    if (first == std::string::npos) {
        text.clear();
        return text;
    }
    std::string::size_type last = text.find_last_not_of(' ');
    // Just the space character is trimmed, so tabs and line breaks stay. For "  ab " first is 2
    // and last is 3, which keeps two characters.
    text = text.substr(first, last - first + 1);
    return text;
}

std::string CommonUtils::doubleToString(double number, int unused) {
    (void)unused;
    std::ostringstream out;
    // std::fixed makes the precision count decimals instead of significant digits: 3 gives "3.00"
    // and 1234.567 gives "1234.57".
    out << std::fixed << std::setprecision(2) << number;
    return out.str();
}

}  // namespace QN
