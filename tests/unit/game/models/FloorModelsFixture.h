/*
 * Gives the model tests a complete small game: configuration tables served from memory, an
 * account, an empty building, a clock that is moved by hand and a timer registry. SetUp loads the
 * tables first, because the user, floors and residents made later refer to them, and TearDown
 * deletes the models and resets the shared singletons. A test then adds floors and residents,
 * calls the model and moves time with tick. The helpers around the fixture turn models into text
 * and record log lines and notifications for as long as they are in scope.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "FixedClock.h"
#include "ScriptedRandom.h"
#include "TempDir.h"
#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/ResidentInfo.h"
#include "models/UserInfo.h"

namespace floor_models {

// A small hand-made world: three goods lines, two factories, a hall, the collection room and
// a handful of residents, so each test reads its numbers off these tables.
inline std::map<std::string, std::string> tables() {
    // The keys are bare file names, which is how the loader in SetUp looks them up. Goods times
    // are minutes. Residents have no level field; the tests expect 1xxxx, 2xxxx and 3xxxx to be
    // levels 1, 2 and 3. The second recruit row adds up to 900 of 1000 on purpose, so that a draw
    // can miss its whole list.
    return {
        {"config_material.json", R"({
            "101": {"id": 101, "name": "Crate", "min": 1, "max": 5},
            "201": {"id": 201, "name": "A", "time": 1, "value_coins": 10, "material": {"101": 3},
                    "min": 1, "max": 3},
            "202": {"id": 202, "name": "B", "time": 1, "value_coins": 4, "material": {"101": 1},
                    "min": 2, "max": 4},
            "203": {"id": 203, "name": "C", "time": 2, "value_coins": 2, "unlock": 0,
                    "material": {"201": 3, "202": 1}, "min": 1, "max": 2}})"},
        {"config_factory.json", R"({
            "10001": {"id": 10001, "build_unlock": [0], "grid_init": 2, "order": []},
            "11001": {"id": 11001, "build_time": 1, "build_unlock": [0, 2, 3], "grid_init": 3,
                      "order": [201, 202, 203]},
            "11002": {"id": 11002, "build_unlock": [1], "grid_init": 3, "order": [202]},
            "12001": {"id": 12001, "order": []},
            "13001": {"id": 13001, "order": []}})"},
        {"config_resident.json", R"({
            "10001": {"id": 10001, "expertGoods": 203, "reduceGoods": 201, "reduceCount": 1},
            "10002": {"id": 10002}, "10003": {"id": 10003},
            "20001": {"id": 20001}, "20002": {"id": 20002},
            "30001": {"id": 30001},
            "30002": {"id": 30002, "expertGoods": 203, "reduceGoods": 201, "reduceCount": 3}})"},
        {"config_stuff.json", R"({"1001": {"id": 1001}, "1002": {"id": 1002},
            "1003": {"id": 1003}, "1004": {"id": 1004}, "1005": {"id": 1005},
            "1006": {"id": 1006}, "1007": {"id": 1007}, "1008": {"id": 1008},
            "1009": {"id": 1009}})"},
        {"config_recruit.json", R"({
            "1": {"id": 1, "cost": 3, "num_max": 3, "probability": [700, 250, 50]},
            "2": {"id": 2, "cost": 30, "num_max": 3, "probability": [600, 300]}})"},
        {"config_floor.json", R"({
            "1": {"num": 1, "order_max": 3, "value_minute": 6, "order_type_p": [40, 10, 30, 20],
                  "order_goods_type_max": 1, "order_goods_max": 3, "stuff_p": [30, 20, 10]},
            "2": {"num": 2, "order_max": 5, "value_minute": 6, "order_type_p": [40, 10, 30, 20],
                  "order_goods_type_max": 2, "order_goods_max": 3, "stuff_p": [30, 20, 10]}})"},
        {"config_collection.json", R"({
            "1": {"id": 1, "stuff": [511, 512, 513], "buff": 10},
            "2": {"id": 2, "stuff": [521, 522], "buff": 25}})"},
        {"config_order.json", R"({
            "1": {"id": 1, "name": "Coin 1", "type": 1}, "2": {"id": 2, "name": "Coin 2", "type": 1},
            "3": {"id": 3, "type": 2}, "4": {"id": 4, "type": 3}, "5": {"id": 5, "type": 4}})"},
        {"config_package.json", R"({"1": {"id": 1, "storage": 200}})"},
        {"config_warehouse.json", R"({"1": {"id": 1, "storage": 100}})"},
        {"config_system.json", R"({
            "orderGenerateSec": 600, "factoryWaitingGridMaxSize": 8,
            "residentEmployWaitingSec": 30, "unlockFactoryCostDiamond": 5, "hallBedMaxSize": 5,
            "residentStockReduceTimePer": 10, "sendingOrderMaxTime": 120,
            "stockOrderGoodsPer": 30, "stockOrderGoodsMinimum": 20, "stockOrderGoodsMaximum": 50,
            "letterOrderRewardLetterMaximum": 3, "diamondOrderRewardDiamondMaximum": 2,
            "collectionOrderRewardCollectionPer": 25,
            "collectionOrderRewardCollectionTypeCount": 1,
            "collectionOrderRewardStuffTypeCount": 2, "collectionOrderRewardStuffCount": 3,
            "defaultEmployResident": 10001, "defaultOrderCostGoodsKey": 201,
            "defaultOrderCostGoodsCount": 2, "bedExpendCount": 2, "employAdvanceMax": 3})"},
    };
}

inline rapidjson::Document parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    // EXPECT instead of ASSERT, because a fatal assertion needs a function that returns void.
    // After bad text the caller goes on with the failed document, and the message shows the text.
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// The compact text of a model's save object.
inline std::string saveText(BaseInfo& model) {
    // This document only lends its allocator. It is declared before the value so that it is
    // destroyed after it, since the value's memory belongs to that allocator.
    rapidjson::Document document;
    rapidjson::Value value = model.getJsonValue(document.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// The member names of an object, in order.
inline std::vector<std::string> keysOf(const rapidjson::Value& object) {
    std::vector<std::string> keys;
    // RapidJSON keeps members in the order they were added, so the result can be used to check the
    // key order of a save.
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        keys.emplace_back(member->name.GetString());
    }
    return keys;
}

// Collects log lines while it is in scope. The sink holds this object's address, so the object
// must stay where it was built. The destructor sets an empty sink instead of the previous one, so
// captures do not nest.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { engine::setLogSink({}); }
};

// Records the posts of one status value: sender and payload words, in order.
template <class T>
struct Posts {
    // Payloads are kept as raw words and compared with toNotificationWord or with an address. A
    // recorded pointer is not kept alive here, so reading through it needs an object that still
    // exists.
    std::vector<void*> payloads;
    std::vector<void*> senders;
    explicit Posts(T status) {
        NotificationManager::getInstance()->addObserver<T>(
            status,
            [this](T const&, void* sender, void* payload) {
                senders.push_back(sender);
                payloads.push_back(payload);
            },
            this, nullptr, PriorityLevel3);
    }
    // Uses the same key as the registration, this object's address. Without it the hub would later
    // call a lambda whose target is gone.
    ~Posts() { NotificationManager::getInstance()->removeObserver(this); }
    // A copy would not be registered itself, yet its destructor would run a removal of its own,
    // while the original's lambda goes on writing to the original.
    Posts(const Posts&) = delete;
    Posts& operator=(const Posts&) = delete;
    std::size_t size() const { return payloads.size(); }
};

// Fresh tables, timers, hub and clock; an account that finished the guide and a building with
// no floors yet. Floors and residents are added by the tests.
class FloorModelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto files = tables();
        // Cuts the path down to its file name: "a/b.json" gives "b.json", and with no slash npos +
        // 1 wraps to 0, so the whole string is used. An unknown file reads as empty text. The
        // lambda owns a copy of the tables and does not depend on this function's local.
        ASSERT_EQ(Configures::init([files](const std::string& path) {
                      auto found = files.find(path.substr(path.rfind('/') + 1));
                      return found == files.end() ? std::string() : found->second;
                  }),
                  0);
        TimerManager::getInstance()->resetForTest();
        NotificationManager::getInstance()->reset();
        // The writable path has to point at this test's directory before the reload, so that
        // stored preferences are read from there and not from an earlier test's place.
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        engine::UserDefault::getInstance()->reload();
        loadUser(0, true);
        Models::building = new BuildingInfo();
        Models::building->configure = &Configures::building->at(1);
    }
    void TearDown() override {
        delete Models::building;
        Models::building = nullptr;
        delete Models::user;
        // The null matters for the next SetUp: loadUser deletes whatever Models::user points to,
        // and a stale pointer would be deleted twice.
        Models::user = nullptr;
        TimerManager::getInstance()->resetForTest();
        NotificationManager::getInstance()->reset();
    }

    // A new account that was away `away` seconds (negative: the clock went back).
    void loadUser(long long away, bool guideFinish, const std::string& goods = "{}") {
        // Replaces the account, so pointers to the old one are dead after this call. On the first
        // call the pointer is null and the delete does nothing.
        delete Models::user;
        Models::user = new UserInfo();
        // The saved leftTime is a point in time, the clock's now minus the seconds away: 80 s away
        // is stored as now - 80, and -80 lies in the future. The goods argument is pasted in as it
        // is and must be a JSON object.
        const std::string text = "{\"leftTime\": " + std::to_string(clock.now() - away) +
                                 ", \"bagLevel\": 1, \"warehouseLevel\": 1, \"goods\": " + goods +
                                 ", \"guideFinish\": " + (guideFinish ? "true" : "false") + "}";
        Models::user->initWithJson(parse(text));
    }

    template <class Floor>
    Floor* addFloor(unsigned key, bool activated = true) {
        auto* floor = new Floor();
        // Floors are numbered from 1 in the order they are added, so the number depends on how
        // many the building already has.
        floor->initWithConfigure(static_cast<unsigned>(Models::building->floors.size()) + 1,
                                 &Configures::floors->at(key));
        // Set after the setup from the configure row, so that the caller's choice is the one that
        // stays.
        floor->activated = activated;
        Models::building->floors.push_back(floor);
        return floor;
    }

    // A resident of the building (not yet in a bed).
    ResidentInfo* employ(unsigned key) {
        // try_emplace leaves an existing entry alone, so hiring the same key twice returns the
        // same resident with its bed and work unchanged.
        return &Models::building->residents.try_emplace(key, &Configures::residents->at(key))
                    .first->second;
    }

    // Runs the timer registry for whole seconds, the wall clock moving along. The registry adds
    // up its 0.1-second steps in single precision, so a one-second timer may slip by a step:
    // waits for a countdown to end take one second more.
    void tick(int seconds) {
        for (int s = 0; s < seconds; ++s) {
            // The wall clock moves first, so a callback that fires during the ten steps already
            // reads the end of that second. tick(61) makes 610 timer steps.
            clock.advance(1);
            for (int i = 0; i < 10; ++i) {
                TimerManager::getInstance()->onTimer(0.1f);
            }
        }
    }

    // Both are members, so they exist before SetUp, which reads the directory path and the current
    // time, and they outlive TearDown.
    testsupport::FixedClock clock;
    testsupport::TempDir dir;
};

}  // namespace floor_models
