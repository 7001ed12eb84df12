/*
 * Converts bytes to Base64 text with OpenSSL and back with a lookup table. The table is built at
 * compile time by inverting the alphabet. Decoding handles every group of four alike and corrects
 * the length for padding only at the end.
 */
#include "component/crypto/Base64.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>

#include <openssl/evp.h>

#include "engine/base/Log.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<unsigned char, 256> makeReverse() {
    std::array<unsigned char, 256> table{};  // anything outside the alphabet is 0
    for (unsigned char i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    }
    return table;
}
constexpr std::array<unsigned char, 256> kReverse = makeReverse();

}  // namespace

std::string Base64::encode(const unsigned char* bytes, int length) {
    if (bytes == nullptr || length <= 0) {
        return {};
    }
    // The largest length allowed, 1610612733, encodes to 2147483644 characters, which still fits
    // the int that OpenSSL returns.
    if (length > INT_MAX / 4 * 3) {
        engine::log("Base64::encode: %d bytes are too many", length);
        return {};
    }
    // EVP_EncodeBlock also writes a closing zero, hence the extra byte, but does not count it: 5
    // bytes need 7 / 3 * 4 + 1 = 9, and the resize leaves 8.
    std::string out((static_cast<std::size_t>(length) + 2) / 3 * 4 + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, length);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

int Base64::decode(const std::string& text, unsigned char* output, int& outputSize) {
    // The size limit keeps the decoded length within an int. Empty text passes and yields just the
    // closing zero byte.
    if (text.size() % 4 != 0 || text.size() / 4 * 3 > 0x7ffffffe) {
        engine::log("Error, input string length is %d, should be a multiple of 4 .",
                    static_cast<int>(std::min<std::size_t>(text.size(), 0x7fffffff)));
        return 0;
    }
    std::size_t o = 0;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // Packs four 6-bit values into 24 bits: "TWFu" is 19, 22, 5, 46, which makes 0x4D616E, the
        // bytes of "Man".
        const unsigned v = (unsigned{kReverse[static_cast<unsigned char>(text[i])]} << 18) |
                           (unsigned{kReverse[static_cast<unsigned char>(text[i + 1])]} << 12) |
                           (unsigned{kReverse[static_cast<unsigned char>(text[i + 2])]} << 6) |
                           unsigned{kReverse[static_cast<unsigned char>(text[i + 3])]};
        output[o++] = static_cast<unsigned char>(v >> 16);
        output[o++] = static_cast<unsigned char>(v >> 8);
        output[o++] = static_cast<unsigned char>(v);
    }
    output[o] = 0;
    const auto padding = static_cast<std::size_t>(std::count(text.begin(), text.end(), '='));
    // "TQ==" writes 3 bytes and reports 1. "====" would go below zero, so it reports 0.
    outputSize = static_cast<int>(o > padding ? o - padding : 0);
    return 1;
}
