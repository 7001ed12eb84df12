// The block cipher comes from libcrypto's low-level AES interface, which OpenSSL 3 marks as
// deprecated; the warning is silenced for this file only.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "component/crypto/AESCrypto.h"

#include <openssl/aes.h>

#include <cstring>

#include "component/crypto/PKCS7Padding.h"
#include "engine/base/Log.h"

namespace {
constexpr int kBlock = AES_BLOCK_SIZE;
}

int AESCrypto::encode(const unsigned char* key, int keyBits, const unsigned char* input,
                      int inputSize, unsigned char* output, int& outputSize) {
    outputSize = 0;
    AES_KEY schedule;
    if (key == nullptr || AES_set_encrypt_key(key, keyBits, &schedule) != 0) {
        engine::log("AESCrypto::encode: cannot set a key of %d bits", keyBits);
        return 0;
    }
    int paddedSize = 0;
    unsigned char* padded = PKCS7Padding::enc(input, inputSize, kBlock * 8, paddedSize);
    if (padded == nullptr) {
        return 0;
    }
    unsigned char iv[kBlock];
    std::memcpy(iv, key, kBlock);
    AES_cbc_encrypt(padded, output, static_cast<std::size_t>(paddedSize), &schedule, iv,
                    AES_ENCRYPT);
    outputSize = paddedSize;
    delete[] padded;
    return 1;
}

int AESCrypto::decode(const unsigned char* key, int keyBits, const unsigned char* input,
                      int inputSize, unsigned char* output, int& outputSize) {
    outputSize = 0;
    AES_KEY schedule;
    if (key == nullptr || AES_set_decrypt_key(key, keyBits, &schedule) != 0) {
        engine::log("AESCrypto::decode: cannot set a key of %d bits", keyBits);
        return 0;
    }
    if (input == nullptr || inputSize <= 0 || inputSize % kBlock != 0) {
        engine::log("AESCrypto::decode: input size %d is not a positive multiple of %d", inputSize,
                    kBlock);
        return 0;
    }
    unsigned char iv[kBlock];
    std::memcpy(iv, key, kBlock);
    AES_cbc_encrypt(input, output, static_cast<std::size_t>(inputSize), &schedule, iv, AES_DECRYPT);
    const int plainSize = PKCS7Padding::dec(output, inputSize, kBlock * 8);
    if (plainSize < 0) {
        engine::log("AESCrypto::decode: bad padding, wrong key or damaged data");
        return 0;
    }
    outputSize = plainSize;
    return 1;
}
