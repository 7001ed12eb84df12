/*
 * Plays tutorial taps from a table of steps and checks what each one leaves behind. A test loads
 * the new player's state, gets the first box open and lets a second of game time pass, then hands
 * its steps to walk(). For each step walk() finds the widget, checks that the step's rectangle
 * lies inside it, taps one corner and runs the step's own checks. The order of steps matters,
 * because the box a step looks up is the one the previous tap left open.
 */
#include <functional>
#include <string>
#include <vector>

#include "BoxesFixture.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "engine/input/EventDispatcher.h"
#include "models/BuildingInfo.h"
#include "models/RoughInfo.h"
#include "views/boxes/FloorSelectBoxView.h"
#include "views/boxes/UnLockBoxView.h"
#include "views/boxes/UnLockBuildingBoxView.h"

// The tutorial's first steps inside boxes (docs/tutorial.md): picking the Bakery in the floor
// selection box, then the two unlock announcements of building level 2. On a 480 x 800 frame each
// step's rectangle lies on the widget the plan names, and a tap at a corner of it does what the
// next step counts on.

namespace {

using boxes_test::covers;
using boxes_test::worldRect;

struct Step {
    int step;
    engine::Rect rect;
    const char* widget;
    // The widget under the rectangle on the box open now.
    std::function<engine::Node*()> find;
    // Runs 0.1 s of game time after the tap; it holds the checks and any waiting the next step
    // needs.
    std::function<void()> afterTap;
};

// Corners run from 0 to 3: min x/min y, max x/min y, max x/max y, min x/max y. The point sits half
// a point inside so that it cannot fall on the edge: for {215, 195, 50, 50} corner 1 is (264.5,
// 195.5).
engine::Vec2 corner(const engine::Rect& r, int which) {
    const float x = which == 1 || which == 2 ? r.getMaxX() - 0.5f : r.getMinX() + 0.5f;
    const float y = which >= 2 ? r.getMaxY() - 0.5f : r.getMinY() + 0.5f;
    return {x, y};
}

class BuildingTutorialTargetsTest : public boxes_test::BoxesTest {
  protected:
    void SetUp() override {
        BoxesTest::SetUp();
        useDesignFrame();
    }

    // The new player's state; with `bakeryBuilt` floor 2 is the activated Bakery.
    void loadNewPlayer(bool bakeryBuilt) {
        std::string state =
            testsupport::readFile(boxes_test::repoDir() + "content/configures/config_default.json");
        if (bakeryBuilt) {
            // The text must match the default state exactly, spaces included. If it does not, the
            // assertion in replace() fails the test but only returns from replace(), so the
            // unchanged state is still loaded.
            replace(state, R"({"number": 2, "left_time": 0, "activated": false, "key": 13001})",
                    R"({"number": 2, "left_time": 0, "activated": true, "key": 11001, "level": 1,
                        "waitingGoods": [null, null, null], "stockingGoods": null, "worker": []})");
        }
        loadState(state);
    }

    void walk(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            SCOPED_TRACE("step " + std::to_string(s.step) + ": " + s.widget);
            // Called only now, since the box of a later step does not exist when the list is
            // built.
            engine::Node* widget = s.find();
            ASSERT_NE(widget, nullptr);
            ASSERT_TRUE(boxes_test::shown(widget, nullptr));
            const engine::Rect r = worldRect(widget);
            EXPECT_TRUE(covers(r, s.rect)) << "widget " << boxes_test::describe(r);
            // The corner varies with the step number: steps 1 and 5 use corner 1, step 6 uses
            // corner 2.
            const engine::Vec2 point = corner(s.rect, s.step % 4);
            auto* touches = engine::Stage::getInstance()->getEventDispatcher();
            touches->dispatchTouch(engine::TouchPhase::Began, 0, point);
            touches->dispatchTouch(engine::TouchPhase::Ended, 0, point);
            advance(0.1f);
            s.afterTap();
        }
    }

    template <class Box>
    engine::Node* onBox(const std::string& path) {
        // Gives null when no such box is open, which walk() reports as a failed step.
        auto* box = openBox<Box>();
        return box != nullptr ? boxes_test::at(box->getPanel(), path) : nullptr;
    }
};

TEST_F(BuildingTutorialTargetsTest, PickingTheBakery) {
    loadNewPlayer(false);
    auto* rough = dynamic_cast<RoughInfo*>(Models::building->getFloor(2));
    ASSERT_NE(rough, nullptr);
    auto* box = scene->normalBoxes->createBox<FloorSelectBoxView>();
    ASSERT_NE(box, nullptr);
    box->showBox(rough);
    advance(1.0f);
    walk({{1,
           {43, 520, 394, 170},
           "the first choice card",
           [box]() -> engine::Node* {
               engine::ui::TableViewCell* cell = box->getTable()->cellAtIndex(0);
               return cell != nullptr ? cell->getChildByName("card") : nullptr;
           },
           [this] {
               BaseFloorInfo* floor = Models::building->getFloor(2);
               EXPECT_EQ(floor->getConfigure(), &Configures::floors->at(11001));
               EXPECT_TRUE(floor->isBuilding());
               EXPECT_EQ(boxCount(), 0u);
           }}});
}

TEST_F(BuildingTutorialTargetsTest, TheTwoAnnouncementsOfLevelTwo) {
    loadNewPlayer(true);
    Controllers::building->floorActivated(Models::building->getFloor(2), 0);
    ASSERT_NE(openBox<UnLockBuildingBoxView>(), nullptr);
    EXPECT_EQ(openBox<UnLockBuildingBoxView>()->getRecord(), &Configures::floors->at(11002));
    advance(1.0f);
    walk({{5,
           {215, 195, 50, 50},
           "factory panel: btnOK",
           [this] { return onBox<UnLockBuildingBoxView>("btnOK"); },
           [this] {
               EXPECT_EQ(openBox<UnLockBuildingBoxView>(), nullptr);
               EXPECT_NE(openBox<UnLockBoxView>(), nullptr) << "the goods follow";
               // Gives the goods box the same second that the factory box had before step 5.
               advance(1.0f);
           }},
          {6,
           {215, 195, 50, 50},
           "goods panel: btnOK",
           [this] { return onBox<UnLockBoxView>("btnOK"); },
           [this] { EXPECT_EQ(boxCount(), 0u); }}});
}

}  // namespace
