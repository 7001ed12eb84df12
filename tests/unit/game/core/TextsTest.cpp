/*
 * Runs the text lookup in `texts`, where the English wording is itself the key and stands in
 * whenever no usable translation exists. The table and the chosen language outlast a single call,
 * so the fixture resets them before and after each test. The language tests load a table first,
 * then choose or match a language against it and compare what comes back.
 */
#include "core/Texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

// English has a name but no wordings, since the keys serve as its texts. The third entry must keep
// its `%s` against the key's `%d`: that mismatch is what the first test expects to be refused.
const char* kTable = R"({
  "languages": {"en": {"name": "English"}, "zh": {"name": "简体中文"}},
  "texts": {
    "Not enough coins.": {"zh": "金币不够。"},
    "You received %d %s!": {"zh": "你获得了 %d %s！"},
    "Fill the warehouse for %d diamonds?": {"zh": "花 %s 颗钻石补满仓库？"},
    "Works %d%% faster": {"zh": "工作快 %d%%"}
  }
})";

class TextsTest : public testing::Test {
  protected:
    void SetUp() override { texts::resetForTest(); }
    void TearDown() override {
        // By now the test body's locals are gone, including the vector its sink may refer to, so
        // the sink goes before the reset can log anything.
        engine::setLogSink(nullptr);
        texts::resetForTest();
    }
};

TEST_F(TextsTest, WordingsOfTheChosenLanguageAndEnglishWhereThereIsNone) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(texts::loadTable(kTable));
    EXPECT_EQ(texts::languages(), (std::vector<std::string>{"en", "zh"}));
    EXPECT_EQ(texts::languageName("zh"), "简体中文");
    EXPECT_EQ(texts::languageFont("zh"), "fonts/text-zh.ttf");
    EXPECT_EQ(texts::languageFont("en"), "");

    EXPECT_EQ(texts::tr("Not enough coins."), "Not enough coins.");  // English until chosen
    ASSERT_TRUE(texts::setLanguage("zh"));
    struct Case {
        const char* english;
        const char* shown;
    };
    const Case cases[] = {
        {"Not enough coins.", "金币不够。"},
        {"You received %d %s!", "你获得了 %d %s！"},
        {"Works %d%% faster", "工作快 %d%%"},
        // A wording that changes the placeholders would format the wrong argument: English.
        {"Fill the warehouse for %d diamonds?", "Fill the warehouse for %d diamonds?"},
        {"A text nobody translated", "A text nobody translated"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texts::tr(c.english), c.shown) << c.english;
    }
    // The sink was set before loading, so this counts the lines of loading and lookups together:
    // the mismatched wording is reported once, the untranslated text not at all.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Fill the warehouse"), std::string::npos);

    // A refused language leaves the earlier choice in force.
    EXPECT_FALSE(texts::setLanguage("fr"));
    EXPECT_EQ(texts::language(), "zh");
}

TEST_F(TextsTest, ADamagedTableLeavesEnglish) {
    engine::setLogSink([](const std::string&) {});
    EXPECT_FALSE(texts::loadTable("{\"languages\": "));
    EXPECT_EQ(texts::languages(), std::vector<std::string>{"en"});
    EXPECT_FALSE(texts::setLanguage("zh"));
    EXPECT_EQ(texts::tr("Not enough coins."), "Not enough coins.");
}

TEST_F(TextsTest, SystemLanguageNamesMatchTheTable) {
    ASSERT_TRUE(texts::loadTable(kTable));
    // Region, script, encoding and modifier are ignored, as is case: `zh_TW@euro` comes down to
    // `zh`. Codes the table lacks, such as `fr`, fall back to `en`.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "zh"}, {"zh-CN", "zh"}, {"zh-Hans-CN", "zh"},  {"ZH", "zh"},
        {"zh_TW@euro", "zh"},  {"en-GB", "en"}, {"fr_FR.UTF-8", "en"}, {"C", "en"},
        {"POSIX", "en"},       {"", "en"},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(texts::matchLanguage(name), code) << name;
    }
}

TEST_F(TextsTest, Placeholders) {
    // Flags, width and length stay part of a placeholder, so `%02lld:%u` gives `%02lld%u`. An
    // escaped `%%` and a lone `%` at the end give nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", ""},           {"%d of %s", "%d%s"}, {"%02lld:%u", "%02lld%u"},
        {"100%% sure %d", "%d"}, {"trailing %", ""},
    };
    for (const auto& [format, found] : cases) {
        EXPECT_EQ(texts::placeholders(format), found) << format;
    }
}

}  // namespace
