/*
 * Checks Base64, the PKCS7 padding helpers and the way the DES and AES decoders react to bad
 * padding counts. Encoders are compared with fixed tables or the base64 tool, and their output is
 * fed to the matching decoder. The padding helpers are first tested alone and then through both
 * ciphers, where a chosen last plaintext byte plays the part of the count. Sizes are preset to odd
 * values so that a decoder which fails to write them is noticed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CryptoTestUtil.h"
#include "component/crypto/AESCrypto.h"
#include "component/crypto/Base64.h"
#include "component/crypto/DESCrypto.h"
#include "component/crypto/PKCS7Padding.h"

using namespace cryptotest;

TEST(Base64, Rfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    for (const Case c :
         {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
          Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
        const std::string plain = c.plain;
        EXPECT_EQ(c.encoded, Base64::encode(u8(plain), static_cast<int>(plain.size())));
        // The fill value differs from 0, so the check of the spare byte below cannot pass by
        // chance.
        unsigned char out[16];
        std::memset(out, 0xEE, sizeof out);
        int size = -1;
        ASSERT_EQ(1, Base64::decode(c.encoded, out, size)) << c.encoded;
        EXPECT_EQ(plain, std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(size)));
        // The zero stands after the full three-byte groups, not after the decoded text: "Zg=="
        // decodes to one byte, yet the zero is at index 4 / 4 * 3 = 3. A caller's buffer therefore
        // needs one byte more than the groups.
        EXPECT_EQ(0, out[std::strlen(c.encoded) / 4 * 3]) << "the spare zero byte";
    }
}

TEST(Base64, EveryByteValueMatchesTheBase64Tool) {
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("all"), all);
    std::string expected;
    // The option -w0 turns line wrapping off; otherwise the tool would insert newlines that
    // Base64::encode would have to match.
    ASSERT_EQ(0, testsupport::runCommand("base64 -w0 '" + dir.file("all") + "'", &expected));
    const std::string encoded = Base64::encode(u8(all), 256);
    EXPECT_EQ(expected, encoded);
    // 256 bytes encode to 344 characters, so the buffer has 344 / 4 * 3 + 1 = 259 bytes: 258 for
    // the groups and one for the spare zero.
    std::vector<unsigned char> out(encoded.size() / 4 * 3 + 1);
    int size = 0;
    ASSERT_EQ(1, Base64::decode(encoded, out.data(), size));
    EXPECT_EQ(all, std::string(out.begin(), out.begin() + size));
}

TEST(Base64, LenientAndRefusedInput) {
    unsigned char out[16];
    int size = 0;
    {
        // The inner scope ends the capture before the table below runs. Comparing the whole list
        // also proves that just one line is logged.
        LogCapture log;
        EXPECT_EQ(0, Base64::decode("Zm9vY", out, size));
        EXPECT_EQ(
            std::vector<std::string>{
                "Error, input string length is 5, should be a multiple of 4 ."},
            log.lines);
    }
    // Characters outside the alphabet count as 0; "=" anywhere shortens the result.
    struct Case {
        const char* text;
        const char* bytesHex;
    };
    // In "Zm=v" the "=" counts as 0 bits, giving 66 60 2f, and the single "=" then drops the last
    // byte. Four "=" give size 0, not a negative one. The \xff characters are negative where char
    // is signed, so they also test how the decoder indexes its table.
    for (const Case c : {Case{"Zg==", "66"}, Case{"Zm9*", "666f40"}, Case{"Zm=v", "6660"},
                         Case{"====", ""}, Case{"\xff\xff\xff\xff", "000000"}}) {
        ASSERT_EQ(1, Base64::decode(c.text, out, size)) << c.text;
        EXPECT_EQ(c.bytesHex, toHex(out, static_cast<std::size_t>(size))) << c.text;
    }
}

TEST(Pkcs7Padding, AddsOneToABlockOfCounts) {
    struct Case {
        int length;
        int blockBits;
        int padded;
    };
    // The block size is in bits. 16 bytes at 128 bits are already whole, so 16 bytes of value 16
    // are added; 5 bytes at 64 bits get three bytes of value 3.
    for (const Case c :
         {Case{16, 128, 32}, Case{5, 64, 8}, Case{0, 64, 8}, Case{15, 128, 16}, Case{8, 64, 16}}) {
        const std::string input = pattern(static_cast<std::size_t>(c.length), 4);
        int padded = 0;
        unsigned char* out = PKCS7Padding::enc(u8(input), c.length, c.blockBits, padded);
        ASSERT_NE(nullptr, out);
        ASSERT_EQ(c.padded, padded);
        EXPECT_EQ(input, std::string(reinterpret_cast<char*>(out), input.size()));
        for (int i = c.length; i < padded; ++i) {
            EXPECT_EQ(c.padded - c.length, out[i]);
        }
        EXPECT_EQ(c.length, PKCS7Padding::dec(out, padded, c.blockBits));
        // The padded array comes from enc and belongs to the caller, who must release it with
        // delete[].
        delete[] out;
    }
}

TEST(Pkcs7Padding, BadCountsAreRejected) {
    struct Case {
        const char* dataHex;
        int blockBits;
        // Length left once the padding is taken off, or -1 for a refusal. Eight bytes ending in 01
        // leave 7.
        int expected;
    };
    const Case cases[] = {
        {"", 64, -1},                                   // nothing to read
        {"4142434445464700", 64, -1},                   // count 0
        {"4142434445464709", 64, -1},                   // above the block size
        {"41424344454647ff", 64, -1},                   // far above
        {"414205", 64, -1},                             // above the length
        {"4142434445464708", 64, 0},                    // a whole block of padding
        {"4142434445464701", 64, 7},                    // the padding bytes are not checked
        {"41424344454647484142434445464711", 128, -1},  // 17 at 16-byte blocks
        {"41424344454647484142434445464710", 128, 0},
    };
    for (const Case& c : cases) {
        const Bytes data = fromHex(c.dataHex);
        LogCapture log;
        EXPECT_EQ(c.expected,
                  PKCS7Padding::dec(data.data(), static_cast<int>(data.size()), c.blockBits))
            << c.dataHex;
        // Works both ways: a refusal must log a line and an accepted count must not.
        EXPECT_EQ(c.expected < 0, log.has("PKCS7Padding::dec")) << c.dataHex;
    }
}

// A plaintext whose own last byte is a bad count, enciphered without padding, must be refused
// by the ciphers' decode instead of giving a length outside the buffer.
TEST(Pkcs7Padding, CiphersRefuseBadCountsAfterDeciphering) {
    const std::string key = "0123456789abcdef";
    struct Case {
        unsigned char last;
        bool desValid;
        bool aesValid;
    };
    // The count may be at most the block size, so 9 and 16 tell the ciphers apart: too large for
    // 8-byte DES blocks, valid for 16-byte AES blocks.
    for (const Case c :
         {Case{0, false, false}, Case{1, true, true}, Case{8, true, true}, Case{9, false, true},
          Case{16, false, true}, Case{17, false, false}, Case{255, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.last));
        std::string plain = pattern(32, 6);
        // In CBC mode a ciphertext block depends on its own and earlier plaintext only. Cutting
        // the ciphertext at 32 bytes thus leaves this byte as the last one deciphered, where
        // decode looks for the count.
        plain.back() = static_cast<char>(c.last);
        unsigned char cipher[48];
        unsigned char out[48];
        int size = 0;
        LogCapture log;

        // Enciphering pads with one extra block; the first 32 bytes are the unpadded text's.
        DESCrypto::encode(u8(key), u8(plain), 32, cipher, size);
        size = -5;
        EXPECT_EQ(c.desValid ? 1 : 0, DESCrypto::decode(u8(key), cipher, 32, out, size, true));
        // An accepted count shortens the text, so 8 leaves 32 - 8 = 24 bytes; a refused one must
        // replace the -5 with 0.
        EXPECT_EQ(c.desValid ? 32 - c.last : 0, size);

        AESCrypto::encode(u8(key), 128, u8(plain), 32, cipher, size);
        size = -5;
        EXPECT_EQ(c.aesValid ? 1 : 0, AESCrypto::decode(u8(key), 128, cipher, 32, out, size));
        EXPECT_EQ(c.aesValid ? 32 - c.last : 0, size);
    }
    // An empty input has no count to read.
    unsigned char out[8];
    int size = -5;
    LogCapture log;
    // With the padding flag an empty input fails; without it the same input succeeds with size 0.
    // The key only stands in as a valid data pointer.
    EXPECT_EQ(0, DESCrypto::decode(u8(key), u8(key), 0, out, size, true));
    EXPECT_EQ(1, DESCrypto::decode(u8(key), u8(key), 0, out, size, false));
    EXPECT_EQ(0, size);
}
