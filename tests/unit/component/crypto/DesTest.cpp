/*
 * Tests the DES block cipher class kmtDES2, the CBC calls of DESCrypto and the file format of
 * FSDecrypt. Fixed known answers drive both cipher implementations, and pseudo-random keys and
 * blocks then compare the two with each other. Longer inputs are checked against the openssl
 * command line or block by block against the single-block cipher. kmtDES2 keeps key slots and
 * result buffers inside the object, so a key must be set before data is processed and a result
 * read before the next call of the same kind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "CryptoTestUtil.h"
#include "component/crypto/DESCrypto.h"
#include "component/crypto/FSDecrypt.h"
#include "component/crypto/kmtDES2.h"

using namespace cryptotest;

namespace {

// Published DES known answers (key, plaintext, ciphertext): NIST SP 800-17 variable-plaintext,
// variable-key, permutation and substitution tables, the FIPS 81 ECB example
// ("Now is the time for all ") and the worked example 133457799BBCDFF1.
struct Kat {
    // The digits are in upper case because they are compared as text with GetCiphertextInHex;
    // results from toHex go through upper first.
    const char* key;
    const char* plain;
    const char* cipher;
};
constexpr Kat kKats[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0123456789ABCDEF", "68652074696D6520", "6A271787AB8883F9"},
    {"0123456789ABCDEF", "666F7220616C6C20", "893D51EC4B563B53"},
};

std::string upper(std::string text) {
    for (auto& c : text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Borrows the vector's storage. Passing a temporary is fine inside one call expression, since it
// lives until that call returns.
const char* chars(const Bytes& bytes) {
    return reinterpret_cast<const char*>(bytes.data());
}

std::string binaryOf(const Bytes& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        // The highest bit comes first, so 0x85 gives 10000101.
        for (int bit = 7; bit >= 0; --bit) {
            out += ((b >> bit) & 1) ? '1' : '0';
        }
    }
    return out;
}

}  // namespace

TEST(KmtDes2, KnownAnswersBothWaysAndEveryView) {
    auto des = std::make_unique<kmtDES2>();
    for (const Kat& kat : kKats) {
        SCOPED_TRACE(kat.key + std::string(" ") + kat.plain);
        const Bytes key = fromHex(kat.key);
        const Bytes plain = fromHex(kat.plain);
        const Bytes cipher = fromHex(kat.cipher);
        des->InitializeKey(chars(key), 0);
        des->EncryptData(chars(plain), 0);
        EXPECT_EQ(des->GetCiphertextInHex(), std::string(kat.cipher));
        EXPECT_EQ(des->GetCiphertextInBinary(), binaryOf(cipher));
        EXPECT_EQ(0, std::memcmp(des->GetCiphertextInBytes(), cipher.data(), 8));
        // The input is the published ciphertext rather than the object's own output, so matching
        // errors in the two directions cannot cancel out.
        des->DecryptData(chars(cipher), 0);
        EXPECT_EQ(0, std::memcmp(des->GetPlaintext(), plain.data(), 8));
        // The result buffer has a ninth byte that ends the text with a zero.
        EXPECT_EQ('\0', des->GetPlaintext()[8]);
    }
}

TEST(KmtDes2, SlotsHoldIndependentKeys) {
    auto des = std::make_unique<kmtDES2>();
    const Kat& a = kKats[0];
    const Kat& b = kKats[7];
    // Both keys are loaded before either is used. If the slots shared storage, the second key
    // would overwrite the first and the encryption with slot 0 would fail.
    des->InitializeKey(chars(fromHex(a.key)), 0);
    des->InitializeKey(chars(fromHex(b.key)), 1);
    des->EncryptData(chars(fromHex(b.plain)), 1);
    EXPECT_EQ(des->GetCiphertextInHex(), std::string(b.cipher));
    des->EncryptData(chars(fromHex(a.plain)), 0);
    EXPECT_EQ(des->GetCiphertextInHex(), std::string(a.cipher));

    LogCapture log;
    des->EncryptData(chars(fromHex(b.plain)), 2);  // no such slot: nothing changes
    EXPECT_EQ(des->GetCiphertextInHex(), std::string(a.cipher));
    EXPECT_TRUE(log.has("slot 2"));
}

TEST(KmtDes2, AgreesWithLibcryptoOnArbitraryKeysAndBlocks) {
    auto des = std::make_unique<kmtDES2>();
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        const std::string key = pattern(8, seed);
        // The multiplier gives the block another seed than the key, so the two do not hold the
        // same bytes.
        const std::string block = pattern(8, seed * 7919u);
        des->InitializeKey(key.data(), 0);
        des->EncryptData(block.data(), 0);
        // The first CBC block under a zero vector is the plain block cipher.
        unsigned char reference[16];
        int size = 0;
        // Eight bytes in give 16 out, because a whole block of padding follows; only the first 8
        // can be compared with a single block.
        ASSERT_EQ(1, DESCrypto::encode(u8(key), u8(block), 8, reference, size));
        ASSERT_EQ(0, std::memcmp(des->GetCiphertextInBytes(), reference, 8)) << "seed " << seed;
        des->DecryptData(des->GetCiphertextInBytes(), 0);
        ASSERT_EQ(0, std::memcmp(des->GetPlaintext(), block.data(), 8)) << "seed " << seed;
    }
}

TEST(KmtDes2, AnyLengthLayout) {
    auto des = std::make_unique<kmtDES2>();
    const std::string key = "kmtkey01";
    des->InitializeKey(key.data(), 0);
    des->EncryptData(std::string(8, '\0').data(), 0);
    // Copied with an explicit length, since ciphertext may contain zero bytes and later
    // EncryptData calls replace the buffer's contents.
    const std::string zeroBlock(des->GetCiphertextInBytes(), 8);

    struct Case {
        int length;
        int cipherLength;  // bytes before the terminating zero
    };
    // The result is length / 8 * 8 + 8 bytes, except that 8 stays 8. So 5 gives 8, 13 gives 16,
    // and 16 gives 24 with an extra block, while an empty input still gives one block.
    for (const Case c : {Case{8, 8}, Case{16, 24}, Case{5, 8}, Case{0, 8}, Case{13, 16}}) {
        SCOPED_TRACE(c.length);
        std::string data = pattern(static_cast<std::size_t>(c.length), 42);
        des->EncryptAnyLength(data.data(), c.length, 0);
        const std::string cipher(des->GetCiphertextAnyLength(),
                                 static_cast<std::size_t>(c.cipherLength));
        EXPECT_EQ('\0', des->GetCiphertextAnyLength()[c.cipherLength]);
        // Every block is the plain block cipher of the zero-padded data.
        std::string padded =
            data + std::string(static_cast<std::size_t>(c.cipherLength) - data.size(), '\0');
        // No chaining is involved, so each block can be reproduced alone with EncryptData under
        // the same slot.
        for (int offset = 0; offset < c.cipherLength; offset += 8) {
            des->EncryptData(padded.data() + offset, 0);
            EXPECT_EQ(cipher.substr(static_cast<std::size_t>(offset), 8),
                      std::string(des->GetCiphertextInBytes(), 8));
        }
        // For lengths 0 and 16 the last block holds no data and must equal the enciphered zero
        // block; a length of exactly 8 has no such block.
        if (c.length % 8 == 0 && c.length != 8) {
            EXPECT_EQ(zeroBlock, cipher.substr(cipher.size() - 8));
        }
        // The length passed is that of the plain text, not of the ciphertext: 13 is given for 16
        // bytes of cipher. The input must still hold whole blocks.
        des->DecryptAnyLength(cipher.data(), c.length, 0);
        EXPECT_EQ(data,
                  std::string(des->GetPlaintextAnyLength(), static_cast<std::size_t>(c.length)));
        EXPECT_EQ('\0', des->GetPlaintextAnyLength()[c.length]);
    }
}

TEST(KmtDes2, AnyLengthBuffersAreBounded) {
    auto des = std::make_unique<kmtDES2>();
    des->InitializeKey("boundkey", 0);
    // Longer than both limits, so the accepted calls below can read whole blocks without leaving
    // the string.
    const std::string data = pattern(8200, 3);

    des->EncryptAnyLength(data.data(), kmtDES2::kMaxEncryptAnyLength, 0);
    // A refused call leaves a zero first byte, so a non-zero first block shows that the largest
    // length was really processed.
    EXPECT_NE(0, std::memcmp(des->GetCiphertextAnyLength(), std::string(8, '\0').data(), 8));
    des->DecryptAnyLength(data.data(), kmtDES2::kMaxDecryptAnyLength, 0);
    EXPECT_EQ('\0', des->GetPlaintextAnyLength()[kmtDES2::kMaxDecryptAnyLength]);

    LogCapture log;
    // The expected log text puts the encryption limit at 8183. That length fills up to 8184 bytes,
    // while 8184 is already whole and would grow by a further block to 8192, plus the terminating
    // zero. The length 100000 exceeds the data itself, so it has to be refused before anything is
    // read.
    for (int length : {kmtDES2::kMaxEncryptAnyLength + 1, 8192, 100000, -1}) {
        des->EncryptAnyLength(data.data(), length, 0);
        // Refusal must also clear the result of the earlier successful call, or a caller could
        // take old bytes for new ones.
        EXPECT_EQ('\0', des->GetCiphertextAnyLength()[0]) << length;
    }
    for (int length : {kmtDES2::kMaxDecryptAnyLength + 1, 100000, -8}) {
        des->DecryptAnyLength(data.data(), length, 0);
        EXPECT_EQ('\0', des->GetPlaintextAnyLength()[0]) << length;
    }
    EXPECT_TRUE(log.has("EncryptAnyLength: 8184 bytes refused"));
    EXPECT_TRUE(log.has("DecryptAnyLength: 8192 bytes refused"));
}

TEST(DesCrypto, KnownAnswersInTheFirstBlock) {
    for (const Kat& kat : kKats) {
        SCOPED_TRACE(kat.key);
        const Bytes key = fromHex(kat.key);
        const Bytes plain = fromHex(kat.plain);
        unsigned char out[16];
        int size = 0;
        ASSERT_EQ(1, DESCrypto::encode(key.data(), plain.data(), 8, out, size));
        EXPECT_EQ(16, size);
        EXPECT_EQ(upper(toHex(out, 8)), kat.cipher);

        const Bytes cipher = fromHex(kat.cipher);
        // The flag is false because a published block carries no padding; with true, its last byte
        // would be read as a count.
        ASSERT_EQ(1, DESCrypto::decode(key.data(), cipher.data(), 8, out, size, false));
        EXPECT_EQ(8, size);
        EXPECT_EQ(upper(toHex(out, 8)), kat.plain);
    }
}

TEST(DesCrypto, MatchesTheOpensslCommandLine) {
    const std::string key = "907318264075391";  // only the first 8 bytes are used
    const std::string keyHex = toHex(key.substr(0, 8));
    // The lengths surround the block edge: 7 gives 8 bytes, 8 and 9 give 16, 100 gives 104 and
    // 4096 gives 4104.
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 100u, 4096u}) {
        SCOPED_TRACE(length);
        const std::string text = pattern(length, static_cast<std::uint32_t>(length) + 11);
        bool ok = false;
        // OpenSSL keeps single DES in its legacy provider. Naming one provider stops the default
        // one from loading by itself, so both are named. The zero vector matches the one DESCrypto
        // uses.
        const std::string expected = opensslEnc(
            "-des-cbc -provider legacy -provider default -K " + keyHex + " -iv 0000000000000000",
            text, ok);
        ASSERT_TRUE(ok);
        std::vector<unsigned char> out(length / 8 * 8 + 8);
        int size = 0;
        ASSERT_EQ(1,
                  DESCrypto::encode(u8(key), u8(text), static_cast<int>(length), out.data(), size));
        ASSERT_EQ(static_cast<std::size_t>(size), out.size());
        EXPECT_EQ(toHex(expected), toHex(out.data(), out.size()));

        std::vector<unsigned char> back(out.size());
        ASSERT_EQ(1, DESCrypto::decode(u8(key), u8(expected), static_cast<int>(expected.size()),
                                       back.data(), size, true));
        EXPECT_EQ(text, std::string(back.begin(), back.begin() + size));
    }
}

TEST(DesCrypto, RefusesLengthsThatAreNotWholeBlocks) {
    const std::string key = "12345678";
    unsigned char out[16];
    std::memset(out, 0xAB, sizeof out);
    int size = -7;
    LogCapture log;
    EXPECT_EQ(0, DESCrypto::decode(u8(key), u8(pattern(12, 1)), 12, out, size, true));
    EXPECT_EQ(std::vector<std::string>{"inputSize must be a multiple of 8, decode fail."},
              log.lines);
    // A refused length leaves size untouched, unlike a bad padding count, which sets it to 0.
    // Callers must therefore test the return value first.
    EXPECT_EQ(-7, size);
    for (unsigned char b : out) {
        ASSERT_EQ(0xAB, b);
    }

    // Whole blocks without the padding flag: every byte comes back, whatever they hold.
    EXPECT_EQ(1, DESCrypto::decode(u8(key), u8(pattern(16, 2)), 16, out, size, false));
    EXPECT_EQ(16, size);
}

TEST(DesCrypto, SameTextSameBytes) {
    const std::string key = "907318264075391";
    const std::string text = R"({"gold":100,"floors":[1,2,3]})";
    unsigned char a[40];
    unsigned char b[40];
    int sa = 0;
    int sb = 0;
    DESCrypto::encode(u8(key), u8(text), static_cast<int>(text.size()), a, sa);
    DESCrypto::encode(u8(key), u8(text), static_cast<int>(text.size()), b, sb);
    // The text has 29 bytes, so three bytes of padding make 32. The vector is fixed and nothing
    // random goes in, which is why equal input gives equal output.
    ASSERT_EQ(32, sa);
    EXPECT_EQ(toHex(a, 32), toHex(b, 32));
}

TEST(FsDecrypt, DataFilesAreZeroPaddedEcbBlocks) {
    const std::string key = "fskey-0123";  // the first 8 bytes are the key
    const std::string text = "ten bytes!";
    unsigned long cipherLength = 0;
    // The array is allocated for the caller, who releases it with delete[]. Ten bytes are filled
    // with six zeros to reach 16.
    unsigned char* cipher = FSDecrypt::encryptData(u8(text), text.size(), key, cipherLength);
    ASSERT_NE(nullptr, cipher);
    EXPECT_EQ(16u, cipherLength);

    bool ok = false;
    // The zeros are added by hand here, so -nopad is needed to keep openssl from appending a
    // padding block of its own.
    const std::string expected = opensslEnc(
        "-des-ecb -nopad -provider legacy -provider default -K " + toHex(key.substr(0, 8)),
        text + std::string(6, '\0'), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(toHex(expected), toHex(cipher, cipherLength));

    unsigned long plainLength = 0;
    unsigned char* plain = FSDecrypt::decryptData(cipher, cipherLength, key, plainLength);
    // The stored data does not record the length; the 10 comes from dropping the zeros at the end.
    EXPECT_EQ(10u, plainLength);
    EXPECT_EQ(text, std::string(reinterpret_cast<char*>(plain), plainLength));
    // One byte beyond the reported length is allocated and set to zero, so the result can also be
    // read as a C string.
    EXPECT_EQ(0, plain[plainLength]);
    delete[] plain;
    delete[] cipher;
}

TEST(FsDecrypt, ZeroBytesCutTheirOwnBlockOnly) {
    const std::string key = "abcdefgh";
    // The explicit length of 16 is required, because the constructor would otherwise stop at the
    // embedded zero.
    const std::string text = std::string("ab\0cdefgIJKLMNOP", 16);
    unsigned long cipherLength = 0;
    unsigned char* cipher = FSDecrypt::encryptData(u8(text), text.size(), key, cipherLength);
    // The first block, "ab", a zero and "cdefg", is cut at the zero and loses its last five
    // letters. The second block has no zero and is kept whole, so the parts join to "abIJKLMNOP".
    EXPECT_EQ("abIJKLMNOP", FSDecrypt::getOOXXDataWithSrcData(cipher, cipherLength, key));
    delete[] cipher;
}

TEST(FsDecrypt, FileRoundTripAndMissingFile) {
    testsupport::TempDir dir;
    const std::string key = "filekey!";
    const std::string text = "level=3\nname=Bazaar tower\n";
    unsigned long cipherLength = 0;
    unsigned char* cipher = FSDecrypt::encryptData(u8(text), text.size(), key, cipherLength);
    testsupport::writeFile(dir.file("data.bin"),
                           std::string(reinterpret_cast<char*>(cipher), cipherLength));
    delete[] cipher;

    unsigned long length = 0;
    // Returns the file's bytes still enciphered, in an array the caller must delete; the call with
    // a key below does the deciphering.
    unsigned char* whole = FSDecrypt::getFileData(dir.file("data.bin"), length);
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(cipherLength, length);
    delete[] whole;
    EXPECT_EQ(text, FSDecrypt::getOOXXDataWithFileName(dir.file("data.bin"), key));

    LogCapture log;
    EXPECT_EQ(nullptr, FSDecrypt::getFileData(dir.file("missing.bin"), length));
    // The variable still held the length of the first file, so 0 shows that a failed open resets
    // it.
    EXPECT_EQ(0u, length);
    EXPECT_EQ("", FSDecrypt::getOOXXDataWithFileName(dir.file("missing.bin"), key));
    EXPECT_TRUE(log.has("cannot open"));
}
