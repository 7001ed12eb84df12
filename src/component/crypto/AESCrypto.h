#pragma once

// AES in CBC mode with PKCS#7 padding; the initialisation vector is the first 16 key bytes.
// The key is read as raw bytes: keyBits / 8 of them (at least 16), never up to a terminator.
class AESCrypto {
  public:
    // output must hold 16 * (inputSize / 16 + 1) bytes. Returns 1 and sets outputSize to that
    // padded length; 0 (nothing written, outputSize 0) when the key bit length is not 128, 192 or
    // 256 or the input is unusable.
    static int encode(const unsigned char* key, int keyBits, const unsigned char* input,
                      int inputSize, unsigned char* output, int& outputSize);

    // output must hold inputSize bytes. Returns 1 with outputSize = the unpadded length.
    // Returns 0 (outputSize 0) when the key cannot be set or inputSize is not a positive
    // multiple of 16 (nothing written then), or when the last deciphered byte is not a valid
    // padding count (a wrong key or damaged data).
    static int decode(const unsigned char* key, int keyBits, const unsigned char* input,
                      int inputSize, unsigned char* output, int& outputSize);
};
