/*
 * Checks how a collection room hands out, saves and restores its collectibles, and how collection
 * orders draw on them. Scripted random numbers replace chance, so each test can name the exact
 * keys and counts expected. Drawing a collectible reserves it by taking it off the room's free
 * list, and that shared list links the room's own draws with the orders' rewards.
 */
#include <map>
#include <string>
#include <vector>

#include "FloorModelsFixture.h"
#include "models/CollectionRoomInfo.h"
#include "models/OrderInfo.h"

namespace floor_models {
namespace {

// Keeps the order of the list, which matters because the draws below pick by position.
std::vector<unsigned> keysOf(const std::vector<CollectionInfo*>& list) {
    std::vector<unsigned> keys;
    for (const CollectionInfo* collection : list) {
        keys.push_back(collection->getKey());
    }
    return keys;
}

using CollectionRoomTest = FloorModelsTest;

TEST_F(CollectionRoomTest, DrawnCollectiblesLeaveTheFreeListAtOnce) {
    auto* room = addFloor<CollectionRoomInfo>(12001);
    EXPECT_TRUE(room->isActivated());
    EXPECT_EQ(keysOf(room->getUncollected()), (std::vector<unsigned>{511, 512, 513, 521, 522}));
    // The first 0 takes 511 and moves 522 to the front; the second 0 takes 522 and moves 521
    // there. From 521, 512, 513 the draws 2, 1, 0 then take 513, 512 and 521.
    testsupport::ScriptedRandom draws{0, 0, 2, 1, 0};
    // The last element fills the hole of each drawn one.
    EXPECT_EQ(keysOf(room->getRandomUncollectedCollections(2)), (std::vector<unsigned>{511, 522}));
    // Asking for five with three left returns the three and uses three draws.
    EXPECT_EQ(keysOf(room->getRandomUncollectedCollections(5)),
              (std::vector<unsigned>{513, 512, 521}));
    EXPECT_TRUE(room->getUncollected().empty());
    // The third draw had three collectibles to choose from, so its range was 0 to 2, both ends
    // included.
    EXPECT_EQ(draws.requests()[2], std::make_pair(0u, 2u));
    EXPECT_TRUE(room->getRandomUncollectedCollections(1).empty());
}

TEST_F(CollectionRoomTest, ReceivedFlagsComeBackAndRebuildTheFreeList) {
    auto* room = addFloor<CollectionRoomInfo>(12001);
    room->receiveCollection({room->getCollection(512)});
    EXPECT_FALSE(room->isFieldGetAll(1));
    const std::string text = saveText(*room);
    EXPECT_NE(text.find(R"("fields":{"1":[{"isReceived":false,"key":511},)"
                        R"({"isReceived":true,"key":512},{"isReceived":false,"key":513}],)"),
              std::string::npos)
        << text;

    CollectionRoomInfo copy;
    copy.initWithJson(parse(text));
    EXPECT_EQ(saveText(copy), text);
    EXPECT_TRUE(copy.getCollection(512)->isReceived());
    // The rebuilt list follows the order of the tables and leaves out the received 512.
    EXPECT_EQ(keysOf(copy.getUncollected()), (std::vector<unsigned>{511, 513, 521, 522}));

    // A save older than the tables: an unknown field, an unknown collectible, an element
    // without a key (read by position) and one past the field's end.
    LogCapture logs;
    CollectionRoomInfo old;
    // The element without a key is second in field 1, so it marks 512. Field 2 lists its keys in
    // reverse and is matched by key, while its two empty elements lie past the end.
    old.initWithJson(parse(R"({"number": 3, "key": 12001, "activated": false, "fields": {
        "9": [{"isReceived": true, "key": 900}],
        "1": [{"isReceived": true, "key": 599}, {"isReceived": true}],
        "2": [{"isReceived": true, "key": 522}, {"isReceived": true, "key": 521}, {}, {}],
        "x": 5}})"));
    // The room counts as activated although the save says false.
    EXPECT_TRUE(old.isActivated());
    EXPECT_TRUE(old.getCollection(512)->isReceived());
    EXPECT_FALSE(old.getCollection(511)->isReceived());
    EXPECT_TRUE(old.isFieldGetAll(2));
    EXPECT_FALSE(old.isFieldGetAll(7));
    EXPECT_FLOAT_EQ(old.getAddtionForCoinOrder(), 0.25f);
    EXPECT_EQ(keysOf(old.getUncollected()), (std::vector<unsigned>{511, 513}));
    EXPECT_GE(logs.lines.size(), 4u);
}

TEST_F(CollectionRoomTest, CollectionOrdersReserveCollectiblesThenPayMaterials) {
    auto* room = addFloor<CollectionRoomInfo>(12001);
    struct Case {
        std::vector<unsigned> draws;  // name, chance (1..50), then the reward's draws
        std::vector<unsigned> collectibles;
        std::map<unsigned, int> stuff;
    };
    // A chance draw of 25 still wins a collectible, and 26 misses. In the second case 2 asks for
    // two materials: 3 pieces at index 8, which is 1009, then 1 piece at index 8 again, which
    // changes nothing.
    const Case cases[] = {
        {{0, 25, 0}, {511}, {}},
        // Chance missed: one or two materials; a material drawn twice keeps its first count.
        {{0, 26, 2, 3, 8, 1, 8}, {}, {{1009, 3}}},
        {{0, 26, 1, 2, 0}, {}, {{1001, 2}}},
    };
    for (const Case& c : cases) {
        testsupport::ScriptedRandom draws;
        for (unsigned d : c.draws) {
            draws.push({d});
        }
        OrderInfo order(0);
        order.initWithCollectType({{202, 1}});
        // A leftover number would mean that the order made fewer draws than the case describes.
        EXPECT_EQ(draws.remaining(), 0u);
        ASSERT_NE(order.getReward(), nullptr);
        EXPECT_EQ(keysOf(order.getReward()->collections), c.collectibles);
        EXPECT_EQ(order.getReward()->items, c.stuff);
    }
    {
        // The first case already reserved 511, so four draws at position 0 empty the list.
        testsupport::ScriptedRandom draws{0, 0, 0, 0};
        room->getRandomUncollectedCollections(4);
    }
    // Every collectible is reserved: a winning chance falls back to materials.
    testsupport::ScriptedRandom draws{0, 1, 1, 1, 4};
    OrderInfo order(0);
    order.initWithCollectType({{202, 1}});
    EXPECT_EQ(order.getReward()->getItemType(), BazaariumItemStuff);
    EXPECT_EQ(order.getReward()->items, (std::map<unsigned, int>{{1005, 1}}));
}

}  // namespace
}  // namespace floor_models
