// DESCrypto::decode over arbitrary input with both padding flags. The first 8 bytes (when there
// are that many) are the key, the rest the enciphered data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "component/crypto/DESCrypto.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size > (1u << 20)) {
        return 0;
    }
    unsigned char key[8] = {0};
    const std::size_t keyBytes = size < 8 ? size : 8;
    std::memcpy(key, data, keyBytes);
    // The input in a buffer of its own exact size, the output exactly as large as required.
    const std::vector<unsigned char> input(data + keyBytes, data + size);
    const int inputSize = static_cast<int>(input.size());
    for (bool removePadding : {false, true}) {
        std::vector<unsigned char> out(input.size());
        int outSize = -1;
        const int ok =
            DESCrypto::decode(key, input.data(), inputSize, out.data(), outSize, removePadding);
        if (ok == 1 && (outSize < 0 || outSize > inputSize)) {
            __builtin_trap();
        }
        if (ok == 1 && !removePadding && outSize != inputSize) {
            __builtin_trap();
        }
        if (ok == 1 && outSize > 0) {
            // The unpadded text enciphers back to the same length class.
            std::vector<unsigned char> again(static_cast<std::size_t>(outSize) / 8 * 8 + 8);
            int againSize = 0;
            DESCrypto::encode(key, out.data(), outSize, again.data(), againSize);
            if (againSize != static_cast<int>(again.size())) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
