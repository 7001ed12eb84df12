#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace QN {

// String and number helpers. Strings are byte strings in UTF-8.
class CommonUtils {
  public:
    // "H:MM:SS" with every part at least two digits ("01:02:05"); negative input counts as 0.
    static std::string formatTime(int seconds);

    static std::string numberCatStr(int number, const std::string& text);  // number, then text
    static std::string numberCatStr(const std::string& text, int number);  // text, then number

    static std::string intToStr(int number);
    // 0 for an empty string or text that does not start with a number.
    static int strToInt(const std::string& text);
    // Default stream formatting (six significant digits).
    static std::string floatToStr(double number);
    static double strToFloat(const std::string& text);

    // "1,234,567": groups of three digits from the right.
    static std::string formartCoinsToString(int coins);

    // 0 .. n - 1 from a pool of 100 draws, refilled (and the generator reseeded) when empty.
    // One pool serves every caller whatever n they pass. 0 when n is not positive.
    static int getRandom(int n);
    // Makes every later refill of that pool follow `seed` (the refill count added), so a run with
    // a fixed seed draws the same numbers; the pool in hand is dropped.
    static void setRandomSeed(long seed);

    // Splits at any of the delimiter characters, skipping empty pieces.
    static std::vector<int> strSpliteToIntVectorByChar(const std::string& text,
                                                       const std::string& delimiters);
    static std::vector<std::string> strSpliteToVectorByChar(const std::string& text,
                                                            const std::string& delimiters);
    // Splits at each occurrence of the whole separator, keeping empty pieces between adjacent
    // separators; a trailing separator is optional. "" and "0" give an empty list; an empty
    // separator gives the whole text as one piece.
    static std::vector<std::string> str_split2(const std::string& text,
                                               const std::string& separator);

    // Number of UTF-8 characters (bytes that are not continuation bytes); 0 for no text.
    static std::size_t strlen_utf8(const char* text);
    static std::size_t strlen_utf8(const std::string& text);

    // Replaces each "%" of the pattern, left to right, with the next string; "%" signs beyond
    // the strings given stay as they are.
    static std::string fsformat(const std::string& pattern,
                                const std::vector<std::string>& strings);
    template <typename... Strings>
    static std::string fsformat(const std::string& pattern, const Strings&... strings) {
        return fsformat(pattern, std::vector<std::string>{std::string(strings)...});
    }

    // printf-style formatting into at most 511 characters; a longer result is cut there (with a
    // log line).
    static std::string sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Standard Base64 with "=" padding. Decoding stops at the first "=" or at the first
    // character outside the alphabet.
    static std::string base64_encode(const unsigned char* bytes, std::size_t length);
    static std::string base64_decode(const std::string& text);

    // Two upper-case hexadecimal digits per byte.
    static std::string byteToHex(const unsigned char* bytes, std::size_t length);

    // Removes leading and trailing spaces from `text` and returns it.
    static std::string& trim(std::string& text);

    // Fixed notation with exactly two decimals; the second argument is not used.
    static std::string doubleToString(double number, int unused);
};

}  // namespace QN
