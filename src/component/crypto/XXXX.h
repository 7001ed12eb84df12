#pragma once

// Ours: OpenSSL has no XXTEA, and the token format (two words enciphered, 512 digits) is our own.

#include <cstdint>
#include <string>

// XXTEA (Corrected Block TEA) and the token cipher built on it, keyed with the library-wide
// token key (QN::settings::tokenKey()).
class XXXX {
  public:
    // Enciphers (n > 1) or deciphers (n < -1) the |n| words of v in place with key k; returns 0.
    // Returns 1 and does nothing when |n| is 0 or 1.
    static int OOOO(std::uint32_t* v, int n, const std::uint32_t k[4]);

    // The text in a zero-filled 1024-byte work area, its first two little-endian words
    // enciphered, and the first 256 bytes printed as 512 upper-case hexadecimal digits (bytes 8 to
    // 255 appear as they are; text beyond byte 255 is not carried). A text of 1024 bytes or more
    // is refused with a log line: the result is then empty.
    static std::string XXOO(const std::string& text);

    // The reverse of XXOO: the hexadecimal text (two digits per byte, at most 2046 digits, an odd
    // last digit ignored) into a zero-filled work area, the first two words deciphered, and the
    // text up to the first zero byte. Too long a text or a character that is not a hexadecimal
    // digit is refused with a log line: the result is then empty.
    static std::string OOXX(const std::string& hex);
};
