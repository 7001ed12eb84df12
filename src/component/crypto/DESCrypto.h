#pragma once

// Single DES in CBC mode with an initialisation vector of 8 zero bytes and PKCS#7 padding. The
// key is the first 8 key bytes as they are (parity bits are neither checked nor corrected).
class DESCrypto {
  public:
    // output must hold 8 * (inputSize / 8 + 1) bytes; outputSize is set to that padded length.
    // Returns 1 (0 for a negative size, a null input with a positive size, or when libcrypto
    // has no DES).
    static int encode(const unsigned char* key, const unsigned char* input, int inputSize,
                      unsigned char* output, int& outputSize);

    // output must hold inputSize bytes. An inputSize that is not a multiple of 8 is refused
    // (returns 0, output untouched). Without removePadding, outputSize = inputSize. With it,
    // outputSize is the unpadded length, and an empty input or a last byte that is not a valid
    // padding count (0, above 8 or above inputSize) returns 0 with outputSize 0.
    static int decode(const unsigned char* key, const unsigned char* input, int inputSize,
                      unsigned char* output, int& outputSize, bool removePadding);
};
