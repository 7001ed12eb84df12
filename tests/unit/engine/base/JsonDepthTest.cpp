/*
 * Checks the nesting limit of the JSON parser, first directly with small texts and exact limits,
 * then through the readers built on it: layouts, armatures and stored user settings. A document
 * beyond the limit is refused as a whole, with an error naming the limit, and each reader falls
 * back to its own empty result. The second test redirects the log sink and the writable path, both
 * global, and restores them at the end.
 */
#include <string>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/animation/ArmatureData.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Node.h"

namespace {

// Wraps the inner text in the given number of objects: depth 2 gives {"a":{"a":1}}. It loops and
// does not recurse, so large depths cost no stack here.
std::string nested(std::size_t depth, const std::string& inner = "1") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += "{\"a\":";
    }
    text += inner;
    text += std::string(depth, '}');
    return text;
}

TEST(JsonDepth, CountsOnlyArraysAndObjects) {
    struct Case {
        const char* text;
        unsigned limit;
        bool read;
    } cases[] = {
        {"1", 0, true},
        {"[]", 0, false},
        {"[[]]", 2, true},
        {"[[[]]]", 2, false},
        {R"({"a":[{"b":{}}],"c":[]})", 4, true},
        {R"({"a":[{"b":{}}],"c":[]})", 3, false},
        {R"(["[[[[", "\"]]]]\\", {"x":"{"}])", 2, true},  // brackets inside strings
        {R"([[1],[2],[3],[[4]]])", 3, true},              // siblings do not add up
    };
    for (const Case& c : cases) {
        rapidjson::Document document;
        std::string error;
        EXPECT_EQ(engine::json::parse(document, std::string(c.text), &error, c.limit), c.read)
            << c.text << " " << error;
        if (!c.read) {
            EXPECT_EQ(error, "nested deeper than " + std::to_string(c.limit) + " levels");
            EXPECT_TRUE(document.IsNull());
        }
    }
    rapidjson::Document document;
    std::string error;
    EXPECT_TRUE(engine::json::parse(document, nested(engine::json::kMaxDepth)));
    // One level more than the call above, with the default limit. The document still holds the
    // result of that call, so the null check below shows that a failed parse also clears earlier
    // content.
    EXPECT_FALSE(engine::json::parse(document, nested(engine::json::kMaxDepth + 1), &error));
    EXPECT_EQ(error, "nested deeper than 256 levels");
    EXPECT_TRUE(document.IsNull());
    // A syntax error is reported differently from a depth error: with its position in the text.
    EXPECT_FALSE(engine::json::parse(document, std::string("{\"a\": tru"), &error));
    EXPECT_NE(error.find("at offset"), std::string::npos) << error;
}

// Files nested far deeper than any of ours fail with a log line instead of a crash.
TEST(JsonDepth, ReadersOfOutsideFilesRefuseDeepNesting) {
    const std::string deep = nested(50000);
    // Swallows the lines that the refusals below would write to the log.
    engine::setLogSink([](const std::string&) {});
    // A layout that cannot be read gives the empty stand-in node.
    engine::Node* layout =
        engine::LayoutLoader::createNodeFromString(R"({"root":)" + deep + "}", "deep");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getChildrenCount(), 0u);
    std::string error;
    EXPECT_EQ(engine::ArmatureData::parse(deep, "deep.json", &error), nullptr);
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;

    testsupport::TempDir dir;
    const std::string saved = engine::FileUtils::getInstance()->getWritablePath();
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    // "kept" stands before the deep part and could be read on its own; the default returned below
    // shows that the file is refused whole.
    testsupport::writeFile(dir.file("UserDefault.json"), R"({"kept":"no","x":)" + deep + "}");
    engine::UserDefault::getInstance()->reload();
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("kept", "default"), "default");
    // Path first, then reload, so that later tests do not see the temporary store.
    engine::FileUtils::getInstance()->setWritablePath(saved);
    engine::UserDefault::getInstance()->reload();
    engine::setLogSink(nullptr);
}

}  // namespace
