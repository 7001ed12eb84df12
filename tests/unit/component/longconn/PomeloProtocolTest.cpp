/*
 * Checks message and package framing byte by byte. A message is a flag byte, then an id and a
 * route for the types that carry them, then the body; a package puts a type byte and a three-byte
 * length before its body. Messages are compared with hand-written bytes and decoded again, while
 * packages are cut from a stream fed one byte at a time, which shows that the decoder keeps
 * partial input between calls.
 */
#include <gtest/gtest.h>

#include "PomeloProtocol.h"

namespace {

using pomelo::Message;
using pomelo::MessageType;

TEST(PomeloProtocolTest, MessagesHaveTheirWireForm) {
    struct Case {
        MessageType type;
        std::uint32_t id;
        const char* route;
        // The flag byte is the type shifted left by one: 0, 2, 4, 6. Ids are written in groups of
        // seven bits, lowest first, with the top bit set while more follow: 300 = 2 * 128 + 44
        // gives ac 02. Lengths are passed explicitly because a zero byte would otherwise end the
        // string, and the first literal is split so that the "a" of the route is not read as part
        // of the hex escape.
        std::string bytes;
    } cases[] = {
        {MessageType::Request, 1, "a.b",
         std::string("\x00\x01\x03"
                     "a.b{}",
                     8)},
        {MessageType::Request, 300, "r", std::string("\x00\xac\x02\x01r{}", 7)},
        {MessageType::Notify, 0, "n", std::string("\x02\x01n{}", 5)},
        {MessageType::Response, 128, "", std::string("\x04\x80\x01{}", 5)},
        {MessageType::Push, 0, "onTick", std::string("\x06\x06onTick{}", 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        Message message;
        message.type = c.type;
        message.id = c.id;
        message.route = c.route;
        message.body = "{}";
        std::string bytes;
        ASSERT_TRUE(pomelo::encodeMessage(message, bytes));
        EXPECT_EQ(bytes, c.bytes);
        Message decoded;
        ASSERT_TRUE(pomelo::decodeMessage(bytes, decoded));
        EXPECT_EQ(decoded.type, c.type);
        EXPECT_EQ(decoded.id, c.id);
        EXPECT_EQ(decoded.route, c.route);
        EXPECT_EQ(decoded.body, "{}");
    }
}

TEST(PomeloProtocolTest, MalformedMessagesAreRefused) {
    // In the id that is too large, the fifth byte starts at bit 28, so just four of its bits fit
    // in 32 and 0x7f overflows. In the last case the length byte promises 9 characters but 6
    // follow.
    const std::string cases[] = {
        std::string(),  // empty
        std::string("\x01\x01\x03"
                    "a.b",
                    6),                                   // compressed route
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
    // The route length is a single byte, so 255 is the longest that can be written.
    tooLong.route.assign(256, 'r');
    std::string bytes;
    EXPECT_FALSE(pomelo::encodeMessage(tooLong, bytes));
}

TEST(PomeloProtocolTest, PackagesAreCutFromAStreamInAnyPieces) {
    std::string stream, heartbeat, data;
    ASSERT_TRUE(pomelo::encodePackage(pomelo::PackageType::Heartbeat, "", heartbeat));
    ASSERT_TRUE(pomelo::encodePackage(pomelo::PackageType::Data, std::string(300, 'x'), data));
    EXPECT_EQ(heartbeat, std::string("\x03\x00\x00\x00", 4));
    // The length is stored highest byte first: 300 is 0x00012c.
    EXPECT_EQ(data.substr(0, 4), std::string("\x04\x00\x01\x2c", 4));
    stream = heartbeat + data + heartbeat;
    pomelo::PackageDecoder decoder;
    std::vector<pomelo::PackageType> types;
    for (char byte : stream) {
        decoder.feed(&byte, 1);
        pomelo::Package package;
        // The loop ends on an incomplete package and on an error alike, so it is the comparison of
        // types after the stream that would reveal an error.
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
    // The header is complete and its length is zero, so nothing is left to wait for: the unknown
    // type 9 must be an error.
    decoder.feed("\x09\x00\x00\x00", 4);
    pomelo::Package package;
    EXPECT_EQ(decoder.next(package), pomelo::PackageDecoder::Result::Error);
    std::string huge;
    // One byte over the limit is refused when encoding, before anything could be sent.
    EXPECT_FALSE(pomelo::encodePackage(pomelo::PackageType::Data,
                                       std::string(pomelo::kMaxPackageBody + 1, 'x'), huge));
}

}  // namespace
