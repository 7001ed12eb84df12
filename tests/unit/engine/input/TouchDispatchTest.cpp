/*
 * Checks how the event dispatcher delivers touches and keys to listeners: in which order, who may
 * claim or swallow a touch, and what happens when listeners or the scene graph change in between.
 * Most tests attach recording listeners to nodes or fixed priorities, send a touch through its
 * phases and compare the log with the expected order. A listener gets the later phases of a touch
 * only if it claimed the first. Touches enter either in design coordinates through dispatchTouch
 * or in view pixels through injectTouch.
 */
#include "../scene/StageFixture.h"

using namespace engine;

namespace {

struct Recorder {
    std::vector<std::string> log;
};

// A listener on a node (or at a fixed priority) that records what it hears as "name:phase".
EventListenerTouchOneByOne* listen(Recorder& r, const std::string& name, bool claim, bool swallow) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // The recorder is held by reference and must outlive the listener's last event; the name is
    // copied because the argument may be a temporary. The returned value decides whether the
    // listener takes the touch.
    l->onTouchBegan = [&r, name, claim](Touch*, Node*) {
        r.log.push_back(name + ":began");
        return claim;
    };
    l->onTouchMoved = [&r, name](Touch*, Node*) { r.log.push_back(name + ":moved"); };
    l->onTouchEnded = [&r, name](Touch*, Node*) { r.log.push_back(name + ":ended"); };
    l->onTouchCancelled = [&r, name](Touch*, Node*) { r.log.push_back(name + ":cancelled"); };
    return l;
}

// One finger goes down, moves by a unit and lifts, so a listener that claims it logs three lines
// and one that declines logs one.
void tap(Vec2 p) {
    EventDispatcher* d = Stage::getInstance()->getEventDispatcher();
    d->dispatchTouch(TouchPhase::Began, 0, p);
    d->dispatchTouch(TouchPhase::Moved, 0, p + Vec2{1, 1});
    d->dispatchTouch(TouchPhase::Ended, 0, p + Vec2{1, 1});
}

}  // namespace

class TouchDispatch : public enginetest::StageTest {
  protected:
    EventDispatcher* dispatcher() { return Stage::getInstance()->getEventDispatcher(); }
    // Adds an empty node straight to the scene; a higher z is drawn later and hears touches
    // earlier.
    Node* child(int z) {
        Node* n = Node::create();
        scene->addChild(n, z);
        return n;
    }
};

TEST_F(TouchDispatch, TopmostNodeFirstAndSwallowingStops) {
    Recorder r;
    Node* bottom = child(1);
    Node* top = child(5);
    Node* middle = child(3);
    // Registered in an order that differs from the z order, so that the result can only come from
    // the graph. "top" claims without swallowing and lets the touch go on; "middle" claims and
    // swallows, so "bottom" hears nothing.
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "bottom", true, false), bottom);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "top", true, false), top);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "middle", true, true), middle);
    tap({10, 10});
    EXPECT_EQ(r.log, (std::vector<std::string>{"top:began", "middle:began", "top:moved",
                                               "middle:moved", "top:ended", "middle:ended"}));
}

TEST_F(TouchDispatch, ChildrenAboveParentsAndFixedPrioritiesAround) {
    Recorder r;
    Node* parent = child(0);
    Node* kid = Node::create();
    parent->addChild(kid, -1);  // drawn before its parent: heard after it
    Node* kid2 = Node::create();
    parent->addChild(kid2, 1);
    // No listener claims, so the touch passes through all of them and the log shows the complete
    // order: negative fixed priorities ascending, then the scene graph from front to back, then
    // positive ones.
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "parent", false, false), parent);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "below", false, false), kid);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "above", false, false), kid2);
    dispatcher()->addEventListenerWithFixedPriority(listen(r, "fixed-1", false, false), -1);
    dispatcher()->addEventListenerWithFixedPriority(listen(r, "fixed-5", false, false), -5);
    dispatcher()->addEventListenerWithFixedPriority(listen(r, "fixed2", false, false), 2);
    dispatcher()->dispatchTouch(TouchPhase::Began, 0, {1, 1});
    EXPECT_EQ(r.log, (std::vector<std::string>{"fixed-5:began", "fixed-1:began", "above:began",
                                               "parent:began", "below:began", "fixed2:began"}));
}

TEST_F(TouchDispatch, DecliningBeganEndsTheTouchForThatListener) {
    Recorder r;
    // Set to swallow, but it declines: swallowing takes effect only together with a claim, so the
    // node below still gets the touch.
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "no", false, true), child(2));
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "yes", true, false), child(1));
    tap({0, 0});
    EXPECT_EQ(r.log, (std::vector<std::string>{"no:began", "yes:began", "yes:moved", "yes:ended"}));
}

TEST_F(TouchDispatch, EnablingAndStageMembership) {
    Recorder r;
    Node* n = child(0);
    auto* l = listen(r, "l", true, false);
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    l->setEnabled(false);
    tap({0, 0});
    EXPECT_TRUE(r.log.empty());
    l->setEnabled(true);
    dispatcher()->setEnabled(false);
    tap({0, 0});
    EXPECT_TRUE(r.log.empty());
    dispatcher()->setEnabled(true);
    // Keeps the node alive while it has no parent, as the scene gives up its reference on removal.
    n->retain();
    n->removeFromParentAndCleanup(false);  // off the stage: hears nothing
    tap({0, 0});
    EXPECT_TRUE(r.log.empty());
    // The listener was not registered again; it survived the removal without cleanup and works
    // once the node is back.
    scene->addChild(n);
    tap({0, 0});
    // Began, moved and ended of the last tap only; the three taps before it left nothing.
    EXPECT_EQ(r.log.size(), 3u);
    n->release();
    // A node's listeners go with it.
    const std::size_t before = dispatcher()->getListenerCount();
    n->removeFromParent();
    // The pool may still hold a reference that keeps the removed node alive. Emptying it lets the
    // node go before the listeners are counted.
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(dispatcher()->getListenerCount(), before - 1);
}

TEST_F(TouchDispatch, InjectedViewPointsArriveInDesignSpace) {
    makeStage(240, 400, 480, 800, ResolutionPolicy::ShowAll);  // half scale
    Vec2 seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Node*) {
        seen = t->getLocation();
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    dispatcher()->injectTouch(TouchPhase::Began, 0, {50, 100});  // top-left origin, pixels
    // At half scale 50 pixels are 100 units. The y axis is flipped: 100 pixels from the top are
    // 200 units, and 800 - 200 = 600 from the bottom.
    EXPECT_FLOAT_EQ(seen.x, 100);
    EXPECT_FLOAT_EQ(seen.y, 600);
}

TEST_F(TouchDispatch, ATouchInProgressOutlivesThePoolAndAMadeOneGoesWithIt) {
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Node*) {
        seen.push_back(t->getStartLocation());
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Node*) { seen.push_back(t->getStartLocation()); };
    l->onTouchEnded = [&](Touch* t, Node*) { seen.push_back(t->getStartLocation()); };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    dispatcher()->dispatchTouch(TouchPhase::Began, 3, {7, 9});
    AutoreleasePool::getInstance()->clear();  // frames pass while the finger is down
    // Moves away from the point where the finger went down. The listeners read the start location,
    // which has to stay (7, 9) in all three phases.
    dispatcher()->dispatchTouch(TouchPhase::Moved, 3, {8, 9});
    AutoreleasePool::getInstance()->clear();
    dispatcher()->dispatchTouch(TouchPhase::Ended, 3, {8, 9});
    ASSERT_EQ(seen.size(), 3u);
    for (Vec2 p : seen) {
        EXPECT_FLOAT_EQ(p.x, 7);
        EXPECT_FLOAT_EQ(p.y, 9);
    }
    // A touch made by hand (a synthetic click) belongs to the pool.
    Touch* made = Touch::create(0, {1, 2});
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(made));
}

TEST_F(TouchDispatch, BackKeyReachesKeyboardListeners) {
    int backs = 0;
    auto* k = EventListenerKeyboard::create();
    // Called on release only: the press below leaves the count alone, and the release makes it 1.
    k->onKeyReleased = [&](KeyCode key, Node*) { backs += key == KeyCode::Back ? 1 : 0; };
    dispatcher()->addEventListenerWithFixedPriority(k, 1);
    dispatcher()->dispatchKey(KeyCode::Back, true);
    dispatcher()->dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(backs, 1);
    dispatcher()->removeEventListener(k);
    dispatcher()->dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(backs, 1);
}

// An overlay that claims every touch and, when a tap ends, passes it on to the game beneath
// with the same touch id while it declines touches itself.
TEST_F(TouchDispatch, ReDispatchFromInsideAListener) {
    Recorder r;
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "game", true, true), child(1));
    // Set while the overlay passes a touch on. Without it the overlay, being on top and
    // swallowing, would claim its own injected touch and call itself again at its end.
    bool busy = false;
    auto* overlay = EventListenerTouchOneByOne::create();
    overlay->setSwallowTouches(true);
    overlay->onTouchBegan = [&](Touch*, Node*) { return !busy; };
    overlay->onTouchEnded = [&](Touch* t, Node*) {
        busy = true;
        // Taken in view coordinates, since injectTouch expects those and converts them itself.
        const Vec2 frame = t->getLocationInView();
        // Reuses the id of the touch that is just ending, so the dispatcher has to cope with a new
        // touch of that id inside the delivery of the old one.
        dispatcher()->injectTouch(TouchPhase::Began, t->getId(), frame);
        dispatcher()->injectTouch(TouchPhase::Ended, t->getId(), frame);
        busy = false;
        r.log.push_back("overlay:ended");
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(overlay, child(9));
    tap({5, 5});
    // The injected events are delivered at once, inside the overlay's callback, so the game's
    // lines come before the overlay's own. The game hears no move, because only the start and the
    // end are passed on.
    EXPECT_EQ(r.log, (std::vector<std::string>{"game:began", "game:ended", "overlay:ended"}));
    tap({5, 5});  // and again: nothing was left claimed
    EXPECT_EQ(r.log.size(), 6u);
}

// The delivery order is kept between touches; every change of the graph in between shows in the
// next touch: a reorder, a hidden node (it and its subtree hear nothing), a node shown again, a
// new node on top.
TEST_F(TouchDispatch, KeptOrderFollowsTheGraphBetweenTouches) {
    Recorder r;
    Node* a = child(1);
    Node* b = child(2);
    Node* under = Node::create();
    // A child without a z of its own is drawn after its parent and therefore hears the touch
    // before it.
    a->addChild(under);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "a", false, false), a);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "b", false, false), b);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "under", false, false), under);
    // Filled by one of the changes below, which needs a node that does not exist in the earlier
    // cases.
    Node* late = nullptr;
    // The cases build on each other: every change applies to the graph the previous one left, so
    // their order matters. "a" stays raised after the second case, for instance, and is still
    // above "b" when it is shown again.
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> heard;
    } cases[] = {
        {"as built", [] {}, {"b:began", "under:began", "a:began"}},
        {"a raised", [&] { a->setLocalZOrder(3); }, {"under:began", "a:began", "b:began"}},
        {"a hidden", [&] { a->setVisible(false); }, {"b:began"}},
        {"a shown", [&] { a->setVisible(true); }, {"under:began", "a:began", "b:began"}},
        {"a node on top",
         [&] {
             late = child(9);
             dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "late", false, false),
                                                                  late);
         },
         {"late:began", "under:began", "a:began", "b:began"}},
        {"under removed", [&] { under->removeFromParent(); }, {"late:began", "a:began", "b:began"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        r.log.clear();
        dispatcher()->dispatchTouch(TouchPhase::Began, 0, {1, 1});
        // Ends the touch so that the next case can start a new one with the same id. Nobody
        // claimed it, so it adds nothing to the log.
        dispatcher()->dispatchTouch(TouchPhase::Ended, 0, {1, 1});
        EXPECT_EQ(r.log, c.heard);
    }
}

// Moves and the end go to the listeners that took the touch, even when the graph changes under
// a finger that is down, and a listener removed meanwhile hears nothing more.
TEST_F(TouchDispatch, MovesGoToTheTakersOnly) {
    Recorder r;
    Node* a = child(1);
    Node* b = child(2);
    // Kept in a variable because it is removed below, while it still holds the touch.
    auto* la = listen(r, "a", true, false);
    dispatcher()->addEventListenerWithSceneGraphPriority(la, a);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "b", false, false), b);
    dispatcher()->addEventListenerWithSceneGraphPriority(listen(r, "c", true, false), child(0));
    dispatcher()->dispatchTouch(TouchPhase::Began, 0, {1, 1});
    child(5);  // the graph changes while the finger is down
    dispatcher()->dispatchTouch(TouchPhase::Moved, 0, {2, 2});
    dispatcher()->removeEventListener(la);
    dispatcher()->dispatchTouch(TouchPhase::Moved, 0, {3, 3});
    dispatcher()->dispatchTouch(TouchPhase::Ended, 0, {3, 3});
    // All three hear the start, from the top down, but "b" declines and drops out. The first move
    // reaches "a" and "c"; after the removal of "a" only "c" gets the second move and the end.
    EXPECT_EQ(r.log, (std::vector<std::string>{"b:began", "a:began", "c:began", "a:moved",
                                               "c:moved", "c:moved", "c:ended"}));
}
