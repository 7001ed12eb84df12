/*
 * Checks the floor selection box on the default tower, where floor 3 is still rough and the Bakery
 * is the one factory. open() shows the box for floor 3, and card() then reads a live table cell by
 * the index of its entry in getFactoryChoices(). Two tests compare the cards with the
 * configuration records; the other two pick an open and a locked choice and look at floor 3 to see
 * whether building began.
 */
#include <cstdlib>
#include <string>

#include "BoxesFixture.h"
#include "core/Utils.h"
#include "engine/input/EventDispatcher.h"
#include "models/BuildingInfo.h"
#include "models/RoughInfo.h"
#include "views/boxes/FloorSelectBoxView.h"

namespace {

using boxes_test::at;
using boxes_test::shown;
using boxes_test::textOf;

using boxes_test::picture;

class FloorSelectBoxTest : public boxes_test::BoxesTest {
  protected:
    // The default tower: the hall, the activated Bakery on floor 2, a rough floor 3.
    FloorSelectBoxView* open() {
        // The cast gives null once floor 3 is no longer rough, which later checks use to see
        // whether it changed.
        auto* rough = dynamic_cast<RoughInfo*>(Models::building->getFloor(3));
        EXPECT_NE(rough, nullptr);
        box = scene->normalBoxes->createBox<FloorSelectBoxView>();
        EXPECT_NE(box, nullptr) << ::testing::PrintToString(logLines);
        if (box != nullptr) {
            box->showBox(rough);
            advance(1.0f);
        }
        return box;
    }
    engine::Node* card(std::size_t index) const {
        engine::ui::TableViewCell* cell = box->getTable()->cellAtIndex(index);
        return cell != nullptr ? cell->getChildByName("card") : nullptr;
    }

    FloorSelectBoxView* box = nullptr;
};

TEST_F(FloorSelectBoxTest, CardsShowEachChoice) {
    load("[]");
    useDesignFrame();
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(textOf(at(box->getPanel(), "bg/title")),
              Configures::getInfo(InfoKeys::FloorSelectTitle));
    EXPECT_FALSE(at(box->getPanel(), "shopItem")->isVisible()) << "the template stays hidden";
    const auto& choices = Models::building->getFactoryChoices();
    // Cards 0 and 1 are read below, so both need an entry here and a live cell in the table.
    ASSERT_GE(choices.size(), 2u);
    EXPECT_EQ(box->numberOfCellsInTableView(box->getTable()), choices.size());
    ASSERT_GE(box->getTable()->getLiveCellCount(), 2u);

    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const FactoryChoice& choice = choices[i];
        FloorConfigure* record = choice.configure;
        engine::Node* c = card(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(box->getTable()->cellAtIndex(i)->getUserData(), record);
        EXPECT_EQ(textOf(at(c, "lbName")), record->name);
        EXPECT_EQ(textOf(at(c, "lbRes")), std::to_string(record->cost[0]));
        EXPECT_EQ(textOf(at(c, "lbTime")),
                  Utils::timeSplit(record->buildTime, Configures::getInfo(InfoKeys::TimeUnits)));
        ASSERT_NE(at(c, "pic/img"), nullptr);
        EXPECT_EQ(at(c, "pic/img")->getContentSize().width, 310);
        for (int slot = 1; slot <= 4; ++slot) {
            // With three goods in the record, slots 1 to 3 show and slot 4 is hidden.
            EXPECT_EQ(at(c, "product" + std::to_string(slot))->isVisible(),
                      static_cast<std::size_t>(slot) <= record->order.size())
                << slot;
        }
        // A requirement of 0 means the choice is open.
        EXPECT_EQ(at(c, "lock")->isVisible(), choice.requirement != 0);
        if (choice.requirement != 0) {
            // Nobody uses the kind yet: the lock names what its first copy needs.
            const std::string needed = std::to_string(record->buildUnlock[0]);
            EXPECT_NE(textOf(at(c, "lock/Text_1")).find(needed), std::string::npos)
                << textOf(at(c, "lock/Text_1"));
        }
    }
    EXPECT_EQ(choices[0].requirement, 0u) << "the next kind is open with one factory";
    EXPECT_NE(choices[1].requirement, 0u);
    picture("floor_select");
}

TEST_F(FloorSelectBoxTest, ProductSlotsFollowTheRecord) {
    load("[]");
    ASSERT_NE(open(), nullptr);
    FloorConfigure* record = Models::building->getFactoryChoices()[0].configure;
    // The record belongs to the shared configuration, so the full list is kept here and put back
    // at the end.
    const std::vector<GoodsConfigure*> saved = record->order;
    record->order.resize(2);
    // The cards were drawn with the full list, so the table has to build them again.
    box->getTable()->reloadData();
    engine::Node* c = card(0);
    ASSERT_NE(c, nullptr);
    const bool expected[] = {true, true, false, false};
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_EQ(shown(at(c, "product" + std::to_string(slot)), c), expected[slot - 1]) << slot;
    }
    record->order = saved;
}

TEST_F(FloorSelectBoxTest, TapStartsDecorationAtTheNextTurn) {
    load("[]");
    useDesignFrame();
    ASSERT_NE(open(), nullptr);
    // Taken before the tap, so the comparison does not depend on the list of choices after floor 3
    // has changed.
    FloorConfigure* record = Models::building->getFactoryChoices()[0].configure;
    const engine::Rect r = boxes_test::worldRect(card(0));
    const engine::Vec2 point{r.getMidX(), r.getMidY()};
    auto* touches = engine::Stage::getInstance()->getEventDispatcher();
    touches->dispatchTouch(engine::TouchPhase::Began, 0, point);
    touches->dispatchTouch(engine::TouchPhase::Ended, 0, point);
    EXPECT_NE(dynamic_cast<RoughInfo*>(Models::building->getFloor(3)), nullptr)
        << "nothing happens inside the touch";
    // The start waits for the next turn, so a little game time has to pass before the checks.
    advance(0.1f);
    BaseFloorInfo* floor = Models::building->getFloor(3);
    EXPECT_EQ(floor->getConfigure(), record);
    EXPECT_TRUE(floor->isBuilding());
    EXPECT_EQ(boxCount(), 0u) << "the box closes when decoration starts";
}

TEST_F(FloorSelectBoxTest, LockedChoiceChangesNothing) {
    load("[]");
    ASSERT_NE(open(), nullptr);
    // Index 1 is locked in this tower, because it has one factory.
    engine::ui::TableViewCell* cell = box->getTable()->cellAtIndex(1);
    ASSERT_NE(cell, nullptr);
    // Calls the table's callback directly, which leaves out hit testing and the touch dispatcher.
    box->tableCellTouched(box->getTable(), cell);
    // The same wait as after a successful tap, so a delayed start would show up here.
    advance(0.1f);
    EXPECT_NE(dynamic_cast<RoughInfo*>(Models::building->getFloor(3)), nullptr);
    EXPECT_EQ(boxCount(), 1u);
}

}  // namespace
