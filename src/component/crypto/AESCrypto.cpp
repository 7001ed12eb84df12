/*
 * Checks the arguments, runs AES-CBC through the EVP helper and reports the resulting length. The
 * two directions treat padding differently: encode lets EVP add it, while decode switches EVP's
 * handling off and strips it afterwards with PKCS7Padding. The key pointer is also passed as the
 * vector, so both sides need the same key bytes and nothing else.
 */
#include "component/crypto/AESCrypto.h"

#include "component/crypto/EvpCipher.h"
#include "component/crypto/PKCS7Padding.h"
#include "engine/base/Log.h"

namespace {
constexpr int kBlock = 16;
}

int AESCrypto::encode(const unsigned char* key, int keyBits, const unsigned char* input,
                      int inputSize, unsigned char* output, int& outputSize) {
    // Cleared first, so that every failure below reports a length of 0.
    outputSize = 0;
    const EVP_CIPHER* cipher = QN::evp::aesCbc(keyBits);
    if (key == nullptr || cipher == nullptr) {
        engine::log("AESCrypto::encode: cannot set a key of %d bits", keyBits);
        return 0;
    }
    // Empty input is allowed, even with a null pointer, and becomes one block of padding.
    if (inputSize < 0 || (input == nullptr && inputSize > 0)) {
        engine::log("AESCrypto::encode: refused input of %d bytes", inputSize);
        return 0;
    }
    // The vector is the key's first block; PKCS#7 padding is EVP's own.
    const int written = QN::evp::cbc(cipher, key, key, true, true, input, inputSize, output);
    if (written < 0) {
        engine::log("AESCrypto::encode: the cipher failed");
        return 0;
    }
    outputSize = written;
    return 1;
}

int AESCrypto::decode(const unsigned char* key, int keyBits, const unsigned char* input,
                      int inputSize, unsigned char* output, int& outputSize) {
    outputSize = 0;
    const EVP_CIPHER* cipher = QN::evp::aesCbc(keyBits);
    if (key == nullptr || cipher == nullptr) {
        engine::log("AESCrypto::decode: cannot set a key of %d bits", keyBits);
        return 0;
    }
    // Padding always adds at least one byte, so even an empty text is 16 bytes when enciphered.
    if (input == nullptr || inputSize <= 0 || inputSize % kBlock != 0) {
        engine::log("AESCrypto::decode: input size %d is not a positive multiple of %d", inputSize,
                    kBlock);
        return 0;
    }
    // Deciphered whole, then unpadded by the count in the last byte alone.
    if (QN::evp::cbc(cipher, key, key, false, false, input, inputSize, output) != inputSize) {
        engine::log("AESCrypto::decode: the cipher failed");
        return 0;
    }
    // The block size goes in as bits, 128 here. For 20 bytes of text, 32 were deciphered and the
    // last byte is 12, which leaves 20. When the count is bad, output already holds the deciphered
    // bytes.
    const int plainSize = PKCS7Padding::dec(output, inputSize, kBlock * 8);
    if (plainSize < 0) {
        engine::log("AESCrypto::decode: bad padding, wrong key or damaged data");
        return 0;
    }
    outputSize = plainSize;
    return 1;
}
