/*
 * Runs DES-CBC through the EVP helper with a fixed zero vector, so equal keys and texts give equal
 * output. Encode lets EVP add the padding. Decode always deciphers whole blocks without EVP's
 * padding step, then strips the padding only if the caller asks.
 */
#include "component/crypto/DESCrypto.h"

#include "component/crypto/EvpCipher.h"
#include "component/crypto/PKCS7Padding.h"
#include "engine/base/Log.h"

namespace {
constexpr int kBlock = 8;
constexpr unsigned char kZeroVector[kBlock] = {0};
}  // namespace

int DESCrypto::encode(const unsigned char* key, const unsigned char* input, int inputSize,
                      unsigned char* output, int& outputSize) {
    outputSize = 0;
    if (inputSize < 0 || (input == nullptr && inputSize > 0)) {
        engine::log("DESCrypto::encode: refused input of %d bytes", inputSize);
        return 0;
    }
    // Padding is always added, so output needs room for up to 8 more bytes: 5 bytes become 8, and
    // 8 become 16.
    const int written =
        QN::evp::cbc(QN::evp::desCbc(), key, kZeroVector, true, true, input, inputSize, output);
    if (written < 0) {
        engine::log("DESCrypto::encode: the DES cipher is not available");
        return 0;
    }
    outputSize = written;
    return 1;
}

int DESCrypto::decode(const unsigned char* key, const unsigned char* input, int inputSize,
                      unsigned char* output, int& outputSize, bool removePadding) {
    if (inputSize < 0 || inputSize % kBlock != 0) {
        engine::log("%s", "inputSize must be a multiple of 8, decode fail.");
        return 0;
    }
    outputSize = 0;
    // Empty input skips the cipher. With padding off, CBC returns as many bytes as it was given,
    // so any other count is a failure.
    if (inputSize > 0 && QN::evp::cbc(QN::evp::desCbc(), key, kZeroVector, false, false, input,
                                      inputSize, output) != inputSize) {
        engine::log("DESCrypto::decode: the DES cipher is not available");
        return 0;
    }
    // The caller gets every deciphered byte, padding included, and must find the end of the text
    // itself.
    if (!removePadding) {
        outputSize = inputSize;
        return 1;
    }
    // The block size is passed in bits, 64 here; a last byte of 3 in a 16-byte result leaves 13.
    const int plainSize = PKCS7Padding::dec(output, inputSize, kBlock * 8);
    if (plainSize < 0) {
        engine::log("DESCrypto::decode: bad padding, wrong key or damaged data");
        return 0;
    }
    outputSize = plainSize;
    return 1;
}
