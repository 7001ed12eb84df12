/*
 * Pins down how JSON members are read, added, parsed and written. The getters run on one sample
 * document that is parsed afresh for each fixture test, and fall back to the caller's default
 * whenever the member is missing or has another type. The adders are checked through the text they
 * produce, and the parser through input it must refuse, including nesting beyond a fixed depth.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Json.h"
#include "utils/JsonUtils.h"

namespace {

// Each member stands for one type or edge case. 4294967296 is 2^32, too large for an int, while 3
// and 3.0 differ because rapidjson parses the first as an integer and the second as a double.
const char* kSample =
    R"({"text":"hi","empty":"","int":7,"negative":-3,"big":4294967296,"half":2.5,)"
    R"("whole":3,"wholeDouble":3.0,"flag":true,"nothing":null,"list":[1],"obj":{"int":1}})";

class JsonUtilsGetters : public ::testing::Test {
  protected:
    // A fatal failure here makes the test body be skipped, so the getters do not run on a document
    // that failed to parse.
    void SetUp() override { ASSERT_TRUE(JsonUtils::parseFromString(doc_, kSample)); }
    rapidjson::Document doc_;
};

// An empty string is a real value and must not be replaced by the default; numbers, flags and null
// are not turned into text.
TEST_F(JsonUtilsGetters, GetStringTakesOnlyStringMembers) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"text", "hi"},      {"empty", ""},   {"int", "dflt"},     {"flag", "dflt"},
        {"nothing", "dflt"}, {"obj", "dflt"}, {"missing", "dflt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonUtils::getString(doc_, c.name, "dflt"), c.expected) << c.name;
    }
}

// "big" must give -1, not the 0 that cutting 2^32 down to 32 bits would leave. "wholeDouble" is
// refused although 3.0 has no fraction, because the parsed type decides.
TEST_F(JsonUtilsGetters, GetIntTakesOnlyIntegersThatFit) {
    struct Case {
        const char* name;
        int expected;
    } cases[] = {
        {"int", 7},          {"negative", -3}, {"big", -1},  {"half", -1},    {"whole", 3},
        {"wholeDouble", -1}, {"text", -1},     {"flag", -1}, {"missing", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonUtils::getInt(doc_, c.name, -1), c.expected) << c.name;
    }
}

// The mirror image of the integer rule: 3 is not widened to 3.0, so callers get the default for
// members written without a fraction.
TEST_F(JsonUtilsGetters, GetDoubleTakesOnlyFloatingPointMembers) {
    struct Case {
        const char* name;
        double expected;
    } cases[] = {
        {"half", 2.5}, {"wholeDouble", 3.0}, {"whole", -1.0},   {"int", -1.0},
        {"big", -1.0}, {"text", -1.0},       {"missing", -1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonUtils::getDouble(doc_, c.name, -1.0), c.expected) << c.name;
    }
}

// rapidjson asserts when a member is looked up in a value that is not an object, so the getters
// have to check the type first. The last line reads the nested "int", 1, and not the outer 7.
TEST_F(JsonUtilsGetters, ValuesThatAreNotObjectsGiveTheDefault) {
    EXPECT_EQ(JsonUtils::getString(doc_["list"], "text", "d"), "d");
    EXPECT_EQ(JsonUtils::getInt(doc_["int"], "int", 9), 9);
    EXPECT_EQ(JsonUtils::getDouble(doc_["nothing"], "half", 1.5), 1.5);
    EXPECT_EQ(JsonUtils::getInt(doc_["obj"], "int", 9), 1);
}

TEST(JsonUtils, AddersBuildCompactTextInOrderWithoutMerging) {
    rapidjson::Document doc;
    // A new document is null, and the adders ignore anything that is not an object.
    doc.SetObject();
    std::string text = "a \"quoted\"\nline";
    JsonUtils::addString(doc, doc, "s", text);
    text = "changed";  // the document holds its own copy
    JsonUtils::addInt(doc, doc, "i", -42);
    JsonUtils::addDouble(doc, doc, "d", 0.5);
    rapidjson::Value inner(rapidjson::kObjectType);
    JsonUtils::addInt(doc, inner, "n", 1);
    JsonUtils::addNode(doc, doc, "o", inner);
    // The repeated name is appended as a second member, leaving -42 in place.
    JsonUtils::addInt(doc, doc, "i", 2);

    EXPECT_EQ(JsonUtils::parseToString(doc),
              R"({"s":"a \"quoted\"\nline","i":-42,"d":0.5,"o":{"n":1},"i":2})");
    EXPECT_EQ(JsonUtils::getInt(doc, "i", 0), -42);  // the first of two members wins
}

TEST(JsonUtils, AddingToAValueThatIsNotAnObjectIsIgnored) {
    rapidjson::Document doc;
    doc.SetArray();
    JsonUtils::addInt(doc, doc, "i", 1);
    JsonUtils::addString(doc, doc, "s", "x");
    EXPECT_EQ(JsonUtils::parseToString(doc), "[]");
}

TEST(JsonUtils, TextSurvivesAParseAndWriteRound) {
    const std::string text = R"({"a":[1,2.5,"\u00e9",null,true],"b":{"c":{}}})";
    rapidjson::Document doc;
    ASSERT_TRUE(JsonUtils::parseFromString(doc, text));
    // The escape is decoded to UTF-8 while parsing and written back as plain bytes, so the output
    // differs from the input only there.
    EXPECT_EQ(JsonUtils::parseToString(doc), R"({"a":[1,2.5,"é",null,true],"b":{"c":{}}})");
}

TEST(JsonUtils, ParseErrorsAreReported) {
    // The explicit length keeps the NUL byte and the 'b' after it; built from a plain C string,
    // the text would end at the NUL.
    const std::string bad[] = {"",   "{", R"({"a":})", "[1,]", "{} x", std::string("\"a\0b", 4),
                               "nul"};
    for (const std::string& text : bad) {
        rapidjson::Document doc;
        EXPECT_FALSE(JsonUtils::parseFromString(doc, text)) << text;
    }
}

TEST(JsonUtils, DeepNestingDoesNotExhaustTheStack) {
    // A depth of 2 gives [["[{"]]. If the two brackets inside the string counted, the text built
    // for exactly kMaxDepth would be refused.
    auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + "\"[{\"" + std::string(depth, ']');
    };
    rapidjson::Document doc;
    EXPECT_TRUE(JsonUtils::parseFromString(doc, nested(engine::json::kMaxDepth)));
    // Deeper is refused before anything walks it; brackets inside strings do not count.
    EXPECT_FALSE(JsonUtils::parseFromString(doc, nested(engine::json::kMaxDepth + 1)));
    EXPECT_FALSE(JsonUtils::parseFromString(doc, nested(200000)));
    // The full text has 400004 characters. Cutting it at 300000 keeps all openers but only 99996
    // closers, so the input is both too deep and incomplete.
    EXPECT_FALSE(JsonUtils::parseFromString(doc, nested(200000).substr(0, 300000)));
}

}  // namespace
