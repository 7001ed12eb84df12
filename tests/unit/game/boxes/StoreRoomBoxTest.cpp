/*
 * Opens the collection room's box through the building controller and compares the cards in its
 * list with the room's state and the collection table. The fixture loads a two-floor building,
 * takes the room from it and marks six pieces as received, so both tests start from one full set,
 * one partly filled set and otherwise untouched ones. The first test checks labels, positions and
 * tints card by card and then closes the box. The second checks that the list grows with the table
 * and can be scrolled to its end.
 */
#include <string>

#include "BoxesFixture.h"
#include "configures/Configures.h"
#include "controllers/BuildingController.h"
#include "engine/ui/Layout.h"
#include "models/BuildingInfo.h"
#include "models/CollectionRoomInfo.h"
#include "views/boxes/StoreRoomBoxView.h"

// The collection room on the shipped tables: set 1 (four stamps, +5%) complete, set 3 (five
// pocket watches, +8%) with two of five, the rest empty.

namespace {

using boxes_test::at;
using boxes_test::click;
using boxes_test::picture;
using boxes_test::sameColour;
using boxes_test::shown;
using boxes_test::textOf;

class StoreRoomBoxTest : public boxes_test::BoxesTest {
  protected:
    void SetUp() override {
        BoxesTest::SetUp();
        useDesignFrame();
        load("[]", "{}", R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001},
                             {"number": 2, "left_time": 0, "activated": true, "key": 12001}])");
        room = Models::building->getCollectionRoom();
        ASSERT_NE(room, nullptr);
        // Keys 511 to 514 fill the first set. 531 and 533 leave 532 missing between them, so owned
        // and missing pieces stand side by side on one card.
        for (unsigned key : {511u, 512u, 513u, 514u, 531u, 533u}) {
            room->getCollection(key)->received = true;
        }
    }
    CollectionRoomInfo* room = nullptr;
};

TEST_F(StoreRoomBoxTest, SetsShowWhatIsOwnedAndWhatIsMissing) {
    Controllers::building->clickFloor(nullptr, room);
    ASSERT_EQ(scene->topBoxes->size(), 1u);
    auto* box = dynamic_cast<StoreRoomBoxView*>(scene->topBoxes->getBoxes()[0].first);
    ASSERT_NE(box, nullptr);
    // Read before any advance(), since a scale animation would still be under way at this point.
    EXPECT_FLOAT_EQ(box->getScale(), 1.0f) << "shown at once, without an opening animation";
    engine::Node* list = at(box->getPanel(), "lst");
    EXPECT_EQ(textOf(at(box->getPanel(), "bg/title")), "Collection Room");

    // The keys of a set run on without gaps from `first`: 511 with a count of 4 covers 511 to 514.
    struct Case {
        const char* item;
        const char* name;
        unsigned first;
        unsigned count;
        bool complete;
        const char* bonus;
    };
    for (const Case c :
         {Case{"item1", "Vintage Stamps", 511, 4, true, "Full set: coin orders +5%"},
          Case{"item3", "Pocket Watches", 531, 5, false, "Full set: coin orders +8%"}}) {
        SCOPED_TRACE(c.item);
        engine::Node* item = at(list, c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(textOf(at(item, "lbName")), c.name);
        EXPECT_EQ(textOf(at(item, "lbAdditional")), c.bonus);
        const float width = item->getContentSize().width;
        for (unsigned j = 0; j < c.count; ++j) {
            const unsigned key = c.first + j;
            engine::Node* one = at(item, "collection" + std::to_string(key));
            ASSERT_NE(one, nullptr) << key;
            // The pieces divide the card's width into count + 1 equal parts: four stand at 1/5 to
            // 4/5 of it, five at 1/6 to 5/6.
            EXPECT_FLOAT_EQ(one->getPositionX(), width / static_cast<float>(c.count + 1) * (j + 1));
            const bool owned = room->getCollection(key)->isReceived();
            EXPECT_TRUE(sameColour(
                one->getColor(), owned ? engine::Color3B{255, 255, 255} : engine::Color3B{0, 0, 0}))
                << key;
            EXPECT_EQ(one->getOpacity(), owned ? 255 : 100) << key;
        }
        // The coloured icon is on the card either way and only its visibility changes, while the
        // grey one is looked up by presence: a complete set must have no such node.
        EXPECT_EQ(at(item, "ico")->isVisible(), c.complete);
        EXPECT_EQ(at(item, "icoGrey") != nullptr, !c.complete) << "a grey icon for a set not done";
        EXPECT_TRUE(sameColour(
            at(item, "lbAdditional")->getColor(),
            c.complete ? engine::Color3B{255, 255, 255} : engine::Color3B{166, 166, 166}));
    }
    advance(0.5f);
    picture("collection_room");

    click(at(box->getPanel(), "btnClose"));
    advance(0.1f);
    EXPECT_EQ(scene->topBoxes->size(), 0u);
}

// More sets than the layout has cards: every set gets a card of its own, one under the other,
// and the list scrolls down to the last.
TEST_F(StoreRoomBoxTest, EverySetOfTheTableHasACardDownToTheLast) {
    Controllers::building->clickFloor(nullptr, room);
    ASSERT_EQ(scene->topBoxes->size(), 1u);
    auto* box = dynamic_cast<StoreRoomBoxView*>(scene->topBoxes->getBoxes()[0].first);
    ASSERT_NE(box, nullptr);
    auto* list = dynamic_cast<engine::ui::ListView*>(at(box->getPanel(), "lst"));
    ASSERT_NE(list, nullptr);
    const std::size_t sets = Configures::collection->size();
    // With six sets or fewer, the cards of the layout alone could satisfy the checks below.
    ASSERT_GT(sets, 6u) << "the layout lays out six cards";
    ASSERT_EQ(list->getItems().size(), sets);
    // Cards are numbered from 1 in table order, so the table's last entry belongs to the card
    // whose number equals the table's size.
    const auto& last = *Configures::collection->rbegin();
    engine::Node* card = at(list, "item" + std::to_string(sets));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(textOf(at(card, "lbName")), last.second.name);
    EXPECT_NE(at(card, "collection" + std::to_string(last.second.stuff.back())), nullptr);
    EXPECT_EQ(at(card, "icoGrey") != nullptr, true) << "an empty set shows its grey icon";
    // The y axis points up, so each card needs a smaller y than the one before; the strict
    // comparison also rejects two cards on the same spot.
    for (std::size_t n = 1; n < sets; ++n) {
        EXPECT_GT(list->getItem(n - 1)->getPositionY(), list->getItem(n)->getPositionY()) << n;
    }
    list->jumpToBottom();
    advance(0.5f);
    // The card's y is relative to the scrolled inner container, so the container's offset is added
    // to get its place in the list: a card at 40 in a container at -60 would be at -20, below the
    // bottom edge.
    EXPECT_GE(card->getPositionY() + list->getInnerContainerPosition().y, 0.0f)
        << "the last card comes into view";
    picture("collection_room_last_sets");
}

}  // namespace
