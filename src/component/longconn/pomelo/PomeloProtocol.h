#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The pomelo wire protocol: packages on the TCP stream and the messages inside data packages.
//
// Package: [type: 1 byte][body length: 3 bytes, big-endian][body].
// Message: [flag: (type << 1) | compressed-route bit][id: base-128 varint, requests and
// responses][route: length byte + UTF-8, requests, notifies and pushes][body: JSON text].
namespace pomelo {

enum class PackageType : std::uint8_t {
    Handshake = 1,
    HandshakeAck = 2,
    Heartbeat = 3,
    Data = 4,
    Kick = 5,
};

constexpr std::size_t kMaxPackageBody = 0xFFFFFF;
constexpr std::size_t kMaxRoute = 255;

struct Package {
    PackageType type = PackageType::Data;
    std::string body;
};

// The package's bytes; false when the body is longer than kMaxPackageBody.
bool encodePackage(PackageType type, const std::string& body, std::string& out);

// Cuts a byte stream into packages.
class PackageDecoder {
  public:
    enum class Result { Package, NeedMore, Error };

    void feed(const char* data, std::size_t size);
    // The next whole package; Error for an unknown package type (the stream is then unusable).
    Result next(Package& package);

  private:
    std::string buffer_;
    std::size_t offset_ = 0;
};

enum class MessageType : std::uint8_t { Request = 0, Notify = 1, Response = 2, Push = 3 };

struct Message {
    MessageType type = MessageType::Request;
    std::uint32_t id = 0;  // requests and responses; 0 is never a request's id
    std::string route;     // requests, notifies and pushes
    std::string body;
};

// False when the route is longer than kMaxRoute or a request has id 0.
bool encodeMessage(const Message& message, std::string& out);
// False for anything that is not a well-formed message: an unknown type, a compressed route
// (this client asks for none), a truncated id or route, an id beyond 32 bits.
bool decodeMessage(const std::string& data, Message& message);

}  // namespace pomelo
