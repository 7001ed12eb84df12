/*
 * Checks what makes the stage ask for another frame. Each check first draws, which clears the
 * request, then makes one change and reads needsRedraw() back. One test walks a table of changes
 * over a visible node, a hidden one with a child, a label and a node outside the tree; the other
 * sends a touch through the view's callback. The table's rows share their nodes, so a row starts
 * from the state the earlier rows left.
 */
#include "StageFixture.h"
#include "engine/actions/Action.h"
#include "engine/text/Label.h"

using namespace engine;

namespace {

class RedrawTest : public enginetest::StageTest {
  protected:
    bool needsRedraw() const { return Stage::getInstance()->needsRedraw(); }
};

}  // namespace

// After a drawing, the stage needs another only when something a player can see changed: what
// is hidden, off the stage or merely waiting does not wake the frame loop.
TEST_F(RedrawTest, OnlyShownChangesWakeTheStage) {
    Node* shown = Node::create();
    scene->addChild(shown);
    Node* hidden = Node::create();
    hidden->setVisible(false);
    scene->addChild(hidden);
    Node* inHidden = Node::create();
    hidden->addChild(inHidden);
    Node* offStage = Node::create();
    // This node never joins the tree, so the test holds its own reference while the director steps
    // and gives it back at the end.
    offStage->retain();
    Label* label = Label::createWithSystemFont("12:00", "Arial", 20);
    scene->addChild(label);
    Director* director = Director::getInstance();
    // The changes run later, in table order, and some lean on earlier ones: "child removed" has a
    // child to remove because "child added" put one there.
    const struct {
        const char* what;
        std::function<void()> change;
        bool redraw;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a frame passes", [&] { director->step(1); }, false},
        {"shown node moved", [&] { shown->setPosition(5, 5); }, true},
        {"shown node faded", [&] { shown->setOpacity(100); }, true},
        {"hidden node moved", [&] { hidden->setPosition(5, 5); }, false},
        {"child of a hidden node scaled", [&] { inHidden->setScale(2); }, false},
        {"node off the stage recoloured",
         [&] {
             offStage->setColor({1, 2, 3});
         },
         false},
        {"child added to a hidden node", [&] { hidden->addChild(Node::create()); }, false},
        {"hidden node shown", [&] { hidden->setVisible(true); }, true},
        {"shown node hidden", [&] { hidden->setVisible(false); }, true},
        {"child added", [&] { shown->addChild(Node::create()); }, true},
        {"child reordered", [&] { shown->setLocalZOrder(4); }, true},
        {"child removed", [&] { shown->removeAllChildren(); }, true},
        {"label text changed", [&] { label->setString("12:01"); }, true},
        {"a delay runs",
         [&] {
             shown->runAction(DelayTime::create(1));
             director->step(3);
         },
         false},
        {"a move runs",
         [&] {
             shown->runAction(MoveBy::create(1, {10, 0}));
             director->step(3);
         },
         true},
        {"a scene waits to take over", [&] { Stage::getInstance()->replaceScene(Scene::create()); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stage::getInstance()->drawFrame();
        // A request left standing here would let the rows that expect true pass without their
        // change doing anything, so the test stops.
        ASSERT_FALSE(needsRedraw());
        c.change();
        EXPECT_EQ(needsRedraw(), c.redraw);
    }
    offStage->release();
}

// A touch from the window wakes the stage whatever it reaches.
TEST_F(RedrawTest, TouchesWakeTheStage) {
    Stage::getInstance()->drawFrame();
    ASSERT_FALSE(needsRedraw());
    View* view = Stage::getInstance()->getView();
    ASSERT_TRUE(view->onTouch);
    view->onTouch(TouchPhase::Began, 0, {10, 10});
    EXPECT_TRUE(needsRedraw());
}
