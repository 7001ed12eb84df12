/*
 * Checks the list of workers from loading to the click that leaves it. The fixture loads three
 * residents and gives two of them places in the factory on floor 2. The test opens the box,
 * compares each card with that resident's job and taste, then clicks the first card and expects
 * the resident's own box instead of the list.
 */
#include <string>

#include "BoxesFixture.h"
#include "engine/ui/Layout.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/ResidentInfo.h"
#include "views/boxes/ResidentBoxView.h"
#include "views/boxes/WorkerBoxView.h"

// Every resident's card: Ada bakes the bread rolls she likes, Edda bakes cookies but likes
// cheese, Ben has no job.

namespace {

using boxes_test::at;
using boxes_test::click;
using boxes_test::picture;
using boxes_test::shown;
using boxes_test::textOf;

class WorkerBoxTest : public boxes_test::BoxesTest {
  protected:
    void SetUp() override {
        BoxesTest::SetUp();
        useDesignFrame();
        // All three live in hall 1, in beds 0 to 2. Resident 10002 gets no job below and so is
        // Ben.
        load("[]", "{}", "", R"({"10001": {"id": 10001, "hall": 1, "bed": 0},
                                 "10005": {"id": 10005, "hall": 1, "bed": 1},
                                 "10002": {"id": 10002, "hall": 1, "bed": 2}})");
        // The cast is unchecked: floor 2 of the loaded building has to be a factory. The second
        // argument of setResident is the place in it, so the two workers need different numbers.
        auto* bakery = static_cast<FactoryInfo*>(Models::building->getFloor(2));
        bakery->setResident(Models::building->getResident(10001), 0);
        bakery->setResident(Models::building->getResident(10005), 1);
    }
};

TEST_F(WorkerBoxTest, CardsShowEachResidentsWorkAndOpenHerBox) {
    auto* box = scene->normalBoxes->createBox<WorkerBoxView>();
    ASSERT_NE(box, nullptr) << ::testing::PrintToString(logLines);
    box->showBox();
    advance(1.0f);
    EXPECT_EQ(textOf(at(box->getPanel(), "bg/title")), "Workers");
    // Asserted rather than expected, because the end of the test indexes the first item.
    ASSERT_EQ(box->getList()->getItems().size(), 3u);
    EXPECT_FALSE(shown(at(box->getPanel(), "btnPerson"), box)) << "the template stays hidden";

    struct Case {
        const char* name;
        bool working;
        bool likesIt;
    };
    // A resident without work cannot like the current goods, so Ben expects the idle text and the
    // grey icon.
    for (const Case c :
         {Case{"Ada", true, true}, Case{"Edda", true, false}, Case{"Ben", false, false}}) {
        SCOPED_TRACE(c.name);
        engine::Node* card = nullptr;
        // Searches by name, so the test does not depend on the order in which the box lists the
        // residents.
        for (engine::ui::Widget* item : box->getList()->getItems()) {
            if (textOf(at(item, "lbName")) == c.name) {
                card = item;
            }
        }
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(textOf(at(card, "bg_/text")), "Level");
        EXPECT_EQ(textOf(at(card, "bg_/text_0")), "Favourite goods");
        EXPECT_EQ(at(card, "icoCurrent")->isVisible(), c.working);
        EXPECT_EQ(at(card, "text_2_0")->isVisible(), !c.working);
        EXPECT_EQ(at(card, "icoFavourat")->isVisible(), c.likesIt);
        engine::Node* grey = at(card, "icoFavouratGrey");
        // The grey icon is tested by presence: a card whose goods are liked must not have that
        // child, not even hidden.
        EXPECT_EQ(grey != nullptr, !c.likesIt);
        if (grey != nullptr) {
            EXPECT_EQ(grey->getLocalZOrder(), 3);
        }
        engine::Node* figure = at(card, "figure");
        ASSERT_NE(figure, nullptr);
        // The figure is turned through its skew, so its scale stays a positive 0.8.
        EXPECT_FLOAT_EQ(figure->getRotationSkewY(), 180.0f);
        EXPECT_FLOAT_EQ(figure->getScaleX(), 0.8f);
        EXPECT_FLOAT_EQ(figure->getAnchorPoint().y, 0.35f);
    }
    picture("workers");

    // Copied before the click, since the list and its cards go away with the worker box.
    const std::string first = textOf(at(box->getList()->getItems()[0], "lbName"));
    click(box->getList()->getItems()[0]);
    advance(1.0f);
    // Exactly one box means that the list was replaced, not covered. The cast below then yields
    // null if the remaining box is of another type.
    ASSERT_EQ(scene->normalBoxes->size(), 1u);
    auto* resident = dynamic_cast<ResidentBoxView*>(scene->normalBoxes->getBoxes()[0].first);
    ASSERT_NE(resident, nullptr) << "the resident's box takes the worker box's place";
    EXPECT_EQ(textOf(at(resident->getPanel(), "lbName")), first);
}

}  // namespace
