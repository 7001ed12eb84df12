/*
 * Checks the engine's widgets by sending them made-up touches and reading back what their
 * listeners counted, where things ended up and which misuse was reported. The helpers at the top
 * push touches straight into the stage's event dispatcher, so a widget has to hang in the running
 * scene, which the fixture sets up, before a tap can reach it. No frame is drawn here, and time
 * passes only where a test steps the director. The least hit size and the text scale are not put
 * back by the fixture, so a test that changes one restores it before it ends.
 */
#include "../scene/StageFixture.h"
#include "Misuse.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TableView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

using namespace engine;
using namespace engine::ui;

namespace {

EventDispatcher* events() {
    return Stage::getInstance()->getEventDispatcher();
}

// press, moveTo and release pass the same 0, so called in that order they make up one touch.
// Points are in the fixture's 480x800 design space.
void press(Vec2 p) {
    events()->dispatchTouch(TouchPhase::Began, 0, p);
}
void moveTo(Vec2 p) {
    events()->dispatchTouch(TouchPhase::Moved, 0, p);
}
void release(Vec2 p) {
    events()->dispatchTouch(TouchPhase::Ended, 0, p);
}
void tap(Vec2 p) {
    press(p);
    release(p);
}

}  // namespace

class Widgets : public enginetest::StageTest {
  protected:
    // The position is the button's middle: at {240, 400} the default size covers x 190 to 290 and
    // y 380 to 420. The button is not in the scene yet; the caller adds it where the test needs
    // touches to reach it.
    Button* button(Vec2 at, Size size = {100, 40}) {
        Button* b = Button::create();
        b->setContentSize(size);
        b->setPosition(at);
        return b;
    }
};

TEST_F(Widgets, ButtonClicksOnlyWhenReleasedOnIt) {
    Button* b = button({240, 400});
    scene->addChild(b);
    int clicks = 0;
    std::vector<Widget::TouchEventType> seen;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    b->addTouchEventListener([&](Ref*, Widget::TouchEventType t) { seen.push_back(t); });
    tap({240, 400});
    EXPECT_EQ(clicks, 1);
    press({240, 400});
    // x 400 is 110 past the right edge at 290, so the touch that began on the button ends off it.
    // That must report Canceled last and leave the click count alone.
    moveTo({400, 400});  // slid off
    release({400, 400});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen.back(), Widget::TouchEventType::Canceled);
    tap({100, 100});  // outside
    EXPECT_EQ(clicks, 1);
    struct Case {
        bool enabled, visible, touchEnabled;
        int clicks;
    } cases[] = {{false, true, true, 0},
                 {true, false, true, 0},
                 {true, true, false, 0},
                 {true, true, true, 1}};
    // One button serves all the rows, so each row sets all three flags and inherits nothing from
    // the one before. The last row, with everything on, also shows that the button works again
    // after having been switched off.
    for (const Case& c : cases) {
        clicks = 0;
        b->setEnabled(c.enabled);
        b->setVisible(c.visible);
        b->setTouchEnabled(c.touchEnabled);
        tap({240, 400});
        EXPECT_EQ(clicks, c.clicks) << c.enabled << c.visible << c.touchEnabled;
    }
}

// With a least hit size, a button smaller than it on the screen takes touches over that size
// around its middle; a larger one keeps to its face; the size counts in screen points, so a
// scaled button grows by less.
TEST_F(Widgets, SmallButtonsTakeTouchesOverTheLeastHitSize) {
    struct Case {
        Size size;
        float scale;
        Vec2 offset;  // of the tap from the middle
        bool clicks;
    } cases[] = {
        {{20, 20}, 1, {9, 0}, true},    {{20, 20}, 1, {21, 0}, true},
        {{20, 20}, 1, {0, -21}, true},  {{20, 20}, 1, {23, 0}, false},
        {{20, 20}, 1, {0, 23}, false},  {{20, 20}, 2, {21, 0}, true},
        {{20, 20}, 2, {0, 23}, false},  {{100, 20}, 1, {49, 0}, true},
        {{100, 20}, 1, {51, 0}, false}, {{100, 20}, 1, {0, 21}, true},
        {{100, 60}, 1, {0, 29}, true},  {{100, 60}, 1, {0, 31}, false},
    };
    // The least size of 44 reaches 22 to each side of the middle, so taps at 21 count and taps at
    // 23 do not. At scale 2 the 20-point button already shows 40 wide and gains only 2 a side. A
    // 100x20 button keeps its half width of 50 and grows only in height; 100x60 does not grow at
    // all.
    Button::setLeastHitSize(44);
    for (const Case& c : cases) {
        Button* b = button({240, 400}, c.size);
        b->setScale(c.scale);
        scene->addChild(b);
        int clicks = 0;
        b->addClickEventListener([&](Ref*) { ++clicks; });
        tap(Vec2{240, 400} + c.offset);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.size.width << " x " << c.size.height << " at "
                                            << c.scale << ", " << c.offset.x << " " << c.offset.y;
        // The cases share one spot, so a button left behind would lie under the next one and could
        // take part in its tap.
        b->removeFromParent();
    }
    // The setting belongs to the class, not to one button, and would carry over into later tests.
    Button::setLeastHitSize(0);
    Button* plain = button({240, 400}, {20, 20});
    scene->addChild(plain);
    int clicks = 0;
    plain->addClickEventListener([&](Ref*) { ++clicks; });
    // 15 from the middle is outside the face, which ends at 10, but inside the 22 that the earlier
    // setting allowed, so a click here would mean the reset had no effect.
    tap({240 + 15, 400});
    EXPECT_EQ(clicks, 0) << "without a least size a button keeps to its face";
}

TEST_F(Widgets, TopWidgetSwallowsAndHiddenParentsBlock) {
    Button* under = button({240, 400});
    Button* over = button({240, 400});
    scene->addChild(under, 1);
    // The higher z order puts this button on top, so it is offered the touch first and keeps it
    // from the one below.
    scene->addChild(over, 2);
    int u = 0;
    int o = 0;
    under->addClickEventListener([&](Ref*) { ++u; });
    over->addClickEventListener([&](Ref*) { ++o; });
    tap({240, 400});
    EXPECT_EQ(o, 1);
    EXPECT_EQ(u, 0);
    // Without swallowing, the same tap goes on to the button below, and both counters rise.
    over->setSwallowTouches(false);
    tap({240, 400});
    EXPECT_EQ(o, 2);
    EXPECT_EQ(u, 1);
    // A widget inside a hidden node takes nothing.
    Node* hidden = Node::create();
    hidden->setVisible(false);
    // removeFromParent drops the scene's reference, which may be the last one. The extra retain
    // keeps the button alive until the hidden node holds it, and the release then gives that
    // reference back.
    over->retain();
    over->removeFromParent();
    hidden->addChild(over);
    over->release();
    // The button itself is still visible and now sits above the other one; only its parent is
    // hidden. The tap must therefore skip it and still reach the button below.
    scene->addChild(hidden, 3);
    tap({240, 400});
    EXPECT_EQ(o, 2);
    EXPECT_EQ(u, 2);
}

TEST_F(Widgets, CloneCopiesLooksAndChildrenButNotCallbacks) {
    Button* b = button({10, 20});
    b->setName("btn");
    b->setTitleText("OK");
    b->setScale(2);
    Text* t = Text::create("x", "Arial", 20);
    t->setName("lb");
    b->addChild(t);
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    // The cast checks that the clone is a Button in its own right and not just a plain widget.
    auto* copy = dynamic_cast<Button*>(b->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "btn");
    EXPECT_EQ(copy->getPosition(), Vec2(10, 20));
    EXPECT_EQ(copy->getScale(), 2);
    EXPECT_EQ(copy->getTitleText(), "OK");
    ASSERT_NE(copy->getChildByName("lb"), nullptr);
    // The child has to be a copy too: sharing the node would leave one child with two parents.
    EXPECT_NE(copy->getChildByName("lb"), t);
    EXPECT_EQ(dynamic_cast<Text*>(copy->getChildByName("lb"))->getString(), "x");
    // The original never enters the scene, so only the copy can be hit. A count of 0 then means
    // that the listener was not carried over.
    copy->setPosition(240, 400);
    scene->addChild(copy);
    tap({240, 400});
    EXPECT_EQ(clicks, 0);
}

// A title keeps to its button's face at every text size: a short one is set at its size, a
// long one (or the same at the largest text size) smaller, and both stay on the button, also
// after the button is sized again.
TEST_F(Widgets, ButtonTitlesFitTheirButtonAtEveryTextSize) {
    struct Case {
        const char* title;
        float textScale;
        bool smaller;
    } cases[] = {
        {"OK", 1.0f, false},
        {"OK", 1.5f, false},
        {"Unlink all the other devices", 1.0f, true},
        {"Unlink others", 1.5f, true},
    };
    for (const Case& c : cases) {
        FontLibrary::getInstance()->setTextScale(c.textScale);
        Button* b = button({240, 400}, {60, 30});
        b->setTitleFontSize(20);
        b->setTitleText(c.title);
        // The title is set while the button is still 60x30, so this call has to fit the text again
        // to the new face.
        b->setContentSize({150, 44});
        const Label* title = b->getTitleRenderer();
        // The text rectangle is in the label's own space. Adding the label's lower left corner,
        // worked out from its middle, turns it into button coordinates, which must stay within 0
        // to 150 across and 0 to 44 up.
        const Rect ink = title->getTextRect();
        const Vec2 origin = title->getPosition() - Vec2(title->getContentSize().width / 2,
                                                        title->getContentSize().height / 2);
        EXPECT_GE(origin.x + ink.getMinX(), 0) << c.title << " " << c.textScale;
        EXPECT_LE(origin.x + ink.getMaxX(), 150) << c.title << " " << c.textScale;
        EXPECT_GE(origin.y + ink.getMinY(), 0) << c.title << " " << c.textScale;
        EXPECT_LE(origin.y + ink.getMaxY(), 44) << c.title << " " << c.textScale;
        // The half point leaves room for rounding: at text scale 1.5 the full size is 30, and only
        // a title shown below 29.5 counts as made smaller.
        EXPECT_EQ(title->getShownFontSize() < 20 * c.textScale - 0.5f, c.smaller)
            << c.title << " " << c.textScale;
    }
    FontLibrary::getInstance()->setTextScale(1.0f);
}

TEST_F(Widgets, LoadingBarAndCheckBox) {
    LoadingBar* bar = LoadingBar::create();
    // Percentages are held to 0 to 100: -3 becomes 0 and 250 becomes 100.
    for (auto [in, out] : {std::pair{50.0f, 50.0f}, {-3.0f, 0.0f}, {250.0f, 100.0f}}) {
        bar->setPercent(in);
        EXPECT_EQ(bar->getPercent(), out);
    }
    CheckBox* box = CheckBox::create();
    box->setContentSize({40, 40});
    box->setPosition(100, 100);
    scene->addChild(box);
    // This local hides the events() helper inside the test; tap is not affected, as it looks the
    // name up in its own scope.
    std::vector<CheckBox::EventType> events;
    box->addEventListener([&](Ref*, CheckBox::EventType e) { events.push_back(e); });
    tap({100, 100});
    tap({100, 100});
    EXPECT_EQ(events, (std::vector<CheckBox::EventType>{CheckBox::EventType::Selected,
                                                        CheckBox::EventType::Unselected}));
}

TEST_F(Widgets, ScrollViewDragsItsInnerContainerAndCancelsChildPress) {
    ScrollView* scroll = ScrollView::create();
    scroll->setContentSize({480, 400});
    scroll->setInnerContainerSize({480, 1200});
    // With inertia off, the container stays where the drag left it, so exact positions can be
    // checked after the release.
    scroll->setInertiaScrollEnabled(false);
    scroll->setSwallowTouches(false);
    scene->addChild(scroll);
    scroll->jumpToBottom();
    EXPECT_EQ(scroll->getInnerContainerPosition().y, 0);
    // The percentage counts from the top. The container is 1200 high in a 400-point window, so its
    // y runs from -800 at the top to 0 at the bottom, and 50 percent gives -400.
    scroll->jumpToPercentVertical(0);
    EXPECT_EQ(scroll->getInnerContainerPosition().y, -800);
    scroll->jumpToPercentVertical(50);
    EXPECT_EQ(scroll->getInnerContainerPosition().y, -400);

    Button* b = button({240, 600});  // inner space: at y 200 on screen
    // The scroll view hands the child on to its inner container, which is what makes the button
    // move with the content.
    scroll->addChild(b);
    EXPECT_EQ(b->getParent(), scroll->getInnerContainer());
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    // A second, non-swallowing listener on the scroll view hears the same touches.
    int besides = 0;
    auto* l = EventListenerTouchOneByOne::create();
    // Only beginnings are counted, so a whole gesture adds one however many moves it has.
    l->onTouchBegan = [&](Touch*, Node*) {
        ++besides;
        return true;
    };
    events()->addEventListenerWithSceneGraphPriority(l, scroll);

    tap({240, 200});
    EXPECT_EQ(clicks, 1);
    press({240, 200});
    // Ten moves of 10 points pull the content down by 100, from -400 to -500. The touch began on
    // the button, so the scroll view has to take it over and cancel the press.
    for (int i = 1; i <= 10; ++i) {
        Director::getInstance()->step(1);
        moveTo({240, 200.0f - 10.0f * static_cast<float>(i)});
    }
    release({240, 100});
    EXPECT_EQ(clicks, 1);  // a drag, not a click
    EXPECT_NEAR(scroll->getInnerContainerPosition().y, -500, 0.01f);
    // Dragging on empty space scrolls too, and never past the ends.
    press({100, 50});
    // The button now lies around x 240, y 100, clear of this touch. The 950 points of travel would
    // take the container from -500 to 450, but it stops at 0.
    moveTo({100, 1000});
    release({100, 1000});
    EXPECT_EQ(scroll->getInnerContainerPosition().y, 0);
    EXPECT_EQ(besides, 1);  // the button swallowed the touches that began on it
    // Lookups by name search the inner container.
    b->setName("inside");
    EXPECT_EQ(scroll->getChildByName("inside"), b);
    // Called through the base class, the lookup must still reach the scroll view's version; Node's
    // own would look only among the direct children.
    EXPECT_EQ(static_cast<Node*>(scroll)->getChildByName("inside"), b);
}

TEST_F(Widgets, ScrollViewInertiaCarriesOnAfterRelease) {
    ScrollView* scroll = ScrollView::create();
    scroll->setContentSize({480, 400});
    scroll->setInnerContainerSize({480, 4000});
    scene->addChild(scroll);
    scroll->jumpToTop();
    press({100, 100});
    // The director steps between the moves so that the drag is spread over time and has a speed at
    // release for the inertia to carry on.
    for (int i = 1; i <= 5; ++i) {
        Director::getInstance()->step(1);
        moveTo({100, 100.0f + 20.0f * static_cast<float>(i)});
    }
    release({100, 200});
    const float atRelease = scroll->getInnerContainerPosition().y;
    Director::getInstance()->step(30);
    const float later = scroll->getInnerContainerPosition().y;
    EXPECT_GT(later, atRelease + 20);
    // Long enough for the glide to die out; the two positions read after it are compared exactly,
    // so even a slow creep would fail.
    Director::getInstance()->step(300);
    const float rest = scroll->getInnerContainerPosition().y;
    Director::getInstance()->step(10);
    EXPECT_EQ(scroll->getInnerContainerPosition().y, rest);  // it comes to a stop
}

TEST_F(Widgets, ListViewLaysOutFromTheTopAndClips) {
    ListView* list = ListView::create();
    list->setContentSize({200, 300});
    list->setItemsMargin(10);
    for (int i = 0; i < 5; ++i) {
        Widget* item = Widget::create();
        item->setContentSize({200, 100});
        item->setTag(i);
        list->pushBackCustomItem(item);
    }
    // Five items of 100 and four margins of 10; no margin is added before the first or after the
    // last.
    EXPECT_EQ(list->getInnerContainerSize().height, 540);
    EXPECT_EQ(list->getItem(0)->getPositionY(), 540 - 50);  // anchor at the centre
    EXPECT_EQ(list->getItem(1)->getPositionY(), 540 - 160);
    Widget* extra = Widget::create();
    extra->setContentSize({200, 50});
    extra->setTag(9);
    list->insertCustomItem(extra, 1);
    EXPECT_EQ(list->getItem(1)->getTag(), 9);
    // The new item and its margin raise the height from 540 to 600. The old second item moves down
    // to index 2, with its middle at 380.
    EXPECT_EQ(list->getItem(2)->getPositionY(), 600 - 100 - 10 - 50 - 10 - 50);
    list->removeItem(0);
    EXPECT_EQ(list->getItems().size(), 5u);
    EXPECT_EQ(list->getItem(0)->getTag(), 9);
    EXPECT_TRUE(list->isClippingEnabled());
    // A clipped-away item takes no touch.
    list->removeAllItems();
    list->setContentSize({200, 100});
    std::vector<Button*> buttons;
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        Button* b = button({0, 0}, {100, 40});
        b->addClickEventListener([&clicks](Ref*) { ++clicks; });
        list->pushBackCustomItem(b);
        buttons.push_back(b);
    }
    scene->addChild(list);
    // Three buttons of 40 with two margins of 10 make 140 points in a window of 100. At the bottom
    // the first button's middle is at 120, out of sight, and the last one's is at 20.
    list->jumpToBottom();
    const Vec2 hidden = buttons[0]->convertToWorldSpaceAR({});
    // If the button were inside the window, the tap below would prove nothing about clipping, so
    // the test stops here.
    ASSERT_GT(hidden.y, 100);  // above the list's 100-point window
    tap(hidden);
    EXPECT_EQ(clicks, 0);
    tap(buttons[2]->convertToWorldSpaceAR({}));
    EXPECT_EQ(clicks, 1);
}

// An item already placed elsewhere, or the scroll view's own container, is refused and reported.
TEST_F(Widgets, ListViewRefusesItemsItDoesNotOwn) {
    ListView* list = ListView::create();
    list->setName("list");
    Widget* placed = Widget::create();
    placed->setName("placed");
    scene->addChild(placed);
    // Made only after the allowed calls, so that the two lines expected below come from the two
    // refused ones.
    testsupport::MisuseCapture capture;
    list->pushBackCustomItem(placed);
    list->removeChild(list->getInnerContainer());
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_NE(capture.lines[0].find(R"("placed" inserted into engine::ui::ListView "list")"),
              std::string::npos)
        << capture.lines[0];
    EXPECT_NE(capture.lines[1].find(R"(removed from its own scroll view engine::ui::ListView)"),
              std::string::npos)
        << capture.lines[1];
    // A refused call must change nothing: the widget keeps its old parent, and the list keeps its
    // container.
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(placed->getParent(), scene);
    EXPECT_EQ(list->getInnerContainer()->getParent(), list);
}

namespace {

// Feeds the table and listens to it at once. count can be changed by a test, but the table is told
// of it through reloadData.
struct Rows : TableViewDataSource, TableViewDelegate {
    std::size_t count = 50;
    int created = 0;
    std::vector<std::size_t> touched;
    Size cellSizeForTable(TableView*) override { return {480, 100}; }
    // Takes a cell that has left the view if the table has one to spare and makes a new one only
    // otherwise, so created shows how well cells are reused. A reused cell still carries its old
    // tag, hence the tag is set either way.
    TableViewCell* tableCellAtIndex(TableView* table, std::size_t idx) override {
        TableViewCell* cell = table->dequeueCell();
        if (cell == nullptr) {
            cell = TableViewCell::create();
            ++created;
        }
        cell->setTag(static_cast<int>(idx));
        return cell;
    }
    std::size_t numberOfCellsInTableView(TableView*) override { return count; }
    void tableCellTouched(TableView*, TableViewCell* cell) override {
        // The row number comes from the table's own record in the cell, not from the tag set
        // above.
        touched.push_back(cell->getIdx());
    }
};

}  // namespace

TEST_F(Widgets, TableViewReusesCellsFilledFromTheTop) {
    Rows rows;
    TableView* table = TableView::create(&rows, {480, 400});
    table->setDelegate(&rows);
    scene->addChild(table);
    EXPECT_EQ(table->getInnerContainerSize().height, 5000);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    // A cell's position is its lower left corner, unlike the list items above: 5000 less one row
    // of 100.
    EXPECT_EQ(table->cellAtIndex(0)->getPositionY(), 4900);  // row 0 at the top
    EXPECT_EQ(table->cellAtIndex(5), nullptr);
    const int firstCreated = rows.created;
    EXPECT_LE(table->getLiveCellCount(), 5u);
    // Each step moves 5 percent of the 4600 points of travel, 230 points or a little over two
    // rows, so cells keep leaving and entering the view down to the last row.
    for (float p = 0; p <= 100; p += 5) {
        table->jumpToPercentVertical(p);
    }
    EXPECT_NE(table->cellAtIndex(49), nullptr);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_LE(rows.created, firstCreated + 2);  // scrolling reuses what left the view
    table->jumpToTop();
    // Back at the top, row 0 covers y 300 to 400 and row 2 covers 100 to 200.
    tap({240, 350});  // the top row of the 400-high view
    tap({240, 150});  // the third
    EXPECT_EQ(rows.touched, (std::vector<std::size_t>{0, 2}));
    rows.count = 3;
    table->reloadData();
    // Three rows need only 300 points, but the container never gets lower than the view. The rows
    // still fill from the top, which puts row 2 at 400 - 300 = 100.
    EXPECT_EQ(table->getInnerContainerSize().height, 400);
    EXPECT_NE(table->cellAtIndex(2), nullptr);
    EXPECT_EQ(table->cellAtIndex(2)->getPositionY(), 100);
}
