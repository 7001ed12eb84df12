/*
 * Adds and strips PKCS#7 padding on plain byte arrays, apart from any cipher. The last byte that
 * enc writes is the count that dec reads back, so both must be given the same block size.
 */
#include "component/crypto/PKCS7Padding.h"

#include <cstring>

#include "engine/base/Log.h"

unsigned char* PKCS7Padding::enc(const unsigned char* input, int inputSize, int blockBits,
                                 int& paddedSize) {
    paddedSize = 0;
    const int blockBytes = blockBits / 8;
    // The block size stops at 255 because the count has to fit in one byte.
    if (inputSize < 0 || blockBits % 8 != 0 || blockBytes < 1 || blockBytes > 255 ||
        (input == nullptr && inputSize > 0)) {
        engine::log("PKCS7Padding::enc: refused size %d at %d block bits", inputSize, blockBits);
        return nullptr;
    }
    // Worked out in 64 bits, since rounding up a size near the int limit would overflow. With
    // 16-byte blocks, 20 bytes give 16 * (1 + 1) = 32, so 12 are added; 16 bytes also give 32, so
    // 16 are added.
    const long long total = static_cast<long long>(blockBytes) * (inputSize / blockBytes + 1);
    if (total > 0x7fffffff) {
        engine::log("PKCS7Padding::enc: padded size of %d bytes is too large", inputSize);
        return nullptr;
    }
    const int added = static_cast<int>(total) - inputSize;
    auto* out = new unsigned char[static_cast<std::size_t>(total)];
    if (inputSize > 0) {
        std::memcpy(out, input, static_cast<std::size_t>(inputSize));
    }
    std::memset(out + inputSize, added, static_cast<std::size_t>(added));
    paddedSize = static_cast<int>(total);
    return out;
}

int PKCS7Padding::dec(const unsigned char* data, int size, int blockBits) {
    if (data == nullptr || size <= 0) {
        engine::log("PKCS7Padding::dec: no data to unpad (size %d)", size);
        return -1;
    }
    const int count = data[size - 1];
    const int blockBytes = blockBits / 8;
    // The test against size keeps the result from going negative when the data is shorter than its
    // count.
    if (count == 0 || count > blockBytes || count > size) {
        engine::log("PKCS7Padding::dec: bad padding count %d (block %d, size %d)", count,
                    blockBytes, size);
        return -1;
    }
    return size - count;
}
