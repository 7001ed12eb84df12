/*
 * Tests how the configure tables are read from JSON, linked to each other and checked. Most tests
 * pass a map of file texts to load(), which calls Configures::init with a reader over that map,
 * and then look at the static tables. init returns 0 on success and something else when a
 * reference names a missing record. The pay channel is static too and has to be chosen before
 * loading, since it decides which member of the pay file is read. The last two tests use the
 * shipped files, comparing table sizes with the design document and file names with the loader's
 * list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SourceTree.h"
#include "configures/Configures.h"
#include "engine/base/Log.h"

namespace {

// Table texts by file name; a file that is not given reads as empty.
using Files = std::map<std::string, std::string>;

// The lambda owns a copy of the map, so the reader may outlive the argument. It drops the
// directory: "configures/config_pay.json" looks up "config_pay.json". Without a slash, npos + 1
// wraps to 0 and the whole path is the name.
Configures::Reader readerOf(const Files& files) {
    return [files](const std::string& path) {
        const std::string name = path.substr(path.rfind('/') + 1);
        auto it = files.find(name);
        return it == files.end() ? std::string() : it->second;
    };
}

// A consistent little world the broken cases start from.
Files smallWorld() {
    // Every reference resolves here: factory 11001 makes goods 2, the resident names goods 2 and
    // 1, the pay channel points at its pack 1, and floor 1 unlocks goods 2 and factory 11001. A
    // test can therefore swap one file and know that any failure comes from it.
    return {
        {"config_material.json",
         R"({"1": {"id": 1, "name": "Crate"}, "2": {"id": 2, "material": {"1": 2}}})"},
        {"config_factory.json", R"({"11001": {"id": 11001, "order": [2]}})"},
        {"config_resident.json",
         R"({"10001": {"id": 10001, "expertGoods": 2, "reduceGoods": 1, "reduceCount": 1}})"},
        {"config_pay.json",
         R"({"dev": {"diamond": {"1": {"key": 1}}, "defaultDiamondPurchaseKey": 1}})"},
        {"config_floor.json",
         R"({"1": {"num": 1, "unlock_material": [2], "unlock_factory": [11001]}})"},
    };
}

// Collects log lines for as long as it lives. The sink holds `this`, so the object has to stay
// where it was made. The destructor installs an empty sink rather than the previous one, so
// captures should not be nested.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { engine::setLogSink({}); }
};

class ConfiguresTest : public ::testing::Test {
  protected:
    // "dev" is the channel that smallWorld() describes. The choice is static, so TearDown clears
    // it for the next test.
    void SetUp() override { Configures::setPayChannel("dev"); }
    void TearDown() override { Configures::setPayChannel(""); }
    int load(const Files& files) { return Configures::init(readerOf(files)); }
};

// Both roundings agree on whole seconds and differ on fractions: 0.01 minutes is 0.6 seconds,
// giving 1 or 0, and 0.999 minutes is 59.94 seconds, giving 60 or 59. A bare cast of 4.35 * 60
// would give 260, so truncation has to tolerate the tiny binary error.
TEST_F(ConfiguresTest, MinutesBecomeWholeSeconds) {
    struct Case {
        double minutes;
        int ceilSeconds;
        int truncSeconds;
    };
    const Case cases[] = {
        {1.25, 75, 75},
        {0.01, 1, 0},
        {0.5, 30, 30},
        {0, 0, 0},
        // 4.35 * 60 is a hair below 261 in binary; neither rounding may lose the second.
        {4.35, 261, 261},
        {0.999, 60, 59},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(configure_values::minutesToSecondsCeil(c.minutes), c.ceilSeconds) << c.minutes;
        EXPECT_EQ(configure_values::minutesToSecondsTrunc(c.minutes), c.truncSeconds) << c.minutes;
    }
}

// Each table gets just the fields needed to show one conversion or default. Goods times round up,
// so 0.01 minutes becomes 1 second, while build times are cut, so the same value becomes 0.
TEST_F(ConfiguresTest, RecordsFollowTheValueConventions) {
    ASSERT_EQ(
        load({
            {"config_material.json",
             R"({"7": {"id": 7, "time": 1.25}, "5": {"id": 5, "unlock": 0, "time": 0.01},
                       "9": {"id": 9, "unlock": 3, "value_coins": 2.5}})"},
            {"config_factory.json",
             R"({"3005": {"id": 3005, "build_time": 0.01}, "11002": {"id": 11002, "build_time": 2}})"},
            {"config_resident.json", R"({"20003": {"id": 20003, "decoration": [4, 0, 2]}})"},
            {"config_warehouse.json", R"({"1": {"id": 1, "income": 360}})"},
            {"config_floor.json", R"({"1": {"value_minute": 6}, "2": {}})"},
            {"config_collection.json", R"({"1": {"buff": 25}})"},
            {"config_order.json", R"({"4": {"id": 4, "type": 3}})"},
        }),
        0);
    const auto& goods = *Configures::goods;
    EXPECT_EQ(goods.at(7).time, 75);
    // Storing the level plus one keeps a given 0 apart from a missing field: absent is 0, 0
    // becomes 1 and 3 becomes 4.
    EXPECT_EQ(goods.at(7).unlock, 0);  // no "unlock": level 0
    EXPECT_EQ(goods.at(5).unlock, 1);  // "unlock": 0 is stored plus one
    EXPECT_EQ(goods.at(5).time, 1);
    EXPECT_EQ(goods.at(9).unlock, 4);
    EXPECT_FLOAT_EQ(goods.at(9).valueCoins, 2.5f);
    EXPECT_EQ(Configures::getBasicGoods(), &goods.at(5));  // the smallest key, not the first member

    // The record has no type field; the type is the thousands of the identifier, so 3005 gives 3
    // and 11002 would give 11.
    EXPECT_EQ(Configures::floors->at(3005).type, 3u);
    EXPECT_EQ(Configures::floors->at(3005).buildTime, 0);
    EXPECT_EQ(Configures::floors->at(11002).buildTime, 120);
    EXPECT_EQ(Configures::floors->at(3005).roof, 1);

    const ResidentConfigure& r = Configures::residents->at(20003);
    EXPECT_EQ(r.level, 2u);
    // The level comes from the identifier as well: 20003 / 10000 is 2. The index by level points
    // at the very record in the main table, not at a copy.
    EXPECT_EQ(Configures::sortedResidents->at(2).at(20003), &r);
    // The array positions become keys that start at 1, and a 0 entry is kept.
    EXPECT_EQ(r.decoration, (std::map<unsigned, int>{{1, 4}, {2, 0}, {3, 2}}));
    EXPECT_EQ(r.expertGoods, nullptr);

    // Incomes are stored per second: 360 / 3600 is 0.1 here, and a value_minute of 6 / 60 gives
    // the same below. The buff is a percentage, so 25 becomes 0.25.
    EXPECT_FLOAT_EQ(Configures::warehouse->at(1).income, 0.1f);
    EXPECT_FLOAT_EQ(Configures::building->at(1).valueMinute, 0.1f);
    EXPECT_FLOAT_EQ(Configures::building->at(2).valueMinute, 1.0f / 60);  // default 1 a minute
    EXPECT_FLOAT_EQ(Configures::building->at(2).valueCoins, 1.0f);
    EXPECT_EQ(Configures::building->at(2).orderMax, 1);
    EXPECT_FLOAT_EQ(Configures::collection->at(1).buff, 0.25f);
    // The type in the file counts from 1 and the table's key from 0, so type 3 is found under 2. A
    // missing name reads as empty text.
    EXPECT_EQ(Configures::orderNames->at(2).at(4).name, "");
}

// Three identifiers share a group, starting at 1001: (1006 - 1001) / 3 is 1. The values next to
// both ends, 1000 and 1010, have to give -1; as an unsigned number, 1000 - 1001 would wrap around
// instead of going negative.
TEST_F(ConfiguresTest, MaterialGroupsComeFromTheIdentifier) {
    const std::pair<unsigned, int> cases[] = {{1000, -1}, {1001, 0}, {1003, 0}, {1004, 1},
                                              {1006, 1},  {1007, 2}, {1009, 2}, {1010, -1}};
    for (auto [id, group] : cases) {
        EXPECT_EQ(StuffConfigure::groupOf(id), group) << id;
    }
}

// A fraction or a quoted number leaves the default in place without spoiling the other fields, and
// of two equal members the first counts. An array or unreadable text gives all defaults.
TEST_F(ConfiguresTest, SystemSettingsTakeOnlyIntegers) {
    struct Case {
        const char* json;
        int hallBedMaxSize;
        int orderGenerateSec;
    };
    const Case cases[] = {
        {R"({})", 5, 0},
        {R"({"hallBedMaxSize": 7.5})", 5, 0},
        {R"({"hallBedMaxSize": 7})", 7, 0},
        {R"({"hallBedMaxSize": "7", "orderGenerateSec": 30})", 5, 30},
        {R"({"orderGenerateSec": 10, "orderGenerateSec": 20})", 5, 10},
        {R"([1, 2])", 5, 0},
        {R"(not json)", 5, 0},
    };
    for (const Case& c : cases) {
        // Bad settings are not a loading error, so the result stays 0. Each load starts from the
        // defaults again: the 7 of the third row is back to 5 in the fourth.
        ASSERT_EQ(load({{"config_system.json", c.json}}), 0);
        EXPECT_EQ(Configures::system->hallBedMaxSize, c.hallBedMaxSize) << c.json;
        EXPECT_EQ(Configures::system->orderGenerateSec, c.orderGenerateSec) << c.json;
        EXPECT_EQ(Configures::system->orderCostGoodsMaxCount, 4) << c.json;
    }
}

// The links follow the order in the file, 3 to 1 to 2, not the order of the keys. The second "3"
// changes neither the stored 30 nor the chain, so record 2 still ends it.
TEST_F(ConfiguresTest, LevelChainsFollowMemberOrderAndFirstDuplicateStays) {
    ASSERT_EQ(
        load(
            {{"config_package.json",
              R"({"3": {"id": 3, "storage": 30}, "1": {"id": 1, "storage": 10},
                         "3": {"id": 3, "storage": 99}, "2": {"id": 2, "storage": 20}})"},
             {"config_expand.json",
              R"({"1": {"lvl": 1, "expandStuff": [1]}, "2": {"lvl": 2, "expandStuff": {"1001": 4}}})"}}),
        0);
    const auto& bag = *Configures::bag;
    ASSERT_EQ(bag.size(), 3u);
    EXPECT_EQ(bag.at(3).storage, 30);
    EXPECT_EQ(bag.at(3).next, &bag.at(1));
    EXPECT_EQ(bag.at(1).next, &bag.at(2));
    EXPECT_EQ(bag.at(2).next, nullptr);
    // An array is not a material map, so it reads as empty, yet the record itself stays in the
    // chain.
    EXPECT_TRUE(Configures::expand->at(1).expandStuff.empty());
    EXPECT_EQ(Configures::expand->at(1).next, &Configures::expand->at(2));
    EXPECT_EQ(Configures::expand->at(2).expandStuff.at(1001), 4);
}

// Stage 201 stands between the two stages of type 4, so grouping has to work across other types.
TEST_F(ConfiguresTest, AchievementStagesOfOneTypeFormALinkedList) {
    ASSERT_EQ(load({{"config_achievement.json",
                     R"({"401": {"id": 401, "type": 4, "num": 5},
                         "201": {"id": 201, "type": 2, "accumulate": false},
                         "402": {"id": 402, "type": 4, "num": 25, "accumulate": 1}})"}}),
              0);
    const auto& stages = Configures::achievement->at(4);
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0].previous, nullptr);
    // Compares addresses: the link has to lead to the element in its final place, which would fail
    // if the elements moved after they were linked.
    EXPECT_EQ(stages[1].previous, &stages[0]);
    EXPECT_EQ(stages[1].num, 25);
    EXPECT_TRUE(stages[0].accumulate);   // absent: accumulates
    EXPECT_FALSE(stages[1].accumulate);  // anything but true is false
    EXPECT_FALSE(Configures::achievement->at(2).front().accumulate);
}

// In these rows the suffix needs both the first name and the exact text "true"; "vivo" ignores the
// flag.
TEST_F(ConfiguresTest, PayChannelChoiceAndPoints) {
    const std::tuple<const char*, const char*, const char*> choices[] = {
        {"dianxin", "true", "dianxin_mi"},
        {"dianxin", "false", "dianxin"},
        {"dianxin", "", "dianxin"},
        {"vivo", "true", "vivo"},
    };
    for (auto [name, mi, chosen] : choices) {
        EXPECT_EQ(Configures::choosePayChannel(name, mi), chosen) << name << " " << mi;
    }

    const Files files = {{"config_pay.json", R"({
        "dianxin_mi": {"dailyCountMax": 300, "diamond": {"2": {"key": 2, "cost": 6,
            "reward": {"1": 60, "3": 5, "0": 70}}}, "defaultDiamondPurchaseKey": 2,
            "noviceGift": {"key": 9, "reward": {"6": 2}}},
        "dev": {}})"}};
    // Has to come before load(), which reads just the chosen member of the pay file.
    Configures::setPayChannel(Configures::choosePayChannel("dianxin", "true"));
    ASSERT_EQ(load(files), 0);
    const PayConfigure& pay = *Configures::pay;
    EXPECT_FLOAT_EQ(pay.dailyCountMax, 300.0f);
    EXPECT_EQ(pay.dailyTimesMax, -1);
    ASSERT_NE(pay.defaultDiamond, nullptr);
    // The entries overwrite each other in file order and are not added up: 60 is taken, type 3 is
    // skipped, then 70 replaces 60.
    EXPECT_EQ(pay.defaultDiamond->reward, 70);  // the last entry of type 0, 1 or 6
    EXPECT_FLOAT_EQ(pay.defaultDiamond->cost, 6.0f);
    ASSERT_TRUE(pay.noviceGift.has_value());
    EXPECT_EQ(pay.noviceGift->reward, 2);
    EXPECT_FALSE(pay.favourableGift.has_value());

    // The reload also has to clear the packs of the previous channel. FLT_MAX works as no daily
    // limit.
    Configures::setPayChannel("google");  // no such member: an empty channel
    ASSERT_EQ(load(files), 0);
    EXPECT_EQ(Configures::pay->dailyCountMax, FLT_MAX);
    EXPECT_TRUE(Configures::pay->diamond.empty());
    EXPECT_EQ(Configures::pay->defaultDiamond, nullptr);
}

TEST_F(ConfiguresTest, BrokenCrossReferenceStopsLoadingWithOneLine) {
    struct Case {
        const char* file;
        const char* json;
        const char* expected;  // what the log line must name
    };
    // The expected text names the file, the record, the field and the missing identifier. Two rows
    // list goods 2 first, which exists, so the message has to pick out the later entry. Records
    // without an "id" are named by their key.
    const Case cases[] = {
        {"config_factory.json", R"({"11001": {"id": 11001, "order": [2, 3]}})",
         R"(config_factory.json record 11001 "order" names goods 3)"},
        {"config_resident.json", R"({"10001": {"expertGoods": 8}})",
         R"(config_resident.json record 10001 "expertGoods" names goods 8)"},
        {"config_resident.json", R"({"10002": {"expertGoods": 2, "reduceGoods": 4}})",
         R"(config_resident.json record 10002 "reduceGoods" names goods 4)"},
        {"config_pay.json", R"({"dev": {"diamond": {"1": {}}, "defaultDiamondPurchaseKey": 5}})",
         R"(config_pay.json record dev "defaultDiamondPurchaseKey" names diamond pack 5)"},
        {"config_floor.json", R"({"1": {"unlock_material": [2, 77]}})",
         R"(config_floor.json record 1 "unlock_material" names goods 77)"},
        {"config_floor.json", R"({"1": {"unlock_factory": [11009]}})",
         R"(config_floor.json record 1 "unlock_factory" names floor 11009)"},
    };
    {
        // First the unbroken world, which has to load without a word; otherwise the single lines
        // counted below would prove nothing. The block ends this capture before the loop makes its
        // own.
        LogCapture log;
        ASSERT_EQ(load(smallWorld()), 0);
        EXPECT_TRUE(log.lines.empty());
    }
    for (const Case& c : cases) {
        Files files = smallWorld();
        files[c.file] = c.json;
        LogCapture log;
        EXPECT_NE(load(files), 0) << c.expected;
        // One line means that loading stopped at the first broken reference. It is asserted
        // because the next check indexes the line.
        ASSERT_EQ(log.lines.size(), 1u) << c.expected;
        EXPECT_NE(log.lines[0].find(c.expected), std::string::npos) << log.lines[0];
    }
}

// The shipped content loads cleanly and has the sizes that the game design document states.
TEST_F(ConfiguresTest, ShippedContentMatchesTheDesignDocument) {
    const std::filesystem::path root = testsupport::sourceDir();
    // A file that cannot be opened reads as empty text, so a missing design document leaves
    // `stated` empty and fails the comparison.
    const auto readText = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    Configures::setPayChannel("google");
    LogCapture log;
    ASSERT_EQ(Configures::init(
                  [&](const std::string& path) { return readText(root / "content" / path); }),
              0);
    EXPECT_TRUE(log.lines.empty());

    // Stages and customer names are grouped by type, so the outer size would count types. The
    // groups have to be summed.
    std::size_t achievementStages = 0;
    for (const auto& [type, stages] : *Configures::achievement) {
        achievementStages += stages.size();
    }
    std::size_t orderNames = 0;
    for (const auto& [type, names] : *Configures::orderNames) {
        orderNames += names.size();
    }
    std::size_t factories = 0;
    for (const auto& [key, floor] : *Configures::floors) {
        factories += floor.type == 11 ? 1 : 0;
    }
    // The keys have to match the labels in the document letter for letter.
    const std::map<std::string, std::size_t> actual = {
        {"goods", Configures::goods->size()},
        {"floor kinds", Configures::floors->size()},
        {"factory kinds", factories},
        {"residents", Configures::residents->size()},
        {"resident levels", Configures::sortedResidents->size()},
        {"materials", Configures::stuff->size()},
        {"achievement types", Configures::achievement->size()},
        {"achievement tiers", achievementStages},
        {"bag levels", Configures::bag->size()},
        {"warehouse levels", Configures::warehouse->size()},
        {"recruit kinds", Configures::recruit->size()},
        {"building levels", Configures::building->size()},
        {"collection fields", Configures::collection->size()},
        {"customer names", orderNames},
        {"information texts", Configures::info->size()},
        {"sound effects", Configures::audios->size()},
        {"expansions", Configures::expand->size()},
        {"diamond packs", Configures::pay->diamond.size()},
    };

    // Rows of the counts table: "| what | number |".
    const std::string doc = readText(root / "docs/game-design.md");
    // Matches at the start of any line in the document. Headings and ruler rows fail because the
    // second column must be digits, and a label with a capital letter or a number such as 1,200 is
    // not seen either.
    const std::regex row(R"(^\| ([a-z ]+) \| (\d+) \|)", std::regex::multiline);
    std::map<std::string, std::size_t> stated;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), row); it != std::sregex_iterator();
         ++it) {
        stated[(*it)[1]] = std::stoul((*it)[2]);
    }
    // Comparing whole maps works both ways: a row that nothing here counts fails, and so does a
    // count that has no row.
    EXPECT_EQ(stated, actual);
    Configures::setPayChannel("dev");
}

// A table file that ships but that no line of the loader names would never be read.
TEST_F(ConfiguresTest, EveryShippedTableFileIsOneTheLoaderReads) {
    std::vector<std::string> listed;
    for (const Configures::TableInfo& table : Configures::tables()) {
        listed.emplace_back(table.file);
    }
    // Plain text joining: sourceDir() has to end with a slash, unlike in the test above, where the
    // path operator adds one.
    const std::filesystem::path dir = testsupport::sourceDir() + "content/configures";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name == "config_default.json") {
            continue;  // the new player's state, read by the models
        }
        // Checks one direction: a listed table without a shipped file does not fail here.
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    }
    // A set drops repeats, so equal sizes mean that no file is listed twice.
    EXPECT_EQ(listed.size(), std::set<std::string>(listed.begin(), listed.end()).size());
}

}  // namespace
