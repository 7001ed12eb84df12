/*
 * Checks the two announcements that appear when something is unlocked: one for a factory, one for
 * goods. Each test shows a box with a counting callback, compares the visible panel with the
 * configure tables, then closes the box by a click. The callback has to run once, while the box
 * still has its parent, and no box may be left afterwards. Both layouts contain a floor panel and
 * an item panel, and each test expects the floor panel to match its kind of announcement.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "BoxesFixture.h"
#include "controllers/BaseController.h"
#include "engine/input/EventDispatcher.h"
#include "models/BuildingInfo.h"
#include "views/boxes/UnLockBoxView.h"
#include "views/boxes/UnLockBuildingBoxView.h"

namespace {

using boxes_test::at;
using boxes_test::shown;
using boxes_test::textOf;

using boxes_test::picture;

using boxes_test::click;

class UnlockBoxesTest : public boxes_test::BoxesTest {
  protected:
    void SetUp() override {
        BoxesTest::SetUp();
        load("[]");
        useDesignFrame();
    }
    // Counts the callback's calls and checks that the box is still open when it runs.
    std::function<void(void*)> counting(engine::Node*& box) {
        // Captures the caller's pointer by reference, so that variable has to live until the box
        // is closed.
        return [this, &box](void* payload) {
            EXPECT_EQ(payload, nullptr);
            EXPECT_NE(box->getParent(), nullptr) << "the callback runs before the box goes";
            ++calls;
        };
    }
    int calls = 0;
};

TEST_F(UnlockBoxesTest, FactoryAnnouncementShowsTheKindAndClosesThroughItsCallback) {
    FloorConfigure* dairy = &Configures::floors->at(11002);
    auto* box = scene->topBoxes->createBox<UnLockBuildingBoxView>();
    ASSERT_NE(box, nullptr);
    // counting() takes an engine::Node*&, which cannot bind to a pointer of the derived box type,
    // hence this second variable.
    engine::Node* held = box;
    box->showBox(dairy, counting(held));
    advance(1.0f);
    engine::Node* panel = box->getPanel();
    EXPECT_TRUE(shown(at(panel, "floorPanel"), panel));
    EXPECT_FALSE(shown(at(panel, "itemPanel"), panel));
    EXPECT_EQ(textOf(at(panel, "floorPanel/lbFloorName")), dairy->name);
    const engine::Size picture310 = at(panel, "floorPanel/img")->getContentSize();
    EXPECT_EQ(picture310.width, 310);
    EXPECT_EQ(picture310.height, 130);
    // The expected text is built from the same table entry as the box's, so rewording the entry
    // does not break the test.
    EXPECT_EQ(textOf(at(panel, "lbText")),
              formatInfo(255, Configures::getInfo(InfoKeys::UnlockedFactory).c_str(), 1));
    picture("unlock_factory");

    click(at(panel, "btnOK"));
    // Nothing advances the scene after the click, which keeps `box` valid for this second close.
    // Without a guard in the box the count would reach 2.
    box->closePopup(nullptr);  // the same frame: the box is not freed yet
    EXPECT_EQ(calls, 1) << "a second tap of a closed box runs nothing";
    EXPECT_EQ(boxCount(), 0u);
}

TEST_F(UnlockBoxesTest, GoodsAnnouncementSpreadsTheCardsAlongTheRow) {
    BuildingConfigure* level = Models::building->getConfigure();
    ASSERT_NE(level, nullptr);
    // A copy of the level's own list; the level record is shared, so the test puts it back at the
    // end.
    const std::vector<GoodsConfigure*> saved = level->unlockMaterial;
    level->unlockMaterial = {&Configures::goods->at(102), &Configures::goods->at(103),
                             &Configures::goods->at(104)};
    auto* box = scene->topBoxes->createBox<UnLockBoxView>();
    ASSERT_NE(box, nullptr);
    engine::Node* held = box;
    box->showBox(counting(held));
    advance(1.0f);
    engine::Node* panel = box->getPanel();
    EXPECT_FALSE(shown(at(panel, "floorPanel"), panel));
    EXPECT_FALSE(at(panel, "itemPanel/lst/item")->isVisible()) << "the template stays hidden";
    const float width = at(panel, "itemPanel/lst")->getContentSize().width;
    // Three cards leave four equal gaps: a row 400 wide puts them at 100, 200 and 300. Card names
    // count from 1, the goods from 0.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        engine::Node* card = at(panel, "itemPanel/lst/card" + std::to_string(k + 1));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(shown(card, panel));
        EXPECT_FLOAT_EQ(card->getPositionX(), width / 4 * static_cast<float>(k + 1));
        EXPECT_EQ(textOf(at(card, "lbName")), level->unlockMaterial[k]->name);
    }
    EXPECT_EQ(textOf(at(panel, "lbText")),
              formatInfo(255, Configures::getInfo(InfoKeys::UnlockedGoods).c_str(), 1));
    picture("unlock_goods");

    click(at(panel, "itemPanel"));
    EXPECT_EQ(calls, 1) << "a tap on the row closes the box too";
    EXPECT_EQ(boxCount(), 0u);
    level->unlockMaterial = saved;
}

}  // namespace
