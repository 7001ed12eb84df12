/*
 * Loads UserInfo and AchievementInfo from small JSON texts, applies changes, and checks the
 * resulting state together with the notifications posted on the way. The account tests get their
 * object from load, while the achievement tests first rewrite the tiers of one type and then bind
 * an AchievementInfo to the first of them. Both groups edit records of the shared Configures
 * tables, so many expected numbers follow from values set in the test itself. Time comes from the
 * fixture's clock, which a test can set, advance or tick.
 */
#include <gtest/gtest.h>

#include <string>

#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "models/AchievementInfo.h"
#include "models/UserInfo.h"
#include "models_a_fixture.h"

using models_test::LogCapture;
using models_test::ModelsTest;
using models_test::parse;
using models_test::StatusCounter;

namespace {

class UserInfoTest : public ModelsTest {
  protected:
    // A restored account; `members` is the inside of the "user" object.
    UserInfo& load(const std::string& members) {
        // Each load destroys the account of the one before, so a reference returned earlier must
        // not be used after the next call.
        user_ = std::make_unique<UserInfo>();
        // The braces are added here, so an empty argument becomes an empty object and loads an
        // account with nothing saved.
        const auto document = parse("{" + members + "}");
        user_->initWithJson(document);
        return *user_;
    }
    // Hands out the table's own record, not a copy: what a test writes here is what the account
    // under test works with. The level must exist in the table.
    WarehouseConfigure& warehouse(unsigned id) { return Configures::warehouse->at(id); }
    unsigned basicId() const { return Configures::getBasicGoods()->id; }
    // Some goods other than the basic goods.
    unsigned otherGoods() const { return std::next(Configures::goods->begin())->first; }

    std::unique_ptr<UserInfo> user_;
};

// The sum must not be formed in plain int: 2147483645 + 5 passes the largest int, 2147483647, and
// has to stop there. At the other end 3 - 10 stops at 0. Only a change of zero posts nothing; a
// change that the limits swallow whole, as in the second and fourth cases, is still announced.
TEST_F(UserInfoTest, CoinsClampWithoutOverflowAndZeroIsSilent) {
    struct Case {
        int start, change, expected, posts;
    } cases[] = {
        {2147483645, 5, 2147483647, 1},
        {2147483647, 2147483647, 2147483647, 1},
        {3, -10, 0, 1},
        {0, -2147483647 - 1, 0, 1},
        {40, 0, 40, 0},
    };
    for (const Case& c : cases) {
        UserInfo& user = load("\"coin\": " + std::to_string(c.start));
        // Created after the load, so that only posts caused by the update are counted.
        StatusCounter<UserStatus> coins(UserStatus::CoinChanged);
        user.updateCoinCount(c.change);
        EXPECT_EQ(user.getCoin(), c.expected) << c.start << " + " << c.change;
        EXPECT_EQ(coins.count, c.posts);
        if (c.posts != 0) {
            // The payload is the change asked for, not the one applied: 3 coins less 10 end at 0
            // but report -10. With no post there is no payload to look at.
            EXPECT_EQ(fromNotificationWord<long long>(coins.lastPayload), c.change);
        }
    }
}

// Both balances stop at zero instead of going negative: 4 - 9 and 2 - 5 each end at 0.
TEST_F(UserInfoTest, DiamondsAndLettersNeverGoBelowZero) {
    UserInfo& user = load("\"diamond\": 4, \"letter\": 2");
    StatusCounter<UserStatus> letters(UserStatus::LetterChanged);
    user.updateDiamondCount(-9);
    user.updateLetterCount(-5);
    user.updateLetterCount(0);
    EXPECT_EQ(user.getDiamond(), 0);
    EXPECT_EQ(user.getLetter(), 0);
    EXPECT_EQ(letters.count, 2);  // a zero change is announced too
}

TEST_F(UserInfoTest, GoodsCountsTruncateAndEraseAtZero) {
    const unsigned id = otherGoods();
    UserInfo& user = load("");
    StatusCounter<UserStatus> goods(UserStatus::GoodsChanged);
    // The fraction is dropped, not rounded: 2.9 adds 2, and the payload carries that whole number
    // while the sender word carries the goods id.
    user.updateGoodsCount(id, 2.9f);
    EXPECT_EQ(user.getGoodsCount(id), 2);
    EXPECT_EQ(fromNotificationWord<long long>(goods.lastPayload), 2);
    EXPECT_EQ(fromNotificationWord<unsigned>(goods.lastSender), id);
    user.updateGoodsCount(id, 1.0f);
    // The count is 2 + 1 = 3 here, so taking 5 would leave -2. The entry is removed rather than
    // kept at zero, yet the payload still says -5.
    user.updateGoodsCount(id, -5.0f);
    EXPECT_EQ(user.getGoods().count(id), 0u);
    EXPECT_EQ(fromNotificationWord<long long>(goods.lastPayload), -5);
    EXPECT_EQ(user.getGoodsTypeCount(), 0);
}

// With 95 in stock and 10 coming in per second, the first tick would reach 105 and is cut to the
// storage of 100. Here the payload is the 5 really added, unlike the coin payload, which repeats
// the request.
TEST_F(UserInfoTest, BasicGoodsStockingStopsAtCapacity) {
    warehouse(1).storage = 100;
    warehouse(1).income = 10;
    UserInfo& user = load("\"warehouseLevel\": 1, \"basicallyGoodsCount\": 95");
    user.startStockBasicallyGoods();
    StatusCounter<UserStatus> basic(UserStatus::BasicGoodsChanged);
    tick(1);
    EXPECT_FLOAT_EQ(user.getBasicGoods(), 100.0f);
    EXPECT_EQ(fromNotificationWord<long long>(basic.lastPayload), 5);
    tick(3);
    EXPECT_EQ(basic.count, 1);  // a full warehouse stocks nothing
    // The basic goods are answered through the general goods query as well, although they were
    // loaded from their own key.
    EXPECT_EQ(user.getGoodsCount(basicId()), 100);
}

// Time away is paid at the warehouse's income: 60 seconds at 0.5 add 30 to the saved 10. A clock
// that went back counts as 99999 seconds, which gives 50009.5. Ninety days would earn 3888000, so
// the storage of 1000000 is the limit.
TEST_F(UserInfoTest, OfflineStockingForAnyGap) {
    warehouse(1).storage = 1000000;
    warehouse(1).income = 0.5f;
    struct Case {
        long long gap;  // seconds between the save and the load; negative: the clock went back
        float expected;
    } cases[] = {
        {0, 10.0f},
        {60, 40.0f},
        {-3600, 10.0f + 99999 * 0.5f},
        {90LL * 86400, 1000000.0f},  // months away fill the warehouse and no more
    };
    for (const Case& c : cases) {
        // A negative gap puts the save time after the present.
        const long long saved = clock.now() - c.gap;
        UserInfo& user = load("\"warehouseLevel\": 1, \"basicallyGoodsCount\": 10, \"leftTime\": " +
                              std::to_string(saved));
        EXPECT_FLOAT_EQ(user.getBasicGoods(), c.expected) << "gap " << c.gap;
    }
}

// Leaving is stamped by updateLeftTime and the gap is paid by updateEnterTime, so the two must be
// called in that order around the absence.
TEST_F(UserInfoTest, ReturnFromTheBackgroundCreditsTheGapOnce) {
    warehouse(1).storage = 1000;
    warehouse(1).income = 1;
    UserInfo& user = load("\"warehouseLevel\": 1, \"basicallyGoodsCount\": 0");
    tick(2);  // the clock timer keeps the two times equal while playing
    EXPECT_EQ(user.getLastLeftSecond(), 0);
    user.updateLeftTime();
    // Only the clock moves here. Stocking was not started in this test, so the 300 goods, 300
    // seconds at an income of 1, come from updateEnterTime alone.
    clock.advance(300);
    user.updateEnterTime();
    EXPECT_FLOAT_EQ(user.getBasicGoods(), 300.0f);
    tick(2);
    // Back in play the gap is zero again, so the same absence is not left standing to be paid a
    // second time.
    EXPECT_EQ(user.getLastLeftSecond(), 0);
}

// The guide counts as finished only for a JSON true; the number 1 does not pass for it.
TEST_F(UserInfoTest, RestoreRules) {
    UserInfo& user = load(R"("guideFinish": 1, "warehouseLevel": 2)");
    EXPECT_FALSE(user.isGuideFinish());
    // No saved basic goods: the warehouse starts full.
    EXPECT_FLOAT_EQ(user.getBasicGoods(), static_cast<float>(warehouse(2).storage));

    // This load frees the account behind the first reference, which is why that one is not touched
    // below.
    UserInfo& again =
        load(R"("guideFinish": true, "leftTime": )" + std::to_string(clock.now() + 500));
    EXPECT_TRUE(again.isGuideFinish());
    EXPECT_EQ(again.getLastLeftSecond(), 99999);  // left "in the future"
}

// Times are 64-bit, but the gap is reported as an int. The first case straddles the 32-bit limit
// and still gives 100 + 50 = 150, while the last one gives a difference far beyond int and is held
// at 2147483647.
TEST_F(UserInfoTest, TimesPast2038KeepTheirValueAndGap) {
    struct Case {
        long long now, left;
        int gap;
    } cases[] = {
        {2147483647LL + 100, 2147483647LL - 50, 150},        // across the 32-bit edge
        {4102444800LL, 4102444800LL - 3600, 3600},           // the year 2100
        {4102444800LL, -9000000000000000000LL, 2147483647},  // a hostile file: no overflow
    };
    for (const Case& c : cases) {
        clock.set(c.now);
        UserInfo& user = load(R"("warehouseLevel": 1, "leftTime": )" + std::to_string(c.left));
        EXPECT_EQ(user.getLastLeftSecond(), c.gap) << c.left;
        rapidjson::Document document;
        // Saving writes the present time, not the value that was loaded, and GetInt64 reads it
        // without narrowing.
        EXPECT_EQ(user.getJsonValue(document.GetAllocator())["leftTime"].GetInt64(), c.now);
    }
}

TEST_F(UserInfoTest, SaveKeysTheTablesLackAreSkipped) {
    // Has to exist before the load, because the messages are written while the save is being read.
    LogCapture log;
    const unsigned id = otherGoods();
    UserInfo& user = load(R"("goods": {")" + std::to_string(id) +
                          R"(": 3, "999999": 4, "abc": 1}, "stuff": {"1001": 2, "4242": 9},
                 "achievement": {"77": {"finishedCount": 1}}, "bagLevel": 999, "warehouseLevel": 888)");
    EXPECT_EQ(user.getGoodsCount(id), 3);
    EXPECT_EQ(user.getGoods().size(), 1u);
    EXPECT_EQ(user.getStuffCount(1001), 2);
    EXPECT_EQ(user.getStuff().count(4242), 0u);
    // A level missing from the table falls back to the table's first record, whereas unknown goods
    // and stuff keys are dropped.
    EXPECT_EQ(user.getBag(), &Configures::bag->begin()->second);
    EXPECT_EQ(user.getWarehouse(), &Configures::warehouse->begin()->second);
    // Each rejected key or level must be named in the log.
    for (const char* part :
         {"999999", "abc", "4242", "achievement 77", "bag level 999", "warehouse level 888"}) {
        EXPECT_TRUE(log.contains(part)) << part;
    }
}

TEST_F(UserInfoTest, UpgradesAndTheirMaterials) {
    warehouse(1).storage = 100;
    warehouse(2).storage = 150;
    UserInfo& user = load(R"("warehouseLevel": 1, "bagLevel": 1, "basicallyGoodsCount": 80)");
    // The upgrade adds the growth in storage to the stock: 80 + (150 - 100) = 130.
    user.upgradeWarehouse();
    EXPECT_FLOAT_EQ(user.getBasicGoods(), 130.0f);
    EXPECT_EQ(user.getWarehouse(), &warehouse(2));

    // Material 1002 is needed by both upgrades: the bag's requirement counts.
    BagConfigure& bag = Configures::bag->at(1);
    bag.stuff = {{1002, 5}};
    warehouse(2).stuff = {{1002, 2}, {1004, 3}};
    user.updateStuffCount(1002, 1);
    // One 1002 is held. The bag asks for 5 and the warehouse for 2, so the lack is 5 - 1 = 4 and
    // not 1. Material 1004 is asked for by the warehouse alone, and 1009 by neither, which gives
    // 0.
    EXPECT_EQ(user.getUpgradeStuffLackCount(1002), 4);
    EXPECT_EQ(user.getUpgradeStuffLackCount(1004), 3);
    EXPECT_EQ(user.getUpgradeStuffLackCount(1009), 0);
    EXPECT_FALSE(user.isBagAbleToUpgrade());
    // Brings the holding to exactly the 5 required, so an equal amount is enough.
    user.updateStuffCount(1002, 4);
    EXPECT_TRUE(user.isBagAbleToUpgrade());
    user.updateStuffCount(1002, -100);
    EXPECT_EQ(user.getStuffCount(1002), 0);
}

// The account hears of the purchase through the notification alone; no method of it is called, and
// neither sender nor payload is needed.
TEST_F(UserInfoTest, GiftPurchasesAreCounted) {
    UserInfo& user = load("\"giftNumber\": 2");
    NotificationManager::getInstance()->post(UserStatus::GiftBought, nullptr, nullptr);
    EXPECT_EQ(user.getGiftCount(), 3);
}

// The key lists are compared as sequences, so a missing, extra or moved member fails the test.
TEST_F(UserInfoTest, SaveObjectKeysInOrder) {
    UserInfo& user = load(R"("coin": 12, "giftNumber": 1)");
    // The saved value lives in this document's allocator, so the document has to outlast it.
    rapidjson::Document document;
    rapidjson::Value value = user.getJsonValue(document.GetAllocator());
    std::vector<std::string> keys;
    for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m) {
        keys.emplace_back(m->name.GetString());
    }
    const std::vector<std::string> expected = {"goods",    "stuff",          "achievement",
                                               "coin",     "diamond",        "letter",
                                               "bagLevel", "warehouseLevel", "basicallyGoodsCount",
                                               "leftTime", "guideFinish",    "giftNumber"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(value["leftTime"].GetInt64(), clock.now());
    EXPECT_TRUE(value["basicallyGoodsCount"].IsDouble());
}

// ---- achievements --------------------------------------------------------------------------

class AchievementTest : public ModelsTest {
  protected:
    // Replaces the tiers of type 2 with tiers of the given targets.
    void tiers(std::initializer_list<int> targets, bool accumulate) {
        // Clearing the list invalidates pointers to its old records, so call this before fresh,
        // which keeps a pointer into it.
        auto& list = (*Configures::achievement)[2];
        list.clear();
        unsigned id = 201;
        for (int num : targets) {
            AchievementConfigure record;
            record.id = id++;
            record.type = 2;
            record.num = num;
            record.reward = 5;
            record.accumulate = accumulate;
            list.push_back(record);
        }
    }
    AchievementInfo fresh() {
        AchievementInfo info;
        // Binds to the first tier, so the list must not be empty.
        info.initWithConfigure(&(*Configures::achievement)[2].front());
        return info;
    }
};

TEST_F(AchievementTest, AccumulatingTiersCarryTheCountOver) {
    tiers({10, 50}, true);
    AchievementInfo info = fresh();
    StatusCounter<AchievementStatus> finished(AchievementStatus::Finished);
    StatusCounter<AchievementStatus> received(AchievementStatus::Received);
    // The target is 10, so the tenth, eleventh and twelfth updates each announce it.
    for (int i = 0; i < 12; ++i) {
        info.updateFinishCount(1);
    }
    EXPECT_EQ(info.getState(), AchievementReached);
    EXPECT_EQ(finished.count, 3);  // raised again on every update at or above the target
    // The next tier starts with the 12 already counted, and as 12 is below 50 it is in progress.
    info.receiveAchievement();
    EXPECT_EQ(info.getProgress(), 1u);
    EXPECT_EQ(info.getFinishedCount(), 12);
    EXPECT_EQ(info.getState(), AchievementInProgress);
    EXPECT_EQ(received.count, 1);
}

// Each update replaces the count. Were they added, 1 + 2 would already reach the target of 3 on
// the second call.
TEST_F(AchievementTest, ReplacingTiersNeverAddUp) {
    tiers({3, 5}, false);
    AchievementInfo info = fresh();
    EXPECT_FALSE(info.updateFinishCount(1));
    EXPECT_FALSE(info.updateFinishCount(2));
    EXPECT_TRUE(info.updateFinishCount(3));
    EXPECT_EQ(info.getFinishedCount(), 3);
}

TEST_F(AchievementTest, ReceivingIntoAReachedTierAndPastTheLast) {
    tiers({2, 4}, false);
    AchievementInfo info = fresh();
    StatusCounter<AchievementStatus> received(AchievementStatus::Received);
    StatusCounter<AchievementStatus> finished(AchievementStatus::Finished);
    info.updateFinishCount(6);
    // Moving into a tier that is already reached raises Finished again and leaves Received
    // unposted. Received comes with the second call, after which the count is frozen at 6.
    info.receiveAchievement();  // the count 6 already reaches tier 2
    EXPECT_EQ(info.getState(), AchievementReached);
    EXPECT_EQ(finished.count, 2);
    EXPECT_EQ(received.count, 0);
    info.receiveAchievement();
    EXPECT_EQ(info.getState(), AchievementAllReceived);
    EXPECT_EQ(received.count, 1);
    EXPECT_FALSE(info.updateFinishCount(100));
    EXPECT_EQ(info.getFinishedCount(), 6);
}

// A progress of 5 lies past the three tiers, so the last record, index 2, is used. The progress
// itself is kept and written back as 5.
TEST_F(AchievementTest, LoadingClampsTheTierAndSkipsUnknownTypes) {
    tiers({1, 2, 3}, true);
    AchievementInfo info = fresh();
    auto document = parse(R"({"finishedCount": 7, "state": 0, "progress": 5, "type": 2})");
    EXPECT_EQ(info.initWithJson(document), 0);
    EXPECT_EQ(info.getConfigure(), &(*Configures::achievement)[2][2]);
    EXPECT_EQ(info.getProgress(), 5u);
    rapidjson::Document out;
    auto value = info.getJsonValue(out.GetAllocator());
    EXPECT_EQ(value["progress"].GetUint(), 5u);
    EXPECT_EQ(value["type"].GetUint(), 2u);

    LogCapture log;
    auto unknown = parse(R"({"finishedCount": 7, "progress": 1, "type": 99})");
    EXPECT_NE(info.initWithJson(unknown), 0);
    EXPECT_EQ(info.getFinishedCount(), 7);
    EXPECT_TRUE(log.contains("type 99"));
}

}  // namespace
