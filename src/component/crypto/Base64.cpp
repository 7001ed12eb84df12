#include "component/crypto/Base64.h"

#include <algorithm>
#include <array>
#include <cstddef>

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
    std::string out;
    if (bytes == nullptr || length <= 0) {
        return out;
    }
    const auto n = static_cast<std::size_t>(length);
    out.reserve((n + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v =
            (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (n - i == 1) {
        const unsigned v = unsigned{bytes[i]} << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (n - i == 2) {
        const unsigned v = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

int Base64::decode(const std::string& text, unsigned char* output, int& outputSize) {
    if (text.size() % 4 != 0 || text.size() / 4 * 3 > 0x7ffffffe) {
        engine::log("Error, input string length is %d, should be a multiple of 4 .",
                    static_cast<int>(std::min<std::size_t>(text.size(), 0x7fffffff)));
        return 0;
    }
    std::size_t o = 0;
    for (std::size_t i = 0; i < text.size(); i += 4) {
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
    outputSize = static_cast<int>(o > padding ? o - padding : 0);
    return 1;
}
