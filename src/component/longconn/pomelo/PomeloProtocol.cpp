/*
 * Turns packages and messages into bytes and back, without any I/O or locking. Outgoing data is
 * encoded as a message first and then wrapped as the body of a data package; incoming bytes go the
 * other way, through feed() and next() and then decodeMessage(). The decoder keeps unread bytes
 * between calls, so it belongs to a single stream and needs that stream's bytes in order.
 */
#include "PomeloProtocol.h"

namespace pomelo {

bool encodePackage(PackageType type, const std::string& body, std::string& out) {
    if (body.size() > kMaxPackageBody) {
        return false;
    }
    const std::size_t length = body.size();
    out.clear();
    out.reserve(4 + length);
    out.push_back(static_cast<char>(type));
    // Three bytes, highest first: a body of 300 bytes (0x12C) is written as 00 01 2C.
    out.push_back(static_cast<char>((length >> 16) & 0xFF));
    out.push_back(static_cast<char>((length >> 8) & 0xFF));
    out.push_back(static_cast<char>(length & 0xFF));
    out.append(body);
    return true;
}

// Consumed bytes are only skipped by offset_ and dropped here, either for free when nothing is
// left or once more than 64 KiB has built up, so the buffer is not shifted for every small
// package.
void PackageDecoder::feed(const char* data, std::size_t size) {
    if (offset_ > 0 && offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
    } else if (offset_ > 65536) {
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    buffer_.append(data, size);
}

PackageDecoder::Result PackageDecoder::next(Package& package) {
    const std::size_t available = buffer_.size() - offset_;
    if (available < 4) {
        return Result::NeedMore;
    }
    const auto* head = reinterpret_cast<const unsigned char*>(buffer_.data() + offset_);
    // The type is checked before waiting for the body, so a bad stream fails at its first wrong
    // header instead of stalling on a meaningless length.
    if (head[0] < static_cast<unsigned char>(PackageType::Handshake) ||
        head[0] > static_cast<unsigned char>(PackageType::Kick)) {
        return Result::Error;
    }
    const std::size_t length = (static_cast<std::size_t>(head[1]) << 16) |
                               (static_cast<std::size_t>(head[2]) << 8) | head[3];
    // Nothing is consumed yet, so the same header is simply read again after the next feed().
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
    if ((hasRoute && message.route.size() > kMaxRoute) ||
        (message.type == MessageType::Request && message.id == 0)) {
        return false;
    }
    out.clear();
    out.reserve(8 + message.route.size() + message.body.size());
    // The low bit stays 0 because routes are sent uncompressed; a notify (1) becomes 0x02.
    out.push_back(static_cast<char>(static_cast<unsigned>(message.type) << 1));
    if (hasId) {
        // Seven bits per byte, lowest group first, with the high bit set while more follow. Id 300
        // gives 0xAC 0x02: 44 with the high bit, then 2.
        std::uint32_t id = message.id;
        do {
            unsigned char group = id & 0x7F;
            id >>= 7;
            if (id != 0) {
                group |= 0x80;
            }
            out.push_back(static_cast<char>(group));
        } while (id != 0);
    }
    if (hasRoute) {
        // One byte is enough because longer routes were rejected above.
        out.push_back(static_cast<char>(message.route.size()));
        out.append(message.route);
    }
    out.append(message.body);
    return true;
}

bool decodeMessage(const std::string& data, Message& message) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t size = data.size();
    if (size < 1) {
        return false;
    }
    const unsigned flag = bytes[0];
    if ((flag & 0x01) != 0 || (flag >> 1) > 3) {
        return false;
    }
    message.type = static_cast<MessageType>(flag >> 1);
    std::size_t offset = 1;
    message.id = 0;
    if (message.type == MessageType::Request || message.type == MessageType::Response) {
        std::uint64_t id = 0;
        unsigned shift = 0;
        for (;;) {
            // Allows five groups, at shifts 0 to 28; a sixth would start at shift 35 and is
            // refused.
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
        // Five groups can carry 35 bits, which is why the id is gathered in 64 bits and checked
        // before it is narrowed.
        if (id > 0xFFFFFFFFull) {
            return false;
        }
        message.id = static_cast<std::uint32_t>(id);
    }
    message.route.clear();
    if (message.type != MessageType::Response) {
        if (offset >= size) {
            return false;
        }
        const std::size_t length = bytes[offset++];
        // Compared by subtraction after offset is known to be at most size, so it cannot wrap
        // around.
        if (size - offset < length) {
            return false;
        }
        message.route.assign(data, offset, length);
        offset += length;
    }
    // Whatever remains is the body. With nothing left, offset equals the size and assign yields an
    // empty string.
    message.body.assign(data, offset, std::string::npos);
    return true;
}

}  // namespace pomelo
