// The long connection's reading of the server's handshake answer over any bytes: an answer
// taken always has a heartbeat the connection can watch (1 to 3600 s), and its route
// dictionary reads the same both ways.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PomeloProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    pomelo::Handshake handshake;
    std::string why;
    if (!pomelo::readHandshake(body, handshake, why)) {
        if (why.empty()) {
            __builtin_trap();  // a refusal always says why
        }
        return 0;
    }
    if (handshake.heartbeatSeconds < 1 || handshake.heartbeatSeconds > 3600 ||
        handshake.routeToCode.size() != handshake.codeToRoute.size()) {
        __builtin_trap();
    }
    for (const auto& [route, code] : handshake.routeToCode) {
        const auto back = handshake.codeToRoute.find(code);
        if (back == handshake.codeToRoute.end() || back->second != route || route.empty() ||
            route.size() > pomelo::kMaxRoute) {
            __builtin_trap();
        }
        // A route of the dictionary goes out as its code and reads back as that code.
        pomelo::Message message;
        message.type = pomelo::MessageType::Notify;
        message.compressedRoute = true;
        message.routeCode = code;
        message.body = "{}";
        std::string bytes;
        pomelo::Message decoded;
        if (!pomelo::encodeMessage(message, bytes) || !pomelo::decodeMessage(bytes, decoded) ||
            !decoded.compressedRoute || decoded.routeCode != code) {
            __builtin_trap();
        }
    }
    return 0;
}
