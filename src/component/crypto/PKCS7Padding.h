#pragma once

// Ours: OpenSSL pads only inside its cipher calls and checks the padding, which this does not.

// PKCS#7 padding: 1 to b bytes, each holding the number of bytes added, are appended so that the
// length becomes a whole number of b-byte blocks (a whole block when it already was one).
class PKCS7Padding {
  public:
    // A new[] array with the input and its padding; the caller releases it with delete[].
    // paddedSize = b * (inputSize / b + 1) with b = blockBits / 8. Returns nullptr (paddedSize 0)
    // for a negative size, a block size that is not a whole number of bytes from 1 to 255, or a
    // null input with a positive size.
    static unsigned char* enc(const unsigned char* input, int inputSize, int blockBits,
                              int& paddedSize);

    // The length without padding: size minus the value of the last byte. The padding bytes
    // before the last are not checked. Returns -1, with a log line, when there is no last byte or
    // the count is 0, larger than the block size (blockBits / 8) or larger than size.
    static int dec(const unsigned char* data, int size, int blockBits = 128);
};
