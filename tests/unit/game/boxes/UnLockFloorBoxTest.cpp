/*
 * Checks the box that lists the materials an expansion needs, with what is held, what is short and
 * what the shortage costs. Two tests show it a hand-made record of three materials against a fixed
 * stock, one for the look of the cards and one for their refresh when the stock changes. The last
 * test takes the building's real next expansion, fills the stock for it and taps the button. The
 * fixture overwrites a price in the shared material table, so it must put the old one back after
 * every test.
 */
#include <cstdlib>
#include <string>

#include "BoxesFixture.h"
#include "engine/input/EventDispatcher.h"
#include "models/BuildingInfo.h"
#include "views/boxes/UnLockFloorBoxView.h"

namespace {

using boxes_test::at;
using boxes_test::shown;
using boxes_test::textOf;

using boxes_test::picture;

class UnLockFloorBoxTest : public boxes_test::BoxesTest {
  protected:
    // Three materials: 1001 (need 5, held 2, 4 diamonds each), 1003 held in full, 1004 missing.
    void SetUp() override {
        BoxesTest::SetUp();
        useDesignFrame();
        loadState(
            controllers_test::playerState(1000, 100, "{}", R"({"1001": 2, "1003": 3, "1004": 0})"));
        expansion.expandCount = 2;
        expansion.expandStuff = {{1001, 5}, {1003, 2}, {1004, 1}};
        // The old price is read before the overwrite; the other way round, TearDown would restore
        // 4 and the change would reach later tests.
        savedDiamond = Configures::stuff->at(1001).diamond;
        Configures::stuff->at(1001).diamond = 4;
    }
    void TearDown() override {
        Configures::stuff->at(1001).diamond = savedDiamond;
        BoxesTest::TearDown();
    }
    // Leaves the box in the member that card() reads, so it comes before any card() call. It
    // returns a value, which rules out ASSERT macros here; callers must assert on the result
    // themselves.
    UnLockFloorBoxView* open(BuildingExpandConfigure* record) {
        box = scene->topBoxes->createBox<UnLockFloorBoxView>();
        EXPECT_NE(box, nullptr) << ::testing::PrintToString(logLines);
        if (box != nullptr) {
            box->showBox(record);
            advance(1.0f);
        }
        return box;
    }
    // Asks the box for its list on each call, because a gained material replaces the list and a
    // card fetched earlier would belong to the old one.
    engine::Node* card(unsigned id) const {
        return at(box->getList(), "item" + std::to_string(id));
    }

    BuildingExpandConfigure expansion;
    int savedDiamond = 0;
    UnLockFloorBoxView* box = nullptr;
};

TEST_F(UnLockFloorBoxTest, CardsShowCountsShortagesAndPrices) {
    ASSERT_NE(open(&expansion), nullptr);
    EXPECT_EQ(textOf(at(box->getPanel(), "BitmapFontLabel")), "2");
    // An empty price means that the label is not compared. For 1001 the shortage is 5 - 2 = 3, and
    // at 4 diamonds each that gives "12".
    struct Case {
        unsigned id;
        const char* held;
        const char* need;
        bool shortage;
        const char* price;
        float slot;  // the card's x in sevenths of the list's width
    };
    const float width = box->getList()->getContentSize().width;
    for (const Case c :
         {Case{1001, "2", "5", true, "12", 1.5f}, Case{1003, "3", "2", false, "", 3.5f},
          Case{1004, "0", "1", true, "", 5.5f}}) {
        SCOPED_TRACE(c.id);
        engine::Node* item = card(c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(shown(item, box));
        // Neighbouring cards are two sevenths apart with the middle one in the centre: a list 700
        // wide has them at 150, 350 and 550.
        EXPECT_FLOAT_EQ(item->getPositionX(), width / 7 * c.slot);
        EXPECT_FLOAT_EQ(item->getScaleY(), 0.7f);
        EXPECT_EQ(textOf(at(item, "lbCount")), c.held);
        EXPECT_EQ(textOf(at(item, "lbCount_1")), c.need);
        // These parts appear and disappear together, so a material held in full must show none of
        // them.
        for (const char* part : {"btnAdd", "lbCount_2", "Image", "markShort", "lbShort"}) {
            EXPECT_EQ(at(item, part)->isVisible(), c.shortage) << part;
        }
        const engine::Color3B tint = at(item, "lbCount")->getColor();
        // A shortage colours the held count without green or blue; otherwise at least one of the
        // two must be present.
        EXPECT_EQ(tint.g == 0 && tint.b == 0, c.shortage);
        if (*c.price != '\0') {
            EXPECT_EQ(textOf(at(item, "lbCount_2")), c.price);
        }
    }
    EXPECT_FALSE(shown(at(box->getList(), "item"), box)) << "the template card stays hidden";
    picture("unlock_floor");
}

TEST_F(UnLockFloorBoxTest, OnlyAGainedMaterialRebuildsTheCards) {
    ASSERT_NE(open(&expansion), nullptr);
    struct Case {
        long long change;
        bool rebuilt;
    };
    // The cases build on each other: the held count goes from 2 to 1 with the list kept, then from
    // 1 to 4 with a new list.
    for (const Case c : {Case{-1, false}, Case{3, true}}) {
        SCOPED_TRACE(c.change);
        // Kept only to compare addresses; it is not dereferenced after the update, which may have
        // replaced the list.
        engine::Node* before = box->getList();
        account().updateStuffCount(1001, static_cast<int>(c.change));
        EXPECT_EQ(box->getList() != before, c.rebuilt);
    }
    // Held is now 2 - 1 + 3 = 4. One of 5 is still short, so the price is 1 x 4 and both labels
    // read "4".
    EXPECT_EQ(textOf(at(card(1001), "lbCount")), "4");
    EXPECT_EQ(textOf(at(card(1001), "lbCount_2")), "4");
    EXPECT_EQ(at(box->getPanel(), "lstShown"), box->getList()) << "one list is shown";
}

TEST_F(UnLockFloorBoxTest, ExpandWithEveryMaterialAddsTheFloors) {
    BuildingExpandConfigure* next = Models::building->getNextExpand();
    ASSERT_NE(next, nullptr);
    // The full need is added on top of whatever is held, so no material can be short when the box
    // opens.
    for (const auto& [id, need] : next->expandStuff) {
        account().updateStuffCount(id, need);
    }
    const std::size_t floors = Models::building->getFloors().size();
    ASSERT_NE(open(next), nullptr);
    // The tap goes through the event dispatcher at the button's centre in world coordinates, so
    // the button must really be reachable there. The rectangle is taken after open() has let a
    // second pass.
    const engine::Rect r = boxes_test::worldRect(at(box->getPanel(), "btnExtend"));
    auto* touches = engine::Stage::getInstance()->getEventDispatcher();
    touches->dispatchTouch(engine::TouchPhase::Began, 0, {r.getMidX(), r.getMidY()});
    touches->dispatchTouch(engine::TouchPhase::Ended, 0, {r.getMidX(), r.getMidY()});
    advance(0.1f);
    EXPECT_EQ(Models::building->getFloors().size(),
              floors + static_cast<std::size_t>(next->expandCount));
}

}  // namespace
