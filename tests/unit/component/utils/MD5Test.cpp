/*
 * Compares MD5 digests with published values and with the md5sum tool, feeding the data both in
 * one call and in pieces. Both ways must agree for every length tried.
 */
#include <string>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "utils/MD5.h"

namespace {

TEST(MD5, MatchesTheRfc1321TestSuite) {
    struct Case {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MD5(std::string(c.input)).toString(), c.digest) << c.input;
    }
}

// Lengths around the 56- and 64-byte padding boundaries, fed in uneven pieces, against md5sum.
TEST(MD5, PiecewiseInputMatchesMd5sum) {
    testsupport::TempDir dir;
    // Padding adds one marker byte and an 8-byte length. 55 bytes just fill a block (55 + 1 + 8 =
    // 64), while 56 need a second one; 119 and 120 repeat this one block later.
    for (std::size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 1000u, 100000u}) {
        std::string data(length, '\0');
        for (std::size_t i = 0; i < length; ++i) {
            // The pattern repeats every 251 bytes, so it does not line up with the 64-byte blocks.
            data[i] = static_cast<char>((i * 131 + length) % 251);
        }
        testsupport::writeFile(dir.file("data"), data);
        std::string output;
        ASSERT_EQ(testsupport::runCommand("md5sum " + dir.file("data"), &output), 0);

        MD5 md5;
        // Pieces are 1, 8, 15, ... bytes long. The offset advances by the piece just fed before
        // the size grows, and min trims the last piece.
        for (std::size_t offset = 0, piece = 1; offset < length; offset += piece, piece += 7) {
            md5.update(data.data() + offset, std::min(piece, length - offset));
        }
        EXPECT_EQ(md5.toString(), output.substr(0, 32)) << length;
        // toString is called a second time on the same object, so it must not change the result.
        EXPECT_EQ(MD5(data.data(), data.size()).toString(), md5.toString()) << length;
    }
}

TEST(MD5, AMillionLetters) {
    EXPECT_EQ(MD5(std::string(1000000, 'a')).toString(), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
