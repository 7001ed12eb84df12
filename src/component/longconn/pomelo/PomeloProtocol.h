#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The pomelo wire protocol: packages on the TCP stream and the messages inside data packages.
//
// Package: [type: 1 byte][body length: 3 bytes, big-endian][body].
// Message: [flag: (type << 1) | compressed-route bit][id: base-128 varint, requests and
// responses][route: length byte + UTF-8, or with the compressed-route bit its 2-byte code from
// the handshake's route dictionary, big-endian; requests, notifies and pushes][body: JSON
// text].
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
    std::uint32_t id = 0;          // requests and responses; 0 is never a request's id
    std::string route;             // requests, notifies and pushes, unless compressed
    bool compressedRoute = false;  // the route travels as routeCode
    std::uint16_t routeCode = 0;
    std::string body;
};

// False when the route is longer than kMaxRoute or a request has id 0.
bool encodeMessage(const Message& message, std::string& out);
// False for anything that is not a well-formed message: an unknown type, a truncated id,
// route or route code, an id beyond 32 bits. A response has no route: its compressed-route bit
// means nothing.
bool decodeMessage(const std::string& data, Message& message);

// What the server's handshake answer settles.
struct Handshake {
    int heartbeatSeconds = 0;                          // 1..3600
    std::map<std::string, std::uint16_t> routeToCode;  // the route dictionary, when it uses one
    std::map<std::uint16_t, std::string> codeToRoute;
};

// Reads the answer to the handshake: {"code": 200, "sys": {"heartbeat": S, "dict": {route:
// code}, "useProto": bool, ...}}. False, with the reason in `why`, for a refusal (code other
// than 200), an answer without "sys", a heartbeat that is missing, not a whole number or outside
// 1..3600 (a dead server would never be noticed), message bodies in protobuf (this client
// speaks JSON only), or a dictionary that is not routes to distinct codes of 0..65535.
bool readHandshake(const std::string& body, Handshake& handshake, std::string& why);

}  // namespace pomelo
