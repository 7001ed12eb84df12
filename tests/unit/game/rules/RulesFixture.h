/*
 * Writes a player's saved state as JSON text and loads it into the global models, so that a test
 * can question the rules without a screen. SetUp puts the shared singletons back to a blank start,
 * reads the configuration tables and then loads a default player. A test that wants another player
 * calls load again with its own playerState text, which refreshes the state field too. TearDown
 * empties the globals for the next test.
 */
#pragma once

// The game's rules on the shipped tables and a chosen player state, with no stage scene, box or
// view of any kind: what a rule decides it decides alone.

#include <gtest/gtest.h>

#include <string>

#include <rapidjson/document.h>

#include "FixedClock.h"
#include "SourceTree.h"
#include "TempDir.h"
#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "engine/scene/Stage.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "models/rules/Rules.h"

namespace rules_test {

// Hall 10001, factory 11001 and a rough floor, all activated, unless `floors` says otherwise.
inline std::string playerState(int coin, int diamond, const std::string& goods = "{}",
                               const std::string& stuff = "{}", const std::string& floors = "",
                               double basicGoods = 0) {
    const std::string floorList =
        floors.empty() ? R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001},
                            {"number": 2, "left_time": 0, "activated": true, "key": 11001},
                            {"number": 3, "left_time": 0, "activated": true, "key": 13001}])"
                       : floors;
    // The goods, stuff and floor texts are spliced in as raw JSON, so each must be a valid value
    // by itself; a slip surfaces as the parse failure in load.
    return R"({"app": {"effectAudio": true, "bgAudio": true},
               "user": {"goods": )" +
           goods + R"(, "stuff": )" + stuff + R"(, "achievement": {}, "coin": )" +
           std::to_string(coin) + R"(, "diamond": )" + std::to_string(diamond) +
           R"(, "letter": 5, "leftTime": 1700000000, "basicallyGoodsCount": )" +
           std::to_string(basicGoods) +
           R"(, "bagLevel": 1, "warehouseLevel": 1, "guideFinish": true, "giftNumber": 0},
               "building": {"resident": {}, "floor": )" +
           floorList + R"(},
               "order": {"generated": []}})";
}

class RulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        engine::Stage::getInstance()->reset();
        TimerManager::getInstance()->resetForTest();
        NotificationManager::getInstance()->reset();
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        engine::UserDefault::getInstance()->reload();
        Configures::setPayChannel("dev");
        // Only the part after the last slash is kept, so "a/b/pay.json" reads pay.json; without a
        // slash, npos + 1 wraps to 0 and the whole path stays.
        ASSERT_EQ(Configures::init([](const std::string& path) {
                      return testsupport::readFile(testsupport::sourceDir() +
                                                   "content/configures/" +
                                                   path.substr(path.rfind('/') + 1));
                  }),
                  0);
        load(playerState(1000, 100));
    }
    void TearDown() override {
        // Nothing was ever shown: no scene came up on the way.
        EXPECT_EQ(engine::Stage::getInstance()->getRunningScene(), nullptr);
        Models::clear();
        Configures::clear();
        TimerManager::getInstance()->resetForTest();
        NotificationManager::getInstance()->reset();
    }

    // A failed assertion returns from load alone: the caller runs on with the models cleared and
    // the previous state still in place.
    void load(const std::string& text) {
        Models::clear();
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        ASSERT_FALSE(document.HasParseError()) << text;
        Models::initWithDocument(document);
        state = rules::State::current();
    }

    UserInfo& user() { return *Models::user; }
    BuildingInfo& tower() { return *Models::building; }
    // Null when the floor is of another type than the one asked for, so a test can check the kind
    // and fetch the floor in one go.
    template <class Floor>
    Floor* floor(unsigned number) {
        return dynamic_cast<Floor*>(Models::building->getFloor(number));
    }

    testsupport::TempDir dir;
    // The same second as the leftTime in playerState, so no time has passed since the state was
    // saved.
    testsupport::FixedClock clock{1700000000};
    rules::State state;
};

}  // namespace rules_test
