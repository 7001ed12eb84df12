/*
 * Pins down the byte layout of pomelo messages and packages and the reading of the handshake
 * answer. Message rows are encoded, compared byte for byte and decoded again, which holds both
 * directions to one wire form. Malformed input must make a function return false, or the stream
 * decoder return Error. The tests share no state: they build their own messages, handshakes and
 * decoder.
 */
#include <gtest/gtest.h>

#include "PomeloProtocol.h"

namespace {

using pomelo::Message;
using pomelo::MessageType;

// The first byte holds the type shifted left by one, with the low bit set when the route travels
// as a code: Push with a code is 3 * 2 + 1 = 0x07. Requests and responses follow it with the id,
// seven bits to a byte and lowest first: 300 is 0xac 0x02, since 44 + 2 * 128 = 300. Then comes
// the route, as a length byte and text or as two big-endian bytes (300 is 0x01 0x2c). A response
// carries no route.
TEST(PomeloProtocolTest, MessagesHaveTheirWireForm) {
    struct Case {
        MessageType type;
        std::uint32_t id;
        const char* route;
        // Built with explicit lengths, because the bytes may contain NUL, at which a plain literal
        // would end. The first row's literal is split after \x03, or the escape would swallow the
        // hex digit a.
        std::string bytes;
        int code;  // the route's code in the dictionary, -1 for a route in words
    } cases[] = {
        {MessageType::Request, 1, "a.b",
         std::string("\x00\x01\x03"
                     "a.b{}",
                     8),
         -1},
        {MessageType::Request, 300, "r", std::string("\x00\xac\x02\x01r{}", 7), -1},
        {MessageType::Notify, 0, "n", std::string("\x02\x01n{}", 5), -1},
        {MessageType::Response, 128, "", std::string("\x04\x80\x01{}", 5), -1},
        {MessageType::Push, 0, "onTick", std::string("\x06\x06onTick{}", 10), -1},
        {MessageType::Request, 2, "", std::string("\x01\x02\x01\x2c{}", 6), 300},
        {MessageType::Notify, 0, "", std::string("\x03\x00\x07{}", 5), 7},
        {MessageType::Push, 0, "", std::string("\x07\xff\xff{}", 5), 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        Message message;
        message.type = c.type;
        message.id = c.id;
        message.route = c.route;
        message.compressedRoute = c.code >= 0;
        // -1 becomes 0 before the cast, which would otherwise turn it into 0xFFFF, a real code in
        // the last row.
        message.routeCode = static_cast<std::uint16_t>(c.code >= 0 ? c.code : 0);
        message.body = "{}";
        std::string bytes;
        ASSERT_TRUE(pomelo::encodeMessage(message, bytes));
        EXPECT_EQ(bytes, c.bytes);
        Message decoded;
        ASSERT_TRUE(pomelo::decodeMessage(bytes, decoded));
        EXPECT_EQ(decoded.type, c.type);
        EXPECT_EQ(decoded.id, c.id);
        EXPECT_EQ(decoded.route, c.route);
        EXPECT_EQ(decoded.compressedRoute, c.code >= 0);
        EXPECT_EQ(decoded.routeCode, c.code >= 0 ? c.code : 0);
        EXPECT_EQ(decoded.body, "{}");
    }
}

TEST(PomeloProtocolTest, MalformedMessagesAreRefused) {
    // 0x08 is type 4, one past Push. The five id bytes carry 35 set bits. The last row announces 9
    // route bytes but has 6.
    const std::string cases[] = {
        std::string(),                                    // empty
        std::string("\x01\x01\x03", 3),                   // route code cut short
        std::string("\x07\x01", 2),                       // route code cut short
        std::string("\x08\x01", 2),                       // no such type
        std::string("\x00\x81", 2),                       // id cut short
        std::string("\x00\xff\xff\xff\xff\x7f\x01r", 8),  // id beyond 32 bits
        std::string("\x06\x09onTick", 8),                 // route cut short
    };
    for (const auto& bytes : cases) {
        Message message;
        EXPECT_FALSE(pomelo::decodeMessage(bytes, message)) << testing::PrintToString(bytes);
    }
    Message tooLong;
    tooLong.type = MessageType::Notify;
    // The route's length has a single byte, so 255 is the longest that fits.
    tooLong.route.assign(256, 'r');
    std::string bytes;
    EXPECT_FALSE(pomelo::encodeMessage(tooLong, bytes));
}

// The heartbeat must be a positive whole number, not a string. Route codes must fit the two wire
// bytes, which 70000 does not, and must be unique, or a code could not be turned back into one
// route.
TEST(PomeloProtocolTest, HandshakeAnswersWithoutAUsableHeartbeatOrInProtobufAreRefused) {
    struct Case {
        const char* answer;
        bool accepted;
        const char* why;  // part of the reason
    } cases[] = {
        {R"({"code":200,"sys":{"heartbeat":3}})", true, ""},
        {R"({"code":200,"sys":{"heartbeat":3,"dict":{"a.b":1,"onTick":2}}})", true, ""},
        {R"({"code":200,"sys":{"heartbeat":3,"routeToCode":{"a.b":1}}})", true, ""},
        {R"({"code":500,"sys":{"heartbeat":3}})", false, "refused"},
        {R"({"code":200})", false, "sys"},
        {R"({"code":200,"sys":{}})", false, "heartbeat"},
        {R"({"code":200,"sys":{"heartbeat":0}})", false, "heartbeat"},
        {R"({"code":200,"sys":{"heartbeat":-3}})", false, "heartbeat"},
        {R"({"code":200,"sys":{"heartbeat":"3"}})", false, "heartbeat"},
        {R"({"code":200,"sys":{"heartbeat":1.5}})", false, "heartbeat"},
        {R"({"code":200,"sys":{"heartbeat":3,"useProto":true}})", false, "protobuf"},
        {R"({"code":200,"sys":{"heartbeat":3,"dict":{"a.b":1,"c.d":1}}})", false, "two routes"},
        {R"({"code":200,"sys":{"heartbeat":3,"dict":{"a.b":70000}}})", false, "dictionary"},
        {R"({"code":200,"sys":{"heartbeat":3,"dict":[1]}})", false, "dictionary"},
        {"not json", false, "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        pomelo::Handshake handshake;
        std::string why;
        EXPECT_EQ(pomelo::readHandshake(c.answer, handshake, why), c.accepted);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        if (c.accepted) {
            EXPECT_EQ(handshake.heartbeatSeconds, 3);
            EXPECT_EQ(handshake.routeToCode.size(), handshake.codeToRoute.size());
        }
    }
    pomelo::Handshake handshake;
    std::string why;
    ASSERT_TRUE(pomelo::readHandshake(R"({"code":200,"sys":{"heartbeat":3,"dict":{"a.b":1}}})",
                                      handshake, why));
    EXPECT_EQ(handshake.routeToCode.at("a.b"), 1);
    EXPECT_EQ(handshake.codeToRoute.at(1), "a.b");
}

TEST(PomeloProtocolTest, PackagesAreCutFromAStreamInAnyPieces) {
    std::string stream, heartbeat, data;
    ASSERT_TRUE(pomelo::encodePackage(pomelo::PackageType::Heartbeat, "", heartbeat));
    ASSERT_TRUE(pomelo::encodePackage(pomelo::PackageType::Data, std::string(300, 'x'), data));
    // A package starts with its type byte and a three-byte big-endian body length: 300 is 0x00
    // 0x01 0x2c.
    EXPECT_EQ(heartbeat, std::string("\x03\x00\x00\x00", 4));
    EXPECT_EQ(data.substr(0, 4), std::string("\x04\x00\x01\x2c", 4));
    stream = heartbeat + data + heartbeat;
    pomelo::PackageDecoder decoder;
    std::vector<pomelo::PackageType> types;
    // Feeding single bytes puts a cut at every position, inside headers and bodies alike; next
    // must hold back a package until its last byte is in.
    for (char byte : stream) {
        decoder.feed(&byte, 1);
        pomelo::Package package;
        while (decoder.next(package) == pomelo::PackageDecoder::Result::Package) {
            types.push_back(package.type);
            if (package.type == pomelo::PackageType::Data) {
                EXPECT_EQ(package.body, std::string(300, 'x'));
            }
        }
    }
    EXPECT_EQ(types, (std::vector<pomelo::PackageType>{pomelo::PackageType::Heartbeat,
                                                       pomelo::PackageType::Data,
                                                       pomelo::PackageType::Heartbeat}));
    // The three packages have been taken out, so these bytes are read as a new header; type 9 is
    // refused even with an empty body.
    decoder.feed("\x09\x00\x00\x00", 4);
    pomelo::Package package;
    EXPECT_EQ(decoder.next(package), pomelo::PackageDecoder::Result::Error);
    std::string huge;
    EXPECT_FALSE(pomelo::encodePackage(pomelo::PackageType::Data,
                                       std::string(pomelo::kMaxPackageBody + 1, 'x'), huge));
}

}  // namespace
