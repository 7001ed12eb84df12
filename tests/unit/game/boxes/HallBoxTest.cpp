/*
 * Drives the hall's boxes against a loaded game state, partly through touch events and partly
 * through direct model calls. The fixture loads an edited start state; walk() then goes through a
 * list of steps, looks each widget up on the newest box, taps it, lets a second of game time pass
 * and runs the step's own checks. Widgets are given as functions because the box that holds them
 * may not exist until an earlier tap has opened it. The other tests open one box and compare its
 * cards, scroll position or buttons with the models and configuration behind it.
 */
#include <functional>
#include <string>
#include <vector>

#include "BoxesFixture.h"
#include "engine/animation/Armature.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/Layout.h"
#include "models/BedInfo.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/ResidentInfo.h"
#include "views/boxes/HallBoxView.h"
#include "views/boxes/RecruitShowListBoxView.h"
#include "views/boxes/ResidentShowListBoxView.h"
#include "views/boxes/SelectWorkBoxView.h"

// The hall's boxes on a 480 x 800 frame with the new player's state: the tutorial's rectangles
// lie on the widgets docs/tutorial.md puts under them, and a tap there hires a resident and
// seats her; the hall list's own drawing rules.

namespace {

using boxes_test::covers;
using boxes_test::worldRect;

// One tap in walk(). The number labels failures and also picks the corner that is tapped, so
// renumbering a step moves its touch point.
struct Step {
    int step;
    engine::Rect rect;
    // The widget under the rectangle, found on the newest box.
    std::function<engine::Node*(engine::Node* box)> widget;
    std::function<void()> afterTap;
};

class HallBoxTest : public boxes_test::BoxesTest {
  protected:
    // The state is edited as text before loadState() reads it: the entry for number 2 becomes an
    // activated one with key 11001 and no workers. bakery() and the seat check of step 28 rest on
    // that entry.
    void SetUp() override {
        BoxesTest::SetUp();
        useDesignFrame();
        std::string state =
            testsupport::readFile(boxes_test::repoDir() + "content/configures/config_default.json");
        replace(state, R"({"number": 2, "left_time": 0, "activated": false, "key": 13001})",
                R"({"number": 2, "left_time": 0, "activated": true, "key": 11001, "level": 1,
                    "waitingGoods": [null, null, null], "stockingGoods": null, "worker": []})");
        loadState(state);
    }

    HallInfo* hall() const { return Models::building->getHall(); }
    // The cast is unchecked, so floor 2 has to be a factory; SetUp() puts one there.
    FactoryInfo* bakery() const { return static_cast<FactoryInfo*>(Models::building->getFloor(2)); }
    engine::Node* topBox() const {
        return scene->normalBoxes->getBoxes().empty() ? nullptr
                                                      : scene->normalBoxes->getBoxes().back().first;
    }

    // ASSERT_* needs a void function, so a failed creation is recorded with EXPECT_NE and null is
    // returned for the caller to assert on. The second of game time lets the box finish opening
    // before its widgets are measured.
    HallBoxView* openHall() {
        auto* box = scene->normalBoxes->createBox<HallBoxView>();
        EXPECT_NE(box, nullptr) << ::testing::PrintToString(logLines);
        if (box != nullptr) {
            box->showBox(hall());
            advance(1.0f);
        }
        return box;
    }

    // Each step starts from the boxes the one before left open, so the order of the list is part
    // of the test. A failed ASSERT_* leaves this function but not the test that called it.
    void walk(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            SCOPED_TRACE("step " + std::to_string(s.step));
            engine::Node* widget = s.widget(topBox());
            ASSERT_NE(widget, nullptr);
            ASSERT_TRUE(boxes_test::shown(widget, nullptr));
            const engine::Rect r = worldRect(widget);
            EXPECT_TRUE(covers(r, s.rect)) << "widget " << boxes_test::describe(r);
            // Alternate corners, half a point inside, so the whole rectangle is checked.
            const bool right = s.step % 2 == 1;
            const bool top = s.step % 4 >= 2;
            // Step 21 has 21 % 2 = 1 and 21 % 4 = 1, so it taps right and low: x = 65 + 360 - 0.5
            // = 424.5, y = 573 + 0.5 = 573.5. Step 22 taps left and high, at 75.5 and 514.5.
            const engine::Vec2 point{right ? s.rect.getMaxX() - 0.5f : s.rect.getMinX() + 0.5f,
                                     top ? s.rect.getMaxY() - 0.5f : s.rect.getMinY() + 0.5f};
            auto* touches = engine::Stage::getInstance()->getEventDispatcher();
            touches->dispatchTouch(engine::TouchPhase::Began, 0, point);
            touches->dispatchTouch(engine::TouchPhase::Ended, 0, point);
            // The next box, if any, finishes opening.
            advance(1.0f);
            s.afterTap();
        }
    }
};

// The first card of the list shown on a box.
engine::Node* firstCard(engine::Node* box, const char* list) {
    engine::Node* panel = box != nullptr ? box->getChildren().front() : nullptr;
    auto* view = dynamic_cast<engine::ui::ListView*>(boxes_test::at(panel, list));
    // The hall box hands out its list itself, which replaces whatever the lookup by name found. An
    // absent or empty list gives null, which walk() reports.
    if (auto* hallBox = dynamic_cast<HallBoxView*>(box)) {
        view = hallBox->getList();
    }
    return view != nullptr && !view->getItems().empty() ? view->getItem(0) : nullptr;
}

// btnClose hangs on the box itself, while other paths start at its first child. The returned
// function keeps the bare pointer, so the path has to outlive it, as string literals do.
std::function<engine::Node*(engine::Node*)> named(const char* path) {
    return [path](engine::Node* box) {
        if (std::string(path) == "btnClose") {
            return box->getChildByName("btnClose");
        }
        return boxes_test::at(box->getChildren().front(), path);
    };
}

std::function<engine::Node*(engine::Node*)> first(const char* list) {
    return [list](engine::Node* box) { return firstCard(box, list); };
}

TEST_F(HallBoxTest, TutorialHiresAResidentAndSeatsHer) {
    ASSERT_NE(openHall(), nullptr);
    const int letters = account().getLetter();
    walk({{21,
           {65, 573, 360, 55},
           first("lst"),
           [this] { EXPECT_NE(openBox<RecruitShowListBoxView>(), nullptr); }},
          {22,
           {75, 455, 320, 60},
           named("recruitPanel/btnRecruitNormal"),
           [this, letters] {
               EXPECT_EQ(hall()->getBed(0)->getState(), BedStateEmploying);
               EXPECT_LT(account().getLetter(), letters) << "the hiring is paid in letters";
               EXPECT_EQ(openBox<RecruitShowListBoxView>(), nullptr) << "the choice closes";
               // walk() has already advanced one second, so the bed has had 4.5 seconds when it is
               // expected to be finished.
               advance(3.5f);
               EXPECT_EQ(hall()->getBed(0)->getState(), BedStateEmployFinish);
           }},
          {23,
           {65, 568, 360, 55},
           first("lst"),
           [this] { EXPECT_NE(openBox<ResidentShowListBoxView>(), nullptr); }},
          {24,
           {263, 110, 140, 46},
           named("recruitResult/btnInvent"),
           [this] {
               EXPECT_EQ(hall()->getBed(0)->getState(), BedStateResident);
               EXPECT_EQ(openBox<ResidentShowListBoxView>(), nullptr);
               EXPECT_NE(openBox<HallBoxView>(), nullptr) << "the hall stays open for step 25";
           }},
          {25, {214, 13, 52, 52}, named("btnClose"), [this] { EXPECT_EQ(boxCount(), 0u); }}});

    // Steps 26 and 27 open the factory box and its seat; step 28 picks her in the worker list.
    ResidentInfo* hired = hall()->getBed(0)->getResident();
    ASSERT_NE(hired, nullptr);
    auto* select = scene->normalBoxes->createBox<SelectWorkBoxView>();
    ASSERT_NE(select, nullptr);
    // She is the one candidate, so the first card is hers; seat 0 is the one step 28 reads back.
    select->showBox({hired}, bakery(), 0);
    advance(1.0f);
    walk({{28, {55, 568, 370, 65}, first("lst"), [this, hired] {
               EXPECT_EQ(bakery()->getResident(0), hired);
               EXPECT_EQ(openBox<SelectWorkBoxView>(), nullptr);
           }}});
}

TEST_F(HallBoxTest, BedCardsFollowTheBedStates) {
    // Bed 0 hires with a two-second wait: the countdown starts two seconds before its end.
    Configures::system->residentEmployWaitingSec = 2;
    ASSERT_EQ(hall()->startEmploy(0, EmployTypeNormal), 0);
    auto* box = scene->normalBoxes->createBox<HallBoxView>();
    ASSERT_NE(box, nullptr);
    box->showBox(hall());
    const auto& items = box->getList()->getItems();
    ASSERT_EQ(items.size(), hall()->getBedCount());
    // The hall needs at least three beds here: with two, the third case would name bed 1 again and
    // expect another text.
    const struct {
        std::size_t bed;
        InfoKeys text;
        bool countdown;
    } cases[] = {{0, InfoKeys::BedRecruiting, true},
                 {1, InfoKeys::BedEmpty, false},
                 {items.size() - 1, InfoKeys::BedMore, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("bed " + std::to_string(c.bed));
        EXPECT_EQ(boxes_test::textOf(items[c.bed]->getChildByName("text")), info(c.text));
        auto* digits = dynamic_cast<engine::Armature*>(items[c.bed]->getChildByName("countdown"));
        ASSERT_EQ(digits != nullptr, c.countdown);
        if (digits != nullptr) {
            EXPECT_NEAR(digits->getCurrentFrame(), 60, 6);
            EXPECT_FALSE(items[c.bed]->getChildByName("ico")->isVisible());
        }
    }
}

TEST_F(HallBoxTest, RedrawKeepsTheScrollPosition) {
    hall()->addCapacity();
    hall()->addCapacity();
    auto* box = openHall();
    ASSERT_NE(box, nullptr);
    box->getList()->refreshView();
    box->getList()->jumpToBottom();
    const engine::Vec2 scrolled = box->getList()->getInnerContainerPosition();
    // The value excluded is the view's height minus the content's, for example 400 - 600 = -200.
    // Were the position equal to it before the redraw, a list thrown back to its start would pass
    // the last check unnoticed.
    ASSERT_NE(scrolled.y, box->getList()->getContentSize().height -
                              box->getList()->getInnerContainerSize().height)
        << "the list is long enough to scroll";
    hall()->addCapacity();  // the hall posts its change; the box redraws
    advance(0.1f);
    // The new card count proves that the redraw took place; an unchanged position alone would also
    // fit a box that ignored the change.
    EXPECT_EQ(box->getList()->getItems().size(), hall()->getBedCount());
    EXPECT_FLOAT_EQ(box->getList()->getInnerContainerPosition().y, scrolled.y);
}

TEST_F(HallBoxTest, RecruitButtonsShowTheirCostsAndHideTheAdvertWithoutOne) {
    auto* box = scene->normalBoxes->createBox<RecruitShowListBoxView>();
    ASSERT_NE(box, nullptr);
    box->showBox(hall()->getBed(0));
    engine::Node* panel = boxes_test::at(box->getPanel(), "recruitPanel");
    EXPECT_EQ(boxes_test::textOf(panel->getChildByName("count")),
              std::to_string(account().getLetter()));
    const struct {
        const char* button;
        EmployType kind;
        bool shown;
    } cases[] = {{"btnRecruitNormal", EmployTypeNormal, true},
                 {"btnRecruitAdvance", EmployTypeAdvanced, true},
                 {"btnRecruitFree", EmployTypeAdvert, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        engine::Node* button = panel->getChildByName(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(boxes_test::textOf(button->getChildByName("lbCost")),
                      std::to_string(Configures::recruit->at(c.kind).cost));
            // The caption's key is the hire kind plus 10000, so a kind of value 1 reads key 10001;
            // the numbering of EmployType and InfoKeys has to stay in step.
            EXPECT_EQ(boxes_test::textOf(button->getChildByName("text")),
                      Configures::getInfo(static_cast<InfoKeys>(c.kind + 10000)));
        }
    }
}

}  // namespace
