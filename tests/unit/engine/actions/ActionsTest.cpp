/*
 * Runs engine actions and schedules on nodes of a test stage and checks the result after a fixed
 * number of frames. A test makes a node, gives it an action and calls steps, which has the
 * Director advance that many frames; at sixty frames to the second, the counts are durations times
 * 60. The Director is a singleton shared by the tests. The last test sets its own frame lengths,
 * to compare a suspended subtree with one that kept running.
 */
#include <cmath>

#include "../scene/StageFixture.h"
#include "engine/actions/Action.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

void steps(unsigned n) {
    Director::getInstance()->step(n);
}

// A custom interval action: counts an integer from one value to another.
class CountTo : public ActionInterval {
  public:
    // The action is autoreleased, so it must be handed to runAction before the frame ends. out is
    // borrowed and has to outlive the action.
    static CountTo* create(float duration, int from, int to, int* out) {
        auto* a = new CountTo();
        a->initWithDuration(duration);
        a->from_ = from;
        a->to_ = to;
        a->out_ = out;
        a->autorelease();
        return a;
    }
    CountTo* clone() const override { return create(duration_, from_, to_, out_); }
    // t is the progress from 0 to 1, and the cast drops the fraction: from 100 to 300 at t = 0.5
    // gives 100 + 200 * 0.5 = 200.
    void update(float t) override {
        *out_ = static_cast<int>(static_cast<float>(from_) + static_cast<float>(to_ - from_) * t);
    }

  private:
    int from_ = 0, to_ = 0;
    int* out_ = nullptr;
};

}  // namespace

class Actions : public enginetest::StageTest {
  protected:
    Node* node() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
};

// Some frame counts stop an action early to catch it in between. RotateTo 270 heads for the
// equivalent -90, so half way it stands at -45, not 135.
TEST_F(Actions, EndStatesAfterTheirFrames) {
    // make builds the action when its row's turn comes, since an autoreleased one made with the
    // table might not live through the frames of the rows before it.
    struct Case {
        const char* name;
        std::function<Action*()> make;
        unsigned frames;
        std::function<bool(Node*)> check;
    } cases[] = {
        {"MoveTo",
         [] {
             return MoveTo::create(1, {60, 30});
         },
         60, [](Node* n) { return n->getPosition() == Vec2(60, 30); }},
        {"MoveBy half way",
         [] {
             return MoveBy::create(1, {60, 30});
         },
         30, [](Node* n) { return std::fabs(n->getPositionX() - 30) < 0.01f; }},
        {"ScaleTo", [] { return ScaleTo::create(0.5f, 2, 3); }, 30,
         [](Node* n) { return n->getScaleX() == 2 && n->getScaleY() == 3; }},
        {"ScaleBy", [] { return ScaleBy::create(0.5f, 2); }, 30,
         [](Node* n) { return n->getScaleX() == 2; }},
        {"RotateBy", [] { return RotateBy::create(2, -360); }, 120,
         [](Node* n) { return std::fabs(n->getRotation() + 360) < 0.01f; }},
        {"RotateTo takes the short way", [] { return RotateTo::create(1, 270); }, 30,
         [](Node* n) { return std::fabs(n->getRotation() + 45) < 0.5f; }},
        {"FadeOut", [] { return FadeOut::create(0.2f); }, 12,
         [](Node* n) { return n->getOpacity() == 0; }},
        {"FadeTo", [] { return FadeTo::create(1, 55); }, 60,
         [](Node* n) { return n->getOpacity() == 55; }},
        {"TintTo", [] { return TintTo::create(1, 255, 155, 0); }, 60,
         [](Node* n) {
             return n->getColor() == Color3B{255, 155, 0};
         }},
        {"Sequence lasts the sum",
         [] {
             // The parts add up to 1.5 s or 90 frames. One frame earlier the first move is
             // complete and the last is still short of 10.
             return Sequence::create(MoveBy::create(0.5f, {10, 0}), DelayTime::create(0.5f),
                                     MoveBy::create(0.5f, {0, 10}));
         },
         89, [](Node* n) { return n->getPositionX() == 10 && n->getPositionY() < 10; }},
        {"Spawn lasts the longest",
         [] {
             return Spawn::create(MoveBy::create(0.5f, {10, 0}), ScaleTo::create(1, 3));
         },
         30, [](Node* n) { return n->getPositionX() == 10 && n->getScale() < 3; }},
        {"Repeat",
         [] {
             return Repeat::create(MoveBy::create(0.5f, {0, 5}), 3);
         },
         90, [](Node* n) { return std::fabs(n->getPositionY() - 15) < 0.01f; }},
        {"RepeatForever bobs",
         [] {
             // One bob takes 60 frames, so 615 is ten bobs and 15 frames: half way up the 5 of the
             // first move, at 2.5.
             return RepeatForever::create(
                 Sequence::create(MoveBy::create(0.5f, {0, 5}), MoveBy::create(0.5f, {0, -5})));
         },
         615, [](Node* n) { return std::fabs(n->getPositionY() - 2.5f) < 0.01f; }},
        {"BezierBy ends at its end point",
         [] {
             return BezierBy::create(0.5f, {{100, 50}, {0, 0}, {0, 0}});
         },
         30, [](Node* n) { return n->getPosition() == Vec2(100, 50); }},
        {"Hide, Show",
         [] {
             // The delay covers the 6 frames, and the Show and Hide after it run in the frame in
             // which it ends.
             return Sequence::create(Hide::create(), DelayTime::create(0.1f), Show::create(),
                                     Hide::create());
         },
         6, [](Node* n) { return !n->isVisible(); }},
    };
    for (const Case& c : cases) {
        Node* n = node();
        n->runAction(c.make());
        steps(c.frames);
        EXPECT_TRUE(c.check(n)) << c.name;
        // Removal also ends the node's actions; RepeatForever would otherwise run on through the
        // later rows.
        n->removeFromParent();
    }
}

TEST_F(Actions, BezierFollowsTheCurveAndStraightPathSpeedsUp) {
    Node* n = node();
    n->setPosition(10, 10);
    n->runAction(BezierBy::create(1, {{100, 0}, {0, 0}, {0, 0}}));
    steps(30);
    // Both control points at the start: x(t) = 100 t^3, a straight path that speeds up.
    EXPECT_NEAR(n->getPositionX(), 10 + 12.5f, 0.01f);
    // Without this the unfinished first curve would go on moving the node along with the second.
    n->stopAllActions();
    n->setPosition(0, 0);
    n->runAction(BezierBy::create(1, {{100, 0}, {0, 0}, {0, 0}}));
    // A quarter of the way: 100 * 0.25^3 = 1.5625.
    steps(15);
    EXPECT_NEAR(n->getPositionX(), 1.5625f, 0.01f);
}

TEST_F(Actions, CallbacksRunInOrderAndOnce) {
    Node* n = node();
    std::vector<int> calls;
    n->runAction(
        Sequence::create(CallFunc::create([&] { calls.push_back(1); }), DelayTime::create(0.5f),
                         CallFunc::create([&] { calls.push_back(2); }),
                         CallFunc::create([&](Node* t) { calls.push_back(t == n ? 3 : -3); })));
    // The first callback runs in the first frame, whose time also counts towards the delay: 1 + 29
    // frames make up its 0.5 s.
    steps(1);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    steps(29);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    steps(60);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, TagsStopAndPausing) {
    Node* n = node();
    Action* a = MoveBy::create(1, {60, 0});
    a->setTag(7);
    n->runAction(a);
    n->runAction(ScaleTo::create(1, 2));
    EXPECT_EQ(n->getActionByTag(7), a);
    steps(30);
    // Half way the move has reached 30 and stays there; the untagged scaling runs on to 2.
    n->stopActionByTag(7);
    steps(30);
    EXPECT_NEAR(n->getPositionX(), 30, 0.01f);
    EXPECT_EQ(n->getScale(), 2);

    // A callback that stops everything, mid-sequence, ends the rest of it.
    bool after = false;
    n->runAction(Sequence::create(CallFunc::create([n] { n->stopAllActions(); }),
                                  CallFunc::create([&] { after = true; })));
    steps(2);
    EXPECT_FALSE(after);

    // Actions of a node off the stage wait until it enters.
    Node* offstage = Node::create();
    // With no parent to hold it, the node would not outlive the frames stepped before it joins the
    // scene.
    offstage->retain();
    offstage->runAction(MoveBy::create(0.5f, {10, 0}));
    steps(30);
    EXPECT_EQ(offstage->getPositionX(), 0);
    scene->addChild(offstage);
    steps(30);
    EXPECT_EQ(offstage->getPositionX(), 10);
    offstage->release();
}

TEST_F(Actions, CustomIntervalAndProgress) {
    Node* n = node();
    int value = -1;
    n->runAction(CountTo::create(2, 100, 300, &value));
    steps(60);
    EXPECT_EQ(value, 200);
    steps(60);
    EXPECT_EQ(value, 300);

    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(solid({}, 4, 4)));
    scene->addChild(timer);
    timer->runAction(ProgressTo::create(1, 100));
    steps(30);
    EXPECT_NEAR(timer->getPercentage(), 50, 0.1f);
    steps(30);
    EXPECT_EQ(timer->getPercentage(), 100);
}

TEST_F(Actions, SchedulesRunOnlyOnStage) {
    Node* n = Node::create();
    n->retain();
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, 0.1f, "tick");
    steps(12);
    EXPECT_EQ(ticks, 0);
    scene->addChild(n);
    steps(12);
    // 0.1 s is six frames, so 12 frames on stage give two ticks, and the 12 before entering count
    // for nothing.
    EXPECT_EQ(ticks, 2);
    n->removeFromParent();  // cleanup unschedules
    EXPECT_FALSE(n->isScheduled("tick"));
    n->release();
}

// A suspended subtree stands still and, woken, is where a twin that never stopped is: actions
// run before, during (on a suspended node and on a child added meanwhile) and schedules, each
// over frames of different lengths; a frame of the suspended one runs none of it.
TEST_F(Actions, ASuspendedSubtreeCatchesUpWithItsTwin) {
    struct Life {
        Node* root = nullptr;
        Node* child = nullptr;
        Node* late = nullptr;
        int ticks = 0;
    };
    // Both trees get the same actions and schedule. The schedule writes to life by reference, so
    // that object must stay in place while frames run.
    auto make = [this](Life& life) {
        life.root = node();
        life.child = Node::create();
        life.root->addChild(life.child);
        life.child->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.7f, {10, 0}), MoveBy::create(0.3f, {-10, 5}))));
        life.root->schedule([&life](float) { ++life.ticks; }, 0.1f, "tick");
    };
    Life still;
    Life twin;
    make(still);
    make(twin);
    const float deltas[] = {1.0f / 60, 1.0f / 30, 0.05f};
    // The length depends on i alone, and three frames in a row add up to 0.1 s. i has to run on
    // through the loops, or the cycle would break.
    auto frame = [&deltas](int i) {
        Director* director = Director::getInstance();
        director->setAnimationInterval(deltas[i % 3]);
        director->step(1);
    };
    int i = 0;
    for (; i < 20; ++i) {
        frame(i);
    }
    still.root->suspend();
    EXPECT_FALSE(still.child->isRunning());
    for (Life* life : {&still, &twin}) {
        life->root->runAction(MoveBy::create(2, {0, 40}));
        life->late = Node::create();
        life->child->addChild(life->late);
        life->late->runAction(RotateBy::create(1.5f, 90));
    }
    EXPECT_FALSE(still.late->isRunning());
    const Vec2 stood = still.child->getPosition();
    const int ticks = still.ticks;
    // 180 frames are 6 s, so the twin's 2 s move and 1.5 s turn are long over when the other
    // wakes: catching up has to cover actions that ended meanwhile.
    for (; i < 200; ++i) {
        frame(i);
    }
    EXPECT_EQ(still.child->getPosition(), stood);
    EXPECT_EQ(still.ticks, ticks);
    EXPECT_EQ(still.late->getRotation(), 0);
    still.root->wake();
    EXPECT_TRUE(still.late->isRunning());
    // The first pass compares right after wake, before any frame; the second after one frame that
    // both have run.
    for (int n = 0; n < 2; ++n, ++i) {
        EXPECT_EQ(still.child->getPosition(), twin.child->getPosition()) << n;
        EXPECT_EQ(still.root->getPosition(), twin.root->getPosition()) << n;
        EXPECT_EQ(still.late->getRotation(), twin.late->getRotation()) << n;
        EXPECT_EQ(still.ticks, twin.ticks) << n;
        frame(i);
    }
    EXPECT_GT(still.ticks, ticks);
}
