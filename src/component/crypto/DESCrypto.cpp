// The block cipher comes from libcrypto's low-level DES interface, which OpenSSL 3 marks as
// deprecated; the warning is silenced for this file only.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "component/crypto/DESCrypto.h"

#include <openssl/des.h>

#include <cstring>

#include "component/crypto/PKCS7Padding.h"
#include "engine/base/Log.h"

namespace {

constexpr int kBlock = 8;

void setKey(const unsigned char* key, DES_key_schedule& schedule) {
    DES_cblock block;
    std::memcpy(block, key, kBlock);
    DES_set_key_unchecked(&block, &schedule);
}

}  // namespace

int DESCrypto::encode(const unsigned char* key, const unsigned char* input, int inputSize,
                      unsigned char* output, int& outputSize) {
    outputSize = 0;
    int paddedSize = 0;
    unsigned char* padded = PKCS7Padding::enc(input, inputSize, kBlock * 8, paddedSize);
    if (padded == nullptr) {
        return 0;
    }
    DES_key_schedule schedule;
    setKey(key, schedule);
    DES_cblock iv = {0};
    DES_cbc_encrypt(padded, output, paddedSize, &schedule, &iv, DES_ENCRYPT);
    outputSize = paddedSize;
    delete[] padded;
    return 1;
}

int DESCrypto::decode(const unsigned char* key, const unsigned char* input, int inputSize,
                      unsigned char* output, int& outputSize, bool removePadding) {
    if (inputSize < 0 || inputSize % kBlock != 0) {
        engine::log("%s", "inputSize must be a multiple of 8, decode fail.");
        return 0;
    }
    outputSize = 0;
    if (inputSize > 0) {
        DES_key_schedule schedule;
        setKey(key, schedule);
        DES_cblock iv = {0};
        DES_cbc_encrypt(input, output, inputSize, &schedule, &iv, DES_DECRYPT);
    }
    if (!removePadding) {
        outputSize = inputSize;
        return 1;
    }
    const int plainSize = PKCS7Padding::dec(output, inputSize, kBlock * 8);
    if (plainSize < 0) {
        engine::log("DESCrypto::decode: bad padding, wrong key or damaged data");
        return 0;
    }
    outputSize = plainSize;
    return 1;
}
