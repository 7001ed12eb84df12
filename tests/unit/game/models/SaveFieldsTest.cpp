/*
 * Pins down how save files are read at the lowest level: which texts count as a numeric key, and
 * how several named members are picked out of a JSON object.
 */
#include <gtest/gtest.h>

#include <string>

#include <rapidjson/document.h>

#include "models/SaveFields.h"

namespace {

TEST(SaveFields, KeysAreDecimalNumbersOf32BitsAndNothingElse) {
    struct Case {
        const char* text;
        bool read;
        unsigned key;
    } cases[] = {
        {"20003", true, 20003},   {"0", true, 0},
        {"007", true, 7},         {"4294967295", true, 4294967295u},
        {"4294967296", false, 0}, {"99999999999999999999999", false, 0},
        {"-1", false, 0},         {"+1", false, 0},
        {" 1", false, 0},         {"1 ", false, 0},
        {"12a", false, 0},        {"1.5", false, 0},
        {"", false, 0},           {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        // A value that no row expects shows that a rejected text leaves the output untouched. The
        // limit is exact: 4294967295 is read, one more is refused.
        unsigned key = 12345;
        EXPECT_EQ(save_fields::parseKey(c.text, key), c.read) << (c.text ? c.text : "null");
        EXPECT_EQ(key, c.read ? c.key : 12345u) << (c.text ? c.text : "null");
    }
}

TEST(SaveFields, MembersAreFoundInOneWalkAndTheFirstOfAKindWins) {
    rapidjson::Document object;
    // "keys" and "ke" are near misses that must not match "key", and the second "count" must not
    // replace the first.
    object.Parse(R"({"count":1,"cost":{},"key":7,"count":2,"keys":3,"ke":4})");
    ASSERT_TRUE(object.IsObject());
    const auto [count, key, cost, missing] =
        save_fields::members(object, {"count", "key", "cost", "left_time"});
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetInt(), 1);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetInt(), 7);
    ASSERT_NE(cost, nullptr);
    EXPECT_TRUE(cost->IsObject());
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(save_fields::member(object, "count"), count);

    rapidjson::Document array;
    array.Parse("[1]");
    // A value that is not an object gives null for the names asked.
    EXPECT_EQ(save_fields::members(array, {"count"})[0], nullptr);
    EXPECT_EQ(save_fields::member(array, "count"), nullptr);
}

}  // namespace
