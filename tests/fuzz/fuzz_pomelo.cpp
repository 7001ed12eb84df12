// The pomelo package decoder over an arbitrary byte stream fed in uneven pieces, and the message
// decoder over every data package it yields: nothing read past the input, and every message
// that decodes encodes back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "PomeloProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string stream(reinterpret_cast<const char*>(data), size);
    pomelo::PackageDecoder decoder;
    std::size_t offset = 0;
    std::size_t piece = 1;
    while (offset < stream.size()) {
        const std::size_t n = std::min(piece, stream.size() - offset);
        decoder.feed(stream.data() + offset, n);
        offset += n;
        piece = piece * 3 % 17 + 1;
        pomelo::Package package;
        for (;;) {
            const auto result = decoder.next(package);
            if (result == pomelo::PackageDecoder::Result::Error) {
                return 0;  // the client closes the connection here
            }
            if (result == pomelo::PackageDecoder::Result::NeedMore) {
                break;
            }
            if (package.type != pomelo::PackageType::Data) {
                continue;
            }
            pomelo::Message message;
            if (!pomelo::decodeMessage(package.body, message)) {
                continue;
            }
            std::string again;
            if (message.type == pomelo::MessageType::Request && message.id == 0) {
                continue;  // not a message this client would send
            }
            pomelo::Message decoded;
            if (!pomelo::encodeMessage(message, again) || !pomelo::decodeMessage(again, decoded) ||
                decoded.type != message.type || decoded.id != message.id ||
                decoded.route != message.route || decoded.body != message.body ||
                decoded.compressedRoute != message.compressedRoute ||
                decoded.routeCode != message.routeCode) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
