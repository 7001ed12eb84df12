// The saved members listed once: the format page's tables follow the lists, and a save the game
// wrote before the lists existed reads and writes back as the same text.

#include <functional>
#include <string>

#include "models/AchievementInfo.h"
#include "models/AppInfo.h"
#include "models/BedInfo.h"
#include "models/BuildingInfo.h"
#include "models/CollectionInfo.h"
#include "models/CollectionRoomInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderInfo.h"
#include "models/PurchaseLedger.h"
#include "models/ResidentInfo.h"
#include "models/StockingGoodsInfo.h"
#include "models/UserInfo.h"
#include "models_a_fixture.h"

using namespace models_test;

namespace {

// The rows of the table that follows `heading` on the page (its head and rule left out).
std::string tableAfter(const std::string& page, const std::string& heading) {
    const std::size_t at = page.find("\n" + heading + "\n");
    if (at == std::string::npos) {
        return "no heading " + heading;
    }
    std::string rows;
    std::size_t line = page.find("\n|", at + 1);
    int seen = 0;
    while (line != std::string::npos && page.compare(line, 2, "\n|") == 0) {
        const std::size_t end = page.find('\n', line + 1);
        if (++seen > 2) {
            rows += page.substr(line + 1, end - line);
        }
        line = end;
    }
    return rows;
}

using SaveMembersTest = ModelsTest;

TEST_F(SaveMembersTest, TheFormatPageListsTheMembersAsTheModelsDo) {
    const std::string page =
        testsupport::readFile(testsupport::sourceDir() + "docs/formats/save.md");
    ASSERT_FALSE(page.empty());
    const struct {
        const char* heading;
        std::string rows;
    } tables[] = {
        {"### `\"app\"`", save_members::table(AppInfo::kSaveMembers)},
        {"### `\"user\"`", save_members::table(UserInfo::kSaveMembers)},
        {"#### Achievement object", save_members::table(AchievementInfo::kSaveMembers)},
        {"### `\"building\"`", save_members::table(BuildingInfo::kSaveMembers)},
        {"#### Resident object", save_members::table(ResidentInfo::kSaveMembers)},
        {"#### Floor object", save_members::table(BaseFloorInfo::kSaveMembers)},
        {"#### Hall", save_members::table(HallInfo::kSaveMembers)},
        {"#### Bed object", save_members::table(BedInfo::kSaveMembers)},
        {"#### Factory", save_members::table(FactoryInfo::kSaveMembers)},
        {"#### Job object", save_members::table(StockingGoodsInfo::kSaveMembers)},
        {"#### Collection room", save_members::table(CollectionRoomInfo::kSaveMembers)},
        {"#### Collectible object", save_members::table(CollectionInfo::kSaveMembers)},
        {"### `\"order\"`", save_members::table(OrderFactoryInfo::kSaveMembers)},
        {"#### Order object", save_members::table(OrderInfo::kSaveMembers)},
        {"#### Purchase object", save_members::table(PurchaseLedger::kSaveMembers)},
    };
    for (const auto& table : tables) {
        EXPECT_EQ(tableAfter(page, table.heading), table.rows)
            << table.heading << ": the list's rows are\n"
            << table.rows;
    }
}

// Saves the game wrote before the lists existed: the end of the tutorial, and two towers of
// tests/screens/make_tower.py played for a few seconds by the game (every floor kind, beds
// occupied, empty and with candidates, queued jobs, every order kind and reward, a purchase).
TEST_F(SaveMembersTest, ASaveWrittenBeforeReadsAndWritesBackTheSameText) {
    for (const char* name : {"tutorial-end.save", "mid-tower.save", "late-tower.save"}) {
        SCOPED_TRACE(name);
        const std::string bytes = testsupport::readFile(testsupport::sourceDir() +
                                                        "tests/unit/game/models/saves/" + name);
        std::string text;
        ASSERT_TRUE(Models::decipherSave(bytes, text));
        rapidjson::Document before;
        ASSERT_TRUE(Models::parseSaveText(text, before));
        ASSERT_TRUE(before["user"]["leftTime"].IsInt64());
        // The game comes back the moment it was saved: nothing to catch up.
        clock.set(before["user"]["leftTime"].GetInt64());
        Models::clear();
        Models::initWithDocument(before);
        EXPECT_EQ(Models::buildSaveText(), text);
    }
}

TEST_F(SaveMembersTest, OddValuesKeepWhatTheModelHad) {
    // Every member of the wrong type, one unknown member, one name twice (the later one stays).
    const std::string text =
        R"({"app":{"effectAudio":"yes","bgAudio":true},"user":{"coin":"many","diamond":7,)"
        R"("diamond":9,"letter":-3,"goods":[1],"stuff":{"1001":2,"x":1},"bagLevel":-1,)"
        R"("warehouseLevel":999,"basicallyGoodsCount":"full","guideFinish":1,"unknown":5},)"
        R"("building":{},"order":{}})";
    Models::initWithDocument(parse(text));
    EXPECT_FALSE(Models::app->effectAudio);
    EXPECT_TRUE(Models::app->bgAudio);
    UserInfo& user = *Models::user;
    EXPECT_EQ(user.getCoin(), 0);
    EXPECT_EQ(user.getDiamond(), 9);
    EXPECT_EQ(user.getLetter(), 0);
    EXPECT_TRUE(user.getGoods().empty());
    EXPECT_EQ(user.getStuffCount(1001), 2);
    ASSERT_NE(user.getBag(), nullptr);
    ASSERT_NE(user.getWarehouse(), nullptr);
    EXPECT_EQ(user.getBag()->id, Configures::bag->begin()->second.id) << "the first level";
    EXPECT_EQ(user.getWarehouse()->id, Configures::warehouse->begin()->second.id);
    EXPECT_FLOAT_EQ(user.getBasicGoods(), static_cast<float>(user.getWarehouse()->storage))
        << "no count read: a full warehouse";
    EXPECT_FALSE(user.isGuideFinish());
}

// Each mutator raises the flag of the save root holding what it changed (a floor's is the
// building's); the game's own countdowns raise none, the save's fallback write takes them.
TEST_F(SaveMembersTest, TheModelsOwnChangesMarkThemForTheNextSave) {
    const std::string bytes = testsupport::readFile(testsupport::sourceDir() +
                                                    "tests/unit/game/models/saves/late-tower.save");
    std::string text;
    ASSERT_TRUE(Models::decipherSave(bytes, text));
    const rapidjson::Document document = parse(text);
    enum { kNone = -1, kApp, kUser, kBuilding, kOrder, kPurchases };
    auto floorOf = [](unsigned number) { return Models::building->getFloor(number); };
    auto factory = [&] { return dynamic_cast<FactoryInfo*>(floorOf(2)); };
    const struct {
        const char* what;
        std::function<void()> change;
        int marked;  // the root of the save marked, or kNone
    } cases[] = {
        {"sounds", [] { Models::app->setBgAudio(false); }, kApp},
        {"the tutorial", [] { Models::user->setGuideFinish(false); }, kUser},
        {"coins", [] { Models::user->updateCoinCount(-5); }, kUser},
        {"a job queued", [&] { factory()->addToStockList(0); }, kBuilding},
        {"a factory level", [&] { factory()->upgradeLevel(); }, kBuilding},
        {"a decoration finished at once", [&] { floorOf(10)->fastBuild(); }, kBuilding},
        {"a hiring cancelled",
         [&] {
             auto* hall = dynamic_cast<HallInfo*>(floorOf(1));
             for (unsigned i = 0; i < hall->getBedCount(); ++i) {
                 if (hall->getBed(i)->hasState(BedStateEmployFinish)) {
                     hall->cancelEmploy(i);
                 }
             }
         },
         kBuilding},
        {"an order generated at once", [] { Models::order->fastGenerateOrder(2); }, kOrder},
        {"a purchase recorded", [] { Models::purchases->record("towerfair2_t_2_0", "pack"); },
         kPurchases},
        {"ten seconds of countdowns", [&] { tick(10); }, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.set(document["user"]["leftTime"].GetInt64());
        Models::initWithDocument(document);
        ASSERT_NE(factory(), nullptr);
        c.change();
        const BaseInfo* roots[] = {Models::app, Models::user, Models::building, Models::order,
                                   Models::purchases};
        for (int root = 0; root < 5; ++root) {
            EXPECT_EQ(roots[root]->dirty, root == c.marked) << "root " << root;
        }
    }
}

}  // namespace
