/*
 * Checks AES in CBC mode and the loader for enciphered tables, with the openssl command line as an
 * independent reference. Bytes from pattern go both to opensslEnc and to AESCrypto::encode, and
 * the two results must agree before the reference ciphertext is decoded back to the text. The
 * loader tests use a fixture that points the shared search paths at a temporary directory and
 * writes tables there, enciphered with the data file key. Refusal cases look at the returned
 * values and at the lines caught by LogCapture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CryptoTestUtil.h"
#include "component/core/Settings.h"
#include "component/crypto/AESCrypto.h"
#include "component/crypto/ConfigLoader.h"
#include "engine/base/FileUtils.h"

using namespace cryptotest;

TEST(AesCrypto, MatchesTheOpensslCommandLineWithTheKeyAsVector) {
    // One 32-byte string serves the three key sizes: the first 16, 24 or 32 bytes are passed to
    // openssl. The vector is the first 16 bytes whatever the key size.
    const std::string key = pattern(32, 99);
    const std::string iv = toHex(key.substr(0, 16));
    for (int bits : {128, 192, 256}) {
        const std::string keyHex = toHex(key.substr(0, static_cast<std::size_t>(bits / 8)));
        for (std::size_t length : {0u, 1u, 15u, 16u, 32u, 1000u}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(length) + " bytes");
            const std::string text = pattern(length, static_cast<std::uint32_t>(length + 5));
            bool ok = false;
            const std::string expected = opensslEnc(
                "-aes-" + std::to_string(bits) + "-cbc -K " + keyHex + " -iv " + iv, text, ok);
            ASSERT_TRUE(ok);

            // Padding adds 1 to 16 bytes, so the size is the next multiple of 16 above length: 0
            // and 15 give 16, 16 gives 32, 1000 gives 1008.
            std::vector<unsigned char> out(length / 16 * 16 + 16);
            int size = 0;
            ASSERT_EQ(1, AESCrypto::encode(u8(key), bits, u8(text), static_cast<int>(length),
                                           out.data(), size));
            ASSERT_EQ(out.size(), static_cast<std::size_t>(size));
            EXPECT_EQ(toHex(expected), toHex(out.data(), out.size()));

            std::vector<unsigned char> back(expected.size());
            ASSERT_EQ(1, AESCrypto::decode(u8(key), bits, u8(expected),
                                           static_cast<int>(expected.size()), back.data(), size));
            EXPECT_EQ(text, std::string(back.begin(), back.begin() + size));
        }
    }
}

TEST(AesCrypto, RefusedKeysAndLengthsWriteNothing) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string text = pattern(32, 8);
    unsigned char out[64];
    int size = 0;
    LogCapture log;
    for (int bits : {0, 64, 100, 512}) {
        // The marker byte shows whether a refused call touched the buffer, and the 9 in size shows
        // that encode itself sets it to 0.
        std::memset(out, 0xCD, sizeof out);
        size = 9;
        EXPECT_EQ(0, AESCrypto::encode(u8(key), bits, u8(text), 32, out, size)) << bits;
        EXPECT_EQ(0, size);
        EXPECT_EQ(0, AESCrypto::decode(u8(key), bits, u8(text), 32, out, size)) << bits;
        EXPECT_EQ(0xCD, out[0]);
    }
    // 0 and -16 are multiples of 16 but not positive; 15 and 17 lie on either side of a whole
    // block.
    for (int length : {0, 15, 17, -16}) {
        std::memset(out, 0xCD, sizeof out);
        EXPECT_EQ(0, AESCrypto::decode(u8(key), 128, u8(text), length, out, size)) << length;
        EXPECT_EQ(0, size);
        EXPECT_EQ(0xCD, out[0]);
    }
    EXPECT_TRUE(log.has("cannot set a key of 100 bits"));
    EXPECT_TRUE(log.has("input size 15 is not a positive multiple of 16"));
}

TEST(AesCrypto, ThirtyTwoBytesGiveFortyEight) {
    const std::string key = "0123456789abcdef";
    unsigned char out[48];
    int size = 0;
    // 32 bytes are two whole blocks, so a third block of padding follows and fills out exactly.
    // The string from pattern lives until the call has returned, which keeps the pointer from u8
    // valid.
    ASSERT_EQ(1, AESCrypto::encode(u8(key), 128, u8(pattern(32, 1)), 32, out, size));
    EXPECT_EQ(48, size);
}

// Gives each test its own directory as the sole search path. gtest builds a fresh fixture per
// test, so tables written by one test are not seen by another.
class ConfigLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The FileUtils instance is shared by the whole process, so the paths must be put back in
        // TearDown or later tests would search this directory.
        saved_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({dir_.path()});
    }
    void TearDown() override { engine::FileUtils::getInstance()->setSearchPaths(saved_); }

    // Enciphers text the way the content build does, with the openssl command line.
    void writeTable(const std::string& name, const std::string& text) {
        // The same hexadecimal text is passed as key and as vector, which the loader must mirror
        // to get the first block right.
        const std::string key = toHex(QN::settings::dataFileKey());
        bool ok = false;
        const std::string cipher = opensslEnc("-aes-128-cbc -K " + key + " -iv " + key, text, ok);
        // ASSERT_TRUE returns from the function it stands in, so this helper has to return void,
        // and a failure here does not end the calling test.
        ASSERT_TRUE(ok);
        testsupport::writeFile(dir_.file(name), cipher);
    }

    testsupport::TempDir dir_;
    std::vector<std::string> saved_;
};

TEST_F(ConfigLoaderTest, ReadsTablesEncipheredByTheOpensslCommandLine) {
    const std::string text =
        R"({"floors":[{"id":1,"name":"Bakery","price":120}],"note":"√ unicode ok"})";
    writeTable("configures/config_floor.json", text);
    // The name is first resolved through the search path, then given as a full path; both must
    // lead to the same table.
    EXPECT_EQ(text, QN::ConfigLoader::loadFileForString("configures/config_floor.json"));
    EXPECT_EQ(text, QN::ConfigLoader::loadFileForString(dir_.file("configures/config_floor.json")));

    const std::string exactBlocks(48, 'x');  // a whole extra padding block
    writeTable("configures/config_blocks.json", exactBlocks);
    EXPECT_EQ(exactBlocks, QN::ConfigLoader::loadFileForString("configures/config_blocks.json"));
}

TEST_F(ConfigLoaderTest, UnreadableFilesGiveEmptyTextAndALogLine) {
    testsupport::writeFile(dir_.file("configures/config_empty.json"), "");
    // This text is 20 bytes long, which is not a whole number of 16-byte blocks, so it cannot be a
    // ciphertext.
    testsupport::writeFile(dir_.file("configures/config_plain.json"), R"({"not":"enciphered"})");
    testsupport::writeFile(dir_.file("configures/config_block.json"), pattern(32, 77));
    struct Case {
        const char* name;
        const char* logged;
    };
    for (const Case c : {Case{"configures/config_missing.json", "missing or empty"},
                         Case{"configures/config_empty.json", "missing or empty"},
                         Case{"configures/config_plain.json", "cannot be deciphered"}}) {
        // A new capture for each case keeps a line logged by an earlier case from satisfying this
        // check.
        LogCapture log;
        EXPECT_EQ("", QN::ConfigLoader::loadFileForString(c.name)) << c.name;
        EXPECT_TRUE(log.has(c.logged)) << c.name;
    }
    // Whole blocks of the wrong bytes decipher to noise: either refused or returned, never past
    // the buffer (the sanitizer build watches this).
    LogCapture log;
    EXPECT_LE(QN::ConfigLoader::loadFileForString("configures/config_block.json").size(), 32u);
}
