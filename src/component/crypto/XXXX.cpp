/*
 * Turns a short text into a fixed-length hexadecimal token and back, using XXTEA on the first 8
 * bytes. Both directions work in a zero-filled area and go through cipherHead, which hands two
 * words to OOOO with a positive count to encipher or a negative one to decipher. Hexadecimal
 * conversion comes after the cipher in XXOO and before it in OOXX.
 */
#include "component/crypto/XXXX.h"

#include <array>
#include <cstring>

#include "component/core/Settings.h"
#include "component/utils/Hex.h"
#include "engine/base/Log.h"

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;
constexpr std::size_t kWorkArea = 1024;
constexpr std::size_t kPrintedBytes = 256;

// The mixing term for one word: y and z are its neighbours, and sum, p and e choose the key word.
// Both directions must compute it from identical values, or the subtraction does not cancel the
// addition.
std::uint32_t mx(std::uint32_t sum, std::uint32_t y, std::uint32_t z, unsigned p, unsigned e,
                 const std::uint32_t* k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

std::uint32_t readWord(const unsigned char* bytes) {
    // Each byte is widened to 32 unsigned bits before the shift, as a shift by 24 in a signed int
    // could overflow.
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
           (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
}

void writeWord(std::uint32_t word, unsigned char* bytes) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(word >> (8 * i));
    }
}

// Runs XXTEA over the first two words of the work area with the library key.
void cipherHead(unsigned char* area, bool decipher) {
    std::uint32_t words[2] = {readWord(area), readWord(area + 4)};
    // The sign of the count selects the direction; two words get 6 + 52 / 2 = 32 rounds.
    XXXX::OOOO(words, decipher ? -2 : 2, QN::settings::tokenKey().data());
    writeWord(words[0], area);
    writeWord(words[1], area + 4);
}

}  // namespace

int XXXX::OOOO(std::uint32_t* v, int n, const std::uint32_t k[4]) {
    if (n > 1) {
        const auto count = static_cast<unsigned>(n);
        unsigned rounds = 6 + 52 / count;
        std::uint32_t sum = 0;
        std::uint32_t z = v[count - 1];
        while (rounds-- > 0) {
            sum += kDelta;
            const unsigned e = (sum >> 2) & 3;
            unsigned p = 0;
            for (; p < count - 1; ++p) {
                const std::uint32_t y = v[p + 1];
                // The new word becomes z for the next one, so the words must be handled in
                // ascending order.
                z = v[p] += mx(sum, y, z, p, e, k);
            }
            const std::uint32_t y = v[0];
            z = v[count - 1] += mx(sum, y, z, p, e, k);
        }
        return 0;
    }
    if (n < -1) {
        // -n cannot overflow here: n < -1 leaves room below INT_MAX.
        const auto count = static_cast<unsigned>(-static_cast<long long>(n));
        unsigned rounds = 6 + 52 / count;
        // Deciphering starts from the sum that enciphering ended with, wrapped to 32 bits, then
        // walks rounds and words backwards.
        std::uint32_t sum = rounds * kDelta;
        std::uint32_t y = v[0];
        while (rounds-- > 0) {
            const unsigned e = (sum >> 2) & 3;
            unsigned p = count - 1;
            for (; p > 0; --p) {
                const std::uint32_t z = v[p - 1];
                y = v[p] -= mx(sum, y, z, p, e, k);
            }
            const std::uint32_t z = v[count - 1];
            y = v[0] -= mx(sum, y, z, p, e, k);
            sum -= kDelta;
        }
        return 0;
    }
    return 1;
}

std::string XXXX::XXOO(const std::string& text) {
    // Refusing 1024 bytes or more leaves at least one zero byte after the text.
    if (text.size() >= kWorkArea) {
        engine::log("XXXX::XXOO: a text of %zu bytes is refused (at most %zu)", text.size(),
                    kWorkArea - 1);
        return {};
    }
    std::array<unsigned char, kWorkArea> area{};
    std::memcpy(area.data(), text.data(), text.size());
    cipherHead(area.data(), false);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(kPrintedBytes * 2);
    for (std::size_t i = 0; i < kPrintedBytes; ++i) {
        out += kDigits[area[i] >> 4];
        out += kDigits[area[i] & 15];
    }
    return out;
}

std::string XXXX::OOXX(const std::string& hex) {
    const std::size_t bytes = hex.size() / 2;
    if (bytes >= kWorkArea) {
        engine::log("XXXX::OOXX: %zu hexadecimal digits are refused (at most %zu)", hex.size(),
                    (kWorkArea - 1) * 2);
        return {};
    }
    std::array<unsigned char, kWorkArea> area{};
    for (std::size_t i = 0; i < bytes; ++i) {
        const int high = hexDigitValue(hex[2 * i]);
        const int low = hexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            engine::log("XXXX::OOXX: not a hexadecimal text (at digit %zu)", 2 * i);
            return {};
        }
        area[i] = static_cast<unsigned char>(high * 16 + low);
    }
    // At most 1023 bytes were stored, so this index is within the area. With fewer than 8 bytes
    // the cipher may overwrite this zero, but byte 8 is then still zero and ends the text.
    area[bytes] = 0;
    cipherHead(area.data(), true);
    return std::string(reinterpret_cast<const char*>(area.data()));
}
