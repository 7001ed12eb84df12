// Base64::decode over arbitrary text: any length, any byte, "=" anywhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "component/crypto/Base64.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Exactly the documented capacity, so the sanitizer sees any write past it.
    std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
    int outSize = -1;
    if (Base64::decode(text, out.data(), outSize) == 1) {
        if (outSize < 0 || static_cast<std::size_t>(outSize) > text.size() / 4 * 3) {
            __builtin_trap();
        }
        // Whatever was decoded encodes back to a text of the expected length.
        const std::string again = Base64::encode(out.data(), outSize);
        if (again.size() != (static_cast<std::size_t>(outSize) + 2) / 3 * 4) {
            __builtin_trap();
        }
    }
    return 0;
}
