/*
 * Drives the connection's message filters directly with small JSON documents and compares the
 * results as text. Documents travel as raw pointers: a filter is handed one and returns the one to
 * use next, which may be a new object or null, so two helpers build documents and free whatever
 * comes back. The cases cover the encrypted envelope, the sequence number that begins with a login
 * answer, the added metadata and the order in which a chain runs.
 */
#include <gtest/gtest.h>

#include "component/core/Settings.h"
#include "component/crypto/AESCrypto.h"
#include "component/crypto/Base64.h"
#include "component/longconn/LongConnFilters.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/Log.h"

namespace {

// The caller owns the heap document returned here. In these tests it goes straight into a filter,
// and the filter's return value is what gets freed.
rapidjson::Document* json(const std::string& text) {
    auto* document = new rapidjson::Document();
    JsonUtils::parseFromString(*document, text);
    return document;
}

// Serialises and frees in one step, so it can be wrapped around a filter call. A null document
// becomes "none", which is not valid JSON, so a refused message can't be mistaken for an empty
// object.
std::string text(rapidjson::Document* document) {
    const std::string result = document != nullptr ? JsonUtils::parseToString(*document) : "none";
    delete document;
    return result;
}

TEST(LongConnFiltersTest, EnvelopeRoundTripAndItsFailures) {
    PomeloEncryptFilter encrypt;
    PomeloDecryptFilter decrypt;
    rapidjson::Document* sealed = encrypt.filter(TRANS_REQUEST, "r", json(R"({"a":"é","n":3})"));
    ASSERT_TRUE(sealed->IsObject());
    EXPECT_EQ(JsonUtils::getInt(*sealed, "v", 0), 1);
    // After this call the test neither reads nor frees sealed again; text() frees whatever the
    // decrypt filter returns.
    EXPECT_EQ(text(decrypt.filter(TRANS_RESPONSE, "r", sealed)), R"({"a":"é","n":3})");
    // A null body is sealed as an empty object, so the receiver gets "{}" and not null.
    EXPECT_EQ(text(decrypt.filter(TRANS_RESPONSE, "r", encrypt.filter(TRANS_NOTIFY, "r", nullptr))),
              "{}");

    // Text that is no JSON, sealed under the right key; and 16 bytes that were never sealed.
    const std::string notJson = "not json at all!";
    // The text is exactly 16 characters, one AES block, so 32 bytes leave room for a whole extra
    // block of padding.
    std::vector<unsigned char> sealedText(32);
    int sealedSize = 0;
    // The cipher is called directly because the encrypt filter takes only documents and could not
    // seal text that is no JSON.
    ASSERT_EQ(AESCrypto::encode(reinterpret_cast<const unsigned char*>(AES_KEY_CONTENT.data()), 128,
                                reinterpret_cast<const unsigned char*>(notJson.data()),
                                static_cast<int>(notJson.size()), sealedText.data(), sealedSize),
              1);
    const auto base64 = [](const unsigned char* bytes, int size) {
        return std::string(R"({"v":1,"d":")") + Base64::encode(bytes, size) + "\"}";
    };
    // Each body gets one stage further than the one before: no "d" field, Base64 text of a bad
    // length, bytes that do not decrypt, and decrypted text that does not parse. Only the first
    // still yields an object; the others yield null.
    struct Case {
        std::string body;
        const char* result;
        const char* line;
    } cases[] = {
        {R"({"v":1})", "{}",
         "PomeloDecryptFilter : env json string has not a 'd' field, return a empty message "
         "object."},
        {R"({"v":1,"d":"abc"})", "none",
         "Error, input string length is 3, should be a multiple of 4 ."},
        {base64(reinterpret_cast<const unsigned char*>(notJson.data()), 16), "none",
         "PomeloDecryptFilter : des-cbc decode fail."},
        {base64(sealedText.data(), sealedSize), "none",
         "PomeloDecryptFilter : raw json can not be parsed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        std::vector<std::string> lines;
        // The sink refers to a vector that dies with this iteration, so it has to be removed
        // before the loop body ends.
        engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        EXPECT_EQ(text(decrypt.filter(TRANS_RESPONSE, "r", json(c.body))), c.result);
        engine::setLogSink(nullptr);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
    }
    // Unlike the encrypt filter, decrypting null gives null and makes no empty object.
    EXPECT_EQ(decrypt.filter(TRANS_RESPONSE, "r", nullptr), nullptr);
}

TEST(LongConnFiltersTest, SequenceStartsAtTheLoginAnswer) {
    PomeloSidFilter sequence;
    // The init filter gets the address of the sequence filter and sets its number from login
    // answers, so the order of calls on the two matters below.
    PomeloSidInitFilter init(&sequence);
    EXPECT_EQ(text(sequence.filter(TRANS_REQUEST, "a", json(R"({"x":1})"))), R"({"x":1})");
    EXPECT_EQ(sequence.filter(TRANS_REQUEST, "a", nullptr), nullptr);
    // The route decides, not the field: a "seq" in another route's answer leaves the sequence
    // unknown.
    delete init.filter(TRANS_RESPONSE, "connector.entry.echo", json(R"({"seq":7})"));
    EXPECT_FALSE(sequence.isKnown());
    delete init.filter(TRANS_RESPONSE, "connector.auth.login", json(R"({"seq":41})"));
    // The number is raised before it is stamped: a login answer of 41 makes the next request 42,
    // and the notification after it 43, since both kinds share one counter.
    EXPECT_EQ(text(sequence.filter(TRANS_REQUEST, "a", json(R"({"x":1})"))), R"({"x":1,"__s":42})");
    EXPECT_EQ(text(sequence.filter(TRANS_NOTIFY, "a", nullptr)), R"({"__s":43})");
    // A login answer without "seq" restarts the count, so the next message carries 0 and not 44.
    delete init.filter(TRANS_RESPONSE, "connector.auth.relogin", json("{}"));
    EXPECT_EQ(text(sequence.filter(TRANS_REQUEST, "a", nullptr)), R"({"__s":0})");
}

TEST(LongConnFiltersTest, MetadataIsAddedToEveryMessage) {
    MetaDataFilter meta;
    // A null body gets a document of its own, so even an empty message carries the metadata.
    rapidjson::Document* document = meta.filter(TRANS_REQUEST, "a", nullptr);
    EXPECT_EQ(JsonUtils::getInt(*document, "__pv", 0), 1);
    EXPECT_FALSE(JsonUtils::getString(*document, "__cv", "").empty());
    EXPECT_GT(JsonUtils::getInt(*document, "__ct", 0), 1700000000);
    delete document;
}

TEST(LongConnFiltersTest, ChainRunsInOrderAndRemovesTheFirstOccurrence) {
    // Appends its name to an array, which turns the output into a record of which filters ran and
    // in what order.
    struct Tag : MessageFilter {
        explicit Tag(const char* n) : name(n) {}
        rapidjson::Document* filter(TransType, const std::string&,
                                    rapidjson::Document* document) override {
            if (document == nullptr) {
                document = new rapidjson::Document();
                document->SetArray();
            }
            // StringRef stores the pointer without copying the characters. That works here because
            // the names are literals, which outlive the document.
            document->PushBack(rapidjson::StringRef(name), document->GetAllocator());
            return document;
        }
        const char* name;
    } a("a"), b("b");
    FilterChain chain;
    chain.addFilter(&a);
    chain.addFilter(&b);
    chain.addFilter(&a);
    EXPECT_EQ(text(chain.doFilter(TRANS_REQUEST, "r", nullptr)), R"(["a","b","a"])");
    // One call removes one entry: a, b, a becomes b, a, and the later entry for the same filter
    // keeps running.
    chain.removeFilter(&a);
    EXPECT_EQ(text(chain.doFilter(TRANS_REQUEST, "r", nullptr)), R"(["b","a"])");
    EXPECT_EQ(chain.getFilters().size(), 2u);
}

}  // namespace
