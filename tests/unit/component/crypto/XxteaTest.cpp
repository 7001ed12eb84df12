#include <gtest/gtest.h>

#include <cstring>

#include "CryptoTestUtil.h"
#include "component/core/Settings.h"
#include "component/crypto/XXXX.h"

using namespace cryptotest;

namespace {

// Bytes are read as little-endian 32-bit words, as XXTEA's byte-oriented users do.
std::vector<std::uint32_t> words(const std::string& hex) {
    const Bytes bytes = fromHex(hex);
    std::vector<std::uint32_t> out(bytes.size() / 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = std::uint32_t{bytes[4 * i]} | (std::uint32_t{bytes[4 * i + 1]} << 8) |
                 (std::uint32_t{bytes[4 * i + 2]} << 16) | (std::uint32_t{bytes[4 * i + 3]} << 24);
    }
    return out;
}

}  // namespace

// The widely published XXTEA test vectors (key, plaintext, ciphertext as little-endian bytes), as
// shipped with the reference test file of the Crypt::XXTEA distribution and repeated by most
// XXTEA libraries.
TEST(Xxtea, PublishedVectors) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    for (const Case c : {
             Case{"00000000000000000000000000000000", "0000000000000000", "ab043705808c5d57"},
             Case{"0102040810204080fffefcf8f0e0c080", "0000000000000000", "d1e78be2c746728a"},
             Case{"9e3779b99b9773e9b979379e6b695156", "ffffffffffffffff", "67ed0ea8e8973fc5"},
             Case{"0102040810204080fffefcf8f0e0c080", "fffefcf8f0e0c080", "8c3707c01c7fccc4"},
             Case{"ffffffffffffffffffffffffffffffff", "157c13a850ba5e57306d7791",
                  "b2601cefb078b772abccba6a"},
         }) {
        SCOPED_TRACE(c.plain);
        const auto key = words(c.key);
        auto data = words(c.plain);
        const int n = static_cast<int>(data.size());
        ASSERT_EQ(0, XXXX::OOOO(data.data(), n, key.data()));
        EXPECT_EQ(words(c.cipher), data);
        ASSERT_EQ(0, XXXX::OOOO(data.data(), -n, key.data()));
        EXPECT_EQ(words(c.plain), data);
    }
    // One word or none: nothing is done.
    const auto key = words("0102040810204080fffefcf8f0e0c080");
    for (int n : {0, 1, -1}) {
        std::uint32_t v[2] = {0x12345678, 0x9abcdef0};
        EXPECT_EQ(1, XXXX::OOOO(v, n, key.data())) << n;
        EXPECT_EQ(0x12345678u, v[0]);
        EXPECT_EQ(0x9abcdef0u, v[1]);
    }
}

TEST(TokenCipher, LayoutOfTheHexText) {
    const std::string text = "user-7731:session-token:" + std::string(276, 'z');  // 300 bytes
    const std::string hex = XXXX::XXOO(text);
    ASSERT_EQ(512u, hex.size());
    EXPECT_EQ(std::string::npos, hex.find_first_not_of("0123456789ABCDEF"));

    // Bytes 8..255 are printed as they are; beyond 255 nothing is carried.
    std::string middle;
    for (std::size_t i = 8; i < 256; ++i) {
        middle += toHex(text.substr(i, 1));
    }
    std::string upperMiddle = hex.substr(16);
    for (auto& ch : middle) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ(middle, upperMiddle);
    EXPECT_EQ(hex, XXXX::XXOO(text.substr(0, 256)));

    // The first 8 bytes are XXTEA over two words with the build's token key.
    auto head = words(toHex(text.substr(0, 8)));
    XXXX::OOOO(head.data(), 2, QN::settings::tokenKey().data());
    EXPECT_EQ(head, words(hex.substr(0, 16)));
}

TEST(TokenCipher, RoundTripsShortTexts) {
    for (const std::string& text : std::vector<std::string>{
             "", "a", "1234567", "12345678", "token:abc:0042", std::string(255, 'q')}) {
        EXPECT_EQ(text, XXXX::OOXX(XXXX::XXOO(text))) << text;
    }
    // Lower-case digits read the same.
    std::string hex = XXXX::XXOO("mixed case");
    for (auto& ch : hex) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ("mixed case", XXXX::OOXX(hex));
}

TEST(TokenCipher, WorkAreaIsBounded) {
    EXPECT_EQ(512u, XXXX::XXOO(std::string(1023, 'a')).size());
    // The largest hexadecimal text accepted fills 1023 bytes of the work area.
    const std::string head(256, 'h');
    std::string hex = XXXX::XXOO(head);
    for (int i = 256; i < 1023; ++i) {
        hex += "44";
    }
    EXPECT_EQ(head + std::string(767, 'D'), XXXX::OOXX(hex));

    LogCapture log;
    EXPECT_EQ("", XXXX::XXOO(std::string(1024, 'a')));
    EXPECT_EQ("", XXXX::XXOO(std::string(100000, 'a')));
    EXPECT_EQ("", XXXX::OOXX(std::string(2048, '4')));
    EXPECT_EQ("", XXXX::OOXX("4142zz"));
    EXPECT_TRUE(log.has("XXXX::XXOO: a text of 1024 bytes is refused"));
    EXPECT_TRUE(log.has("XXXX::OOXX: 2048 hexadecimal digits are refused"));
    EXPECT_TRUE(log.has("not a hexadecimal text"));
}
