/*
 * Turns the pomelo wire format into structs and back, and reads the server's handshake answer.
 * Received bytes go into the decoder through feed(), and next() hands out whole packages one at a
 * time. The body of a data package is what decodeMessage() parses. Sending runs the other way:
 * encodeMessage() builds the text that encodePackage() then frames. Apart from the decoder's
 * buffer and offset nothing is kept between calls, and bad input is reported through return
 * values.
 */
#include "PomeloProtocol.h"

#include <jansson.h>

#include <cstring>
#include <memory>

namespace pomelo {

// `body` and `out` must be different strings, because `out` is cleared before `body` is appended.
// A 300-byte body gets the length bytes 00 01 2C.
bool encodePackage(PackageType type, const std::string& body, std::string& out) {
    if (body.size() > kMaxPackageBody) {
        return false;
    }
    const std::size_t length = body.size();
    out.clear();
    out.reserve(4 + length);
    out.push_back(static_cast<char>(type));
    out.push_back(static_cast<char>((length >> 16) & 0xFF));
    out.push_back(static_cast<char>((length >> 8) & 0xFF));
    out.push_back(static_cast<char>(length & 0xFF));
    out.append(body);
    return true;
}

void PackageDecoder::feed(const char* data, std::size_t size) {
    // Consumed bytes are dropped here and not in next(), so taking many small packages out of one
    // read moves no memory. A fully consumed buffer is simply cleared; otherwise the unread tail
    // is moved to the front only once more than 65536 bytes lie before it.
    if (offset_ > 0 && offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
    } else if (offset_ > 65536) {
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    buffer_.append(data, size);
}

// Advances offset_ only when it returns a package. After NeedMore the same header is read again
// once more bytes are fed, and after Error each further call meets the same bad type byte.
PackageDecoder::Result PackageDecoder::next(Package& package) {
    const std::size_t available = buffer_.size() - offset_;
    if (available < 4) {
        return Result::NeedMore;
    }
    const auto* head = reinterpret_cast<const unsigned char*>(buffer_.data() + offset_);
    // The type is checked before the length, so a corrupt stream fails at once and does not wait
    // for a body whose length is meaningless.
    if (head[0] < static_cast<unsigned char>(PackageType::Handshake) ||
        head[0] > static_cast<unsigned char>(PackageType::Kick)) {
        return Result::Error;
    }
    const std::size_t length = (static_cast<std::size_t>(head[1]) << 16) |
                               (static_cast<std::size_t>(head[2]) << 8) | head[3];
    if (available < 4 + length) {
        return Result::NeedMore;
    }
    package.type = static_cast<PackageType>(head[0]);
    package.body.assign(buffer_, offset_ + 4, length);
    offset_ += 4 + length;
    return Result::Package;
}

bool encodeMessage(const Message& message, std::string& out) {
    const bool hasId =
        message.type == MessageType::Request || message.type == MessageType::Response;
    const bool hasRoute = message.type != MessageType::Response;
    // The route length must fit the single length byte written below. The limit covers
    // message.route even when the route travels as a code.
    if ((hasRoute && message.route.size() > kMaxRoute) ||
        (message.type == MessageType::Request && message.id == 0)) {
        return false;
    }
    out.clear();
    // The 8 covers the largest fixed part: one flag byte, up to five id bytes and a two-byte route
    // code.
    out.reserve(8 + message.route.size() + message.body.size());
    out.push_back(static_cast<char>(static_cast<unsigned>(message.type) << 1));
    if (hasId) {
        std::uint32_t id = message.id;
        // Low seven bits go first, and the high bit marks that more follow: id 300 becomes AC 02.
        // The do-while form makes id 0 still produce one byte, which a response may carry.
        do {
            unsigned char group = id & 0x7F;
            id >>= 7;
            if (id != 0) {
                group |= 0x80;
            }
            out.push_back(static_cast<char>(group));
        } while (id != 0);
    }
    if (hasRoute && message.compressedRoute) {
        // Bit 0 is free because the type was shifted left by one; a push goes from 6 to 7.
        out[0] = static_cast<char>(out[0] | 0x01);
        out.push_back(static_cast<char>((message.routeCode >> 8) & 0xFF));
        out.push_back(static_cast<char>(message.routeCode & 0xFF));
    } else if (hasRoute) {
        out.push_back(static_cast<char>(message.route.size()));
        out.append(message.route);
    }
    out.append(message.body);
    return true;
}

// Fields are filled in as parsing proceeds, so after false `message` may hold a mix of new and old
// values and must not be used.
bool decodeMessage(const std::string& data, Message& message) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t size = data.size();
    if (size < 1) {
        return false;
    }
    const unsigned flag = bytes[0];
    if ((flag >> 1) > 3) {
        return false;
    }
    message.type = static_cast<MessageType>(flag >> 1);
    std::size_t offset = 1;
    message.id = 0;
    if (message.type == MessageType::Request || message.type == MessageType::Response) {
        std::uint64_t id = 0;
        unsigned shift = 0;
        for (;;) {
            // Groups are read at shifts 0, 7, 14, 21 and 28, so a sixth one is refused. Five
            // groups carry 35 bits, which is why the id is gathered in 64 bits and range-checked
            // after the loop.
            if (offset >= size || shift > 28) {
                return false;
            }
            const unsigned char group = bytes[offset++];
            id |= static_cast<std::uint64_t>(group & 0x7F) << shift;
            shift += 7;
            if ((group & 0x80) == 0) {
                break;
            }
        }
        if (id > 0xFFFFFFFFull) {
            return false;
        }
        message.id = static_cast<std::uint32_t>(id);
    }
    message.route.clear();
    message.compressedRoute = false;
    message.routeCode = 0;
    if (message.type != MessageType::Response && (flag & 0x01) != 0) {
        if (size - offset < 2) {
            return false;
        }
        message.compressedRoute = true;
        message.routeCode = static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
        offset += 2;
    } else if (message.type != MessageType::Response) {
        if (offset >= size) {
            return false;
        }
        const std::size_t length = bytes[offset++];
        // Comparing with the bytes left, not adding to offset, keeps the test free of overflow;
        // offset never exceeds size here.
        if (size - offset < length) {
            return false;
        }
        message.route.assign(data, offset, length);
        offset += length;
    }
    // offset may equal size, which gives an empty body.
    message.body.assign(data, offset, std::string::npos);
    return true;
}

bool readHandshake(const std::string& body, Handshake& handshake, std::string& why) {
    // Owns the parsed tree; every pointer fetched below is borrowed from it. Text that is not JSON
    // gives null, which Jansson's lookups and type checks accept, so it ends in the refusal just
    // below.
    const std::unique_ptr<json_t, decltype(&json_decref)> answer(
        json_loadb(body.data(), body.size(), 0, nullptr), json_decref);
    const json_t* code = json_object_get(answer.get(), "code");
    if (!json_is_integer(code) || json_integer_value(code) != 200) {
        why = "the server refused the handshake";
        return false;
    }
    const json_t* sys = json_object_get(answer.get(), "sys");
    if (!json_is_object(sys)) {
        why = "the server's handshake has no \"sys\"";
        return false;
    }
    const json_t* beat = json_object_get(sys, "heartbeat");
    if (!json_is_integer(beat) || json_integer_value(beat) < 1 || json_integer_value(beat) > 3600) {
        why =
            "the server's handshake has no usable heartbeat (a whole number of seconds, 1 to "
            "3600): a dead server would never be noticed";
        return false;
    }
    if (json_is_true(json_object_get(sys, "useProto"))) {
        why =
            "the server sends protobuf message bodies, which this client does not speak (turn "
            "useProtobuf off on the connector)";
        return false;
    }
    // Clears entries of an earlier handshake. Failures above leave the caller's value untouched,
    // while a bad dictionary below leaves it partly filled, so it is usable only after true.
    handshake = Handshake();
    handshake.heartbeatSeconds = static_cast<int>(json_integer_value(beat));
    // pomelo names the dictionary "dict" (and "routeToCode" in newer servers).
    const json_t* dict = json_object_get(sys, "dict");
    if (dict == nullptr) {
        dict = json_object_get(sys, "routeToCode");
    }
    // A JSON null is a real value and not a null pointer, so "dict": null means no dictionary and
    // does not lead to "routeToCode".
    if (dict != nullptr && !json_is_null(dict)) {
        if (!json_is_object(dict)) {
            why = "the server's route dictionary is not an object";
            return false;
        }
        const char* route = nullptr;
        json_t* value = nullptr;
        json_object_foreach(const_cast<json_t*>(dict), route, value) {
            const std::size_t length = std::strlen(route);
            if (!json_is_integer(value) || json_integer_value(value) < 0 ||
                json_integer_value(value) > 0xFFFF || length == 0 || length > kMaxRoute) {
                why = "the server's route dictionary holds an entry that is no route and code";
                return false;
            }
            const auto number = static_cast<std::uint16_t>(json_integer_value(value));
            // emplace refuses a code already present. Without that check two routes could share a
            // code and an incoming code would name only the first.
            if (!handshake.codeToRoute.emplace(number, route).second) {
                why = "the server's route dictionary gives two routes one code";
                return false;
            }
            handshake.routeToCode.emplace(route, number);
        }
    }
    return true;
}

}  // namespace pomelo
