/*
 * Builds small node trees and checks them in two ways: by asking the nodes for positions, order,
 * opacity and running state, and by drawing a frame and reading pixels back. The drawing tests put
 * their nodes into the fixture's scene, and those that draw a table of cases empty it before each
 * case so that nothing is left from the one before. Points given to at() are in the scene's
 * coordinates, with y upwards, while pixel() takes coordinates of the frame. A test frees the
 * surfaces it gets from frame(), and puts back the log sink, search paths or drawing switches it
 * has changed.
 */
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "Misuse.h"
#include "StageFixture.h"
#include "TempDir.h"
#include "XDisplay.h"
#include "engine/actions/Action.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using enginetest::sameRgb;

namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
// What a pixel shows where nothing was drawn, since the frame starts out black. The tests below
// use it to tell that a picture does not reach a point.
constexpr Color4B kBlack{0, 0, 0, 255};

// An absolute tolerance on each axis in place of equality, because rotation, scaling and inverse
// transforms in float leave small errors. A NaN in either point makes the comparison false, so it
// fails the test instead of slipping through.
bool near(Vec2 a, Vec2 b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
}

}  // namespace

class SceneGraph : public enginetest::StageTest {};

// Each expected point follows from one sum for a 100x40 node at (100, 100): take the anchor's
// offset from the local point, scale, rotate, then add the position. With scale 2 about the
// centre, (0, 0) less (50, 20) is (-50, -20), doubled (-100, -40), which lands at (0, 60). With
// the quarter turn, (50, 40) less (50, 20) is (0, 20), turned clockwise to (20, 0), which lands at
// (120, 100).
TEST_F(SceneGraph, AnchorAndPositionArithmetic) {
    struct Case {
        Vec2 anchor;
        bool ignoreAnchor;
        Vec2 scale;
        float rotation;
        Vec2 local;     // a point in the node
        Vec2 expected;  // where it lands in the parent
    } cases[] = {
        {{0.5f, 0.5f}, false, {1, 1}, 0, {0, 0}, {50, 80}},  // centre anchor: corner at -w/2
        {{0, 0}, false, {1, 1}, 0, {0, 0}, {100, 100}},
        {{1, 1}, false, {1, 1}, 0, {100, 40}, {100, 100}},
        {{0.5f, 0.5f}, true, {1, 1}, 0, {0, 0}, {100, 100}},      // ignored: origin at position
        {{0.5f, 0.5f}, false, {2, 2}, 0, {0, 0}, {0, 60}},        // scaled around the anchor
        {{0.5f, 0.5f}, false, {-1, 1}, 0, {0, 0}, {150, 80}},     // mirrored
        {{0.5f, 0.5f}, false, {1, 1}, 90, {50, 40}, {120, 100}},  // clockwise: +y turns to +x
        {{0, 0}, false, {1, 1}, 90, {0, 10}, {110, 100}},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        parent->setPosition(0, 0);
        Node* node = Node::create();
        node->setContentSize({100, 40});
        node->setAnchorPoint(c.anchor);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setScale(c.scale.x, c.scale.y);
        node->setRotation(c.rotation);
        node->setPosition(100, 100);
        parent->addChild(node);
        const Vec2 got = node->getNodeToParentTransform().apply(c.local);
        EXPECT_TRUE(near(got, c.expected))
            << "anchor " << c.anchor.x << "," << c.anchor.y << " scale " << c.scale.x << " rot "
            << c.rotation << ": got " << got.x << "," << got.y;
        // World and node space convert back and forth.
        EXPECT_TRUE(near(node->convertToNodeSpace(node->convertToWorldSpace(c.local)), c.local));
    }
}

// The inner corner lies at (10 - 5, 10 - 10) = (5, 0) in the outer node, then doubled and moved by
// (200, 300) it is (210, 300) in the world. The AR calls measure from the anchor instead, which
// sits at the inner position (10, 10) and so at (220, 320).
TEST_F(SceneGraph, NestedConversionAndBoundingBox) {
    Node* outer = Node::create();
    outer->setPosition(200, 300);
    outer->setScale(2);
    scene->addChild(outer);
    Node* inner = Node::create();
    inner->setContentSize({10, 20});
    inner->setAnchorPoint({0.5f, 0.5f});
    inner->setPosition(10, 10);
    outer->addChild(inner);
    EXPECT_TRUE(near(inner->convertToWorldSpace({0, 0}), {210, 300}));
    EXPECT_TRUE(near(inner->convertToWorldSpaceAR({0, 0}), {220, 320}));
    EXPECT_TRUE(near(inner->convertToNodeSpaceAR({220, 320}), {0, 0}));
    // The box is in the parent's space: the inner node's own 10 wide, not the 20 it takes up in
    // the world after the outer scale.
    const Rect box = inner->getBoundingBox();
    EXPECT_TRUE(near(box.origin, {5, 0}));
    EXPECT_FLOAT_EQ(box.size.width, 10);
}

TEST_F(SceneGraph, ChildrenOrderByZThenArrivalAndLookup) {
    Node* root = Node::create();
    // Two pairs share a z, tags 1 and 4 at -1 and tags 0 and 2 at 3. The order 1, 4, 3, 0, 2 comes
    // out only if equal z values keep the order of arrival.
    const int zs[] = {3, -1, 3, 0, -1};
    for (int i = 0; i < 5; ++i) {
        Node* n = Node::create();
        n->setTag(i);
        n->setName("n" + std::to_string(i));
        root->addChild(n, zs[i]);
    }
    Node* deep = Node::create();
    deep->setName("deep");
    root->getChildByTag(3)->addChild(deep);
    // The order is read straight from getChildren(), so the children have to be sorted first.
    root->sortAllChildren();
    std::vector<int> order;
    for (Node* n : root->getChildren()) {
        order.push_back(n->getTag());
    }
    EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 0, 2}));
    EXPECT_EQ(root->getChildByName("n2")->getTag(), 2);
    // The node is a grandchild, under n3: getChildByName() looks at direct children alone, while
    // findChildByName() goes down the tree.
    EXPECT_EQ(root->getChildByName("deep"), nullptr);
    EXPECT_EQ(root->findChildByName("deep"), deep);
    // Reordering a child to an existing z puts it after the others of that z.
    root->reorderChild(root->getChildByTag(0), 3);
    root->sortAllChildren();
    EXPECT_EQ(root->getChildren().back()->getTag(), 0);
}

// Each broken rule of the tree is reported once, naming the nodes involved, and refused.
TEST_F(SceneGraph, MisusesOfTheTreeAreReportedAndRefused) {
    Node* root = Node::create();
    root->setName("root");
    Node* middle = Node::create();
    middle->setName("middle");
    Node* leaf = Sprite::create();
    // Left without a name, this node appears in the reports as #7, after its tag, where the others
    // appear under their names in quotes.
    leaf->setTag(7);
    root->addChild(middle);
    middle->addChild(leaf);
    Node* stranger = Node::create();
    stranger->setName("stranger");

    struct Case {
        const char* what;
        std::function<void()> misuse;
        const char* names;  // what the report says, in order
    };
    // The cases run one after another on the same tree. That works because a refused call leaves
    // the tree as it was; one that got through would upset the cases after it too.
    const Case cases[] = {
        {"itself", [&] { root->addChild(root); },
         R"(engine::Node "root" added to engine::Node "root")"},
        {"a second parent", [&] { stranger->addChild(leaf); },
         R"(engine::Sprite #7 added to engine::Node "stranger" while a child of engine::Node "middle")"},
        {"its ancestor", [&] { leaf->addChild(root); },
         R"(engine::Node "root" added to engine::Sprite #7, itself or its descendant)"},
        {"nothing", [&] { root->addChild(nullptr); }, R"(no node added to engine::Node "root")"},
        {"a stranger's reorder", [&] { root->reorderChild(leaf, 3); },
         R"(engine::Sprite #7 reordered in engine::Node "root", not its parent)"},
        {"a stranger's removal", [&] { root->removeChild(leaf); },
         R"(engine::Sprite #7 removed from engine::Node "root", not its parent)"},
        {"removing nothing", [&] { root->removeChild(nullptr); },
         R"(no node removed from engine::Node "root")"},
        {"no action", [&] { leaf->runAction(nullptr); }, R"(no action run on engine::Sprite #7)"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that its lines hold the reports of this one misuse.
        testsupport::MisuseCapture capture;
        c.misuse();
        // A failed ASSERT leaves the test here, which keeps the next line from reading an entry
        // that does not exist.
        ASSERT_EQ(capture.lines.size(), 1u) << c.what;
        EXPECT_NE(capture.lines[0].find(c.names), std::string::npos) << capture.lines[0];
        EXPECT_EQ(root->getParent(), nullptr) << c.what;
        EXPECT_EQ(leaf->getParent(), middle) << c.what;
        EXPECT_EQ(root->getChildrenCount(), 1u) << c.what;
        EXPECT_EQ(leaf->getChildrenCount(), 0u) << c.what;
        // Still 0, although one case asked for z 3 through a node that is not the parent.
        EXPECT_EQ(leaf->getLocalZOrder(), 0) << c.what;
    }
    EXPECT_EQ(stranger->getChildrenCount(), 0u);
}

TEST_F(SceneGraph, OpacityCascadesAndRemovalCleansUp) {
    Node* parent = Node::create();
    parent->setOpacity(128);
    Node* child = Node::create();
    child->setOpacity(128);
    parent->addChild(child);
    scene->addChild(parent);
    // The two opacities multiply as shares of 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setCascadeOpacityEnabled(false);
    // With the cascade off the child falls back to its own 128, so its own value must be kept
    // apart from the displayed one.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeOpacityEnabled(true);
    // A dimming colour layer does not fade what sits on it.
    LayerColor* dim = LayerColor::create({0, 0, 0, 128}, 10, 10);
    Node* onDim = Node::create();
    dim->addChild(onDim);
    EXPECT_EQ(onDim->getDisplayedOpacity(), 255);

    child->runAction(MoveBy::create(1, {10, 0}));
    // The child runs because its parent was added to the running scene; it was not added there
    // itself.
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    // Removal drops the parent's hold on the child, so the test keeps one of its own to be able to
    // question the child afterwards, and gives it back at the end.
    child->retain();
    child->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    child->release();
}

// Removal is virtual: a subclass sees every removal, whichever call made it.
TEST_F(SceneGraph, RemoveFromParentAndCleanupIsOverridable) {
    struct Box : Node {
        // The count lives in the test and not in the node, which may already be destroyed when the
        // count is read.
        int* calls;
        explicit Box(int* c) : calls(c) {}
        void removeFromParentAndCleanup(bool cleanup) override {
            ++*calls;
            Node::removeFromParentAndCleanup(cleanup);
        }
    };
    int calls = 0;
    auto* box = new Box(&calls);
    // The test gives up the reference that came with new; from here on the scene's keeps the node
    // alive.
    box->autorelease();
    scene->addChild(box);
    box->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create()));
    // Seven steps have to outlast the delay of 0.1, so that the sequence gets to RemoveSelf. A
    // count of exactly 1 also shows that the removal does not come through the override twice.
    Director::getInstance()->step(7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SceneGraph, RedSpriteIsRedWhereItStands) {
    Sprite* red = Sprite::createWithTexture(solid(kRed, 40, 30));
    // The sprite is placed by its centre, so 40x30 at (100, 200) covers x 80 to 120 and y 185 to
    // 215. The probes stay a pixel or two off those edges, which leaves rounding at the edge
    // itself out of the test.
    red->setPosition(100, 200);
    scene->addChild(red);
    SDL_Surface* f = frame();
    EXPECT_TRUE(sameRgb(at(f, {100, 200}), kRed));
    EXPECT_TRUE(sameRgb(at(f, {81, 186}), kRed));
    EXPECT_TRUE(sameRgb(at(f, {78, 200}), kBlack));   // just left of it
    EXPECT_TRUE(sameRgb(at(f, {100, 217}), kBlack));  // just above it
    SDL_FreeSurface(f);
}

TEST_F(SceneGraph, DrawOrderFollowsZOrder) {
    Sprite* a = Sprite::createWithTexture(solid(kRed, 50, 50));
    Sprite* b = Sprite::createWithTexture(solid(kGreen, 50, 50));
    Sprite* c = Sprite::createWithTexture(solid(kBlue, 50, 50));
    // All three cover the same spot, so the one pixel read there tells which was drawn last.
    for (Sprite* s : {a, b, c}) {
        s->setPosition(240, 400);
    }
    scene->addChild(a, 2);
    scene->addChild(b, 1);
    scene->addChild(c, 2);  // same z as a, arrived later: on top
    SDL_Surface* f = frame();
    EXPECT_TRUE(sameRgb(at(f, {240, 400}), kBlue));
    SDL_FreeSurface(f);
    // Now a is alone at the highest z, 2, with b at 1 and c at the bottom.
    c->setLocalZOrder(0);
    f = frame();
    EXPECT_TRUE(sameRgb(at(f, {240, 400}), kRed));
    SDL_FreeSurface(f);
    // A hidden node is passed over in drawing, so b, next below it, comes to show.
    a->setVisible(false);
    f = frame();
    EXPECT_TRUE(sameRgb(at(f, {240, 400}), kGreen));
    SDL_FreeSurface(f);
}

TEST_F(SceneGraph, ClippedChildIsCutAtTheClip) {
    struct Case {
        bool inverted;
        bool spriteStencil;  // a picture instead of a colour rectangle (off-screen path)
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        scene->removeAllChildren();
        Node* stencil = nullptr;
        if (c.spriteStencil) {
            Sprite* s = Sprite::createWithTexture(solid(kBlue, 100, 100));
            // A sprite is placed by its centre unless told otherwise. With the anchor in the
            // corner it covers 200 to 300 by 300 to 400, the same square as the colour rectangle,
            // and one set of probes serves both kinds of stencil.
            s->setAnchorPoint({0, 0});
            stencil = s;
        } else {
            stencil = LayerColor::create(kBlue, 100, 100);
        }
        stencil->setPosition(200, 300);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setInverted(c.inverted);
        // The picture covers 100 to 400 by 200 to 500, well past the stencil on all sides, so
        // black at a probe can come from the clip alone.
        Sprite* big = Sprite::createWithTexture(solid(kRed, 300, 300));
        big->setPosition(250, 350);
        clip->addChild(big);
        scene->addChild(clip);
        SDL_Surface* f = frame();
        // Inverting swaps the two expectations and nothing else: the picture then shows around the
        // stencil and is cut where the stencil lies.
        const Color4B inside = c.inverted ? kBlack : kRed;
        const Color4B outside = c.inverted ? kRed : kBlack;
        EXPECT_TRUE(sameRgb(at(f, {250, 350}), inside)) << c.inverted << c.spriteStencil;
        EXPECT_TRUE(sameRgb(at(f, {201, 301}), inside)) << c.inverted << c.spriteStencil;
        EXPECT_TRUE(sameRgb(at(f, {198, 350}), outside)) << c.inverted << c.spriteStencil;
        EXPECT_TRUE(sameRgb(at(f, {250, 402}), outside)) << c.inverted << c.spriteStencil;
        SDL_FreeSurface(f);
    }
}

TEST_F(SceneGraph, MissingImageDrawsPlaceholderAndLogsOnce) {
    std::vector<std::string> lines;
    // The sink captures a local vector, so it has to be taken out again before the test returns.
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    Sprite* a = Sprite::create("no/such/picture.png");
    Sprite* b = Sprite::create("no/such/picture.png");
    setLogSink(nullptr);
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_TRUE(a->getTexture()->isPlaceholder());
    // Both sprites share one placeholder, and the second request for the same name adds no line to
    // the log.
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(lines.size(), 1u);
    a->setPosition(100, 100);
    scene->addChild(a);
    SDL_Surface* f = frame();
    const Color4B p = at(f, {100 - 12, 100 + 12});  // inside the top-left magenta square
    EXPECT_TRUE(sameRgb(p, {255, 0, 255, 255}));
    SDL_FreeSurface(f);
}

TEST_F(SceneGraph, GreyCopyUsesLumaAndKeepsAlpha) {
    Texture* t = solid({200, 100, 50, 128}, 4, 4);
    const Color4B g = t->getGreyCopy()->getPixel(1, 1);
    // Adding 0.5 before the cast rounds to the nearest whole number: 59.8 + 58.7 + 5.7 is 124.2,
    // which gives 124. The stored alpha of 128 must not darken the result.
    const int luma = static_cast<int>(0.299 * 200 + 0.587 * 100 + 0.114 * 50 + 0.5);
    EXPECT_EQ(g.r, luma);
    EXPECT_EQ(g.g, luma);
    EXPECT_EQ(g.b, luma);
    EXPECT_EQ(g.a, 128);
    Sprite* s = Sprite::createWithTexture(solid(kRed, 20, 20));
    s->setGreyed(true);
    s->setPosition(50, 50);
    scene->addChild(s);
    SDL_Surface* f = frame();
    // Pure red has a luma of 0.299 * 255, about 76.2.
    EXPECT_TRUE(sameRgb(at(f, {50, 50}), {76, 76, 76, 255}));
    SDL_FreeSurface(f);
}

TEST_F(SceneGraph, ProgressTimerShowsItsShare) {
    // A bar at 30 percent of a 100 wide timer ends at x 30, between the probes at 20 and 40. The
    // radial kind starts at the top and runs clockwise, so 25 percent fills the top right quarter
    // and 75 percent leaves just the top left one empty.
    struct Case {
        ProgressTimer::Type type;
        float percent;
        Vec2 probe;  // relative to the 100x100 timer's bottom-left corner
        bool shown;
    } cases[] = {
        {ProgressTimer::Type::Bar, 30, {20, 50}, true},
        {ProgressTimer::Type::Bar, 30, {40, 50}, false},
        {ProgressTimer::Type::Radial, 25, {75, 75}, true},   // first quarter: top right
        {ProgressTimer::Type::Radial, 25, {25, 75}, false},  // top left comes last
        {ProgressTimer::Type::Radial, 75, {25, 25}, true},
        {ProgressTimer::Type::Radial, 75, {25, 75}, false},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        ProgressTimer* timer =
            ProgressTimer::create(Sprite::createWithTexture(solid(kGreen, 100, 100)));
        timer->setType(c.type);
        if (c.type == ProgressTimer::Type::Bar) {
            // The midpoint on the left edge is where the bar starts, and the change rate lets it
            // grow along x while it keeps its full height.
            timer->setMidpoint({0, 0.5f});
            timer->setBarChangeRate({1, 0});
        }
        timer->setPercentage(c.percent);
        timer->setAnchorPoint({0, 0});
        timer->setPosition(100, 100);
        scene->addChild(timer);
        SDL_Surface* f = frame();
        // The result of the comparison is itself compared with c.shown, so one line serves both
        // the filled and the empty probes.
        EXPECT_EQ(sameRgb(at(f, Vec2{100, 100} + c.probe), kGreen), c.shown)
            << static_cast<int>(c.type) << " " << c.percent;
        SDL_FreeSurface(f);
    }
}

TEST_F(SceneGraph, NineSliceKeepsCornersAndStretchesCentre) {
    // A 30x30 picture: red 10-pixel border, green centre.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 30, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_Rect centre{10, 10, 10, 10};
    SDL_FillRect(s, &centre, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    Scale9Sprite* nine = Scale9Sprite::createWithTexture(Texture::createWithSurface(s));
    // The insets keep the 10 pixel border at its size and leave the rest to stretch. The sprite
    // covers x 100 to 300 and y 100 to 200, so its left border ends at 110 and x 112 is already
    // green. Scaled as a plain picture, the border would be about 67 wide and that probe red.
    nine->setCapInsets(10, 10, 10, 10);
    nine->setContentSize({200, 100});
    nine->setAnchorPoint({0, 0});
    nine->setPosition(100, 100);
    scene->addChild(nine);
    SDL_Surface* f = frame();
    EXPECT_TRUE(sameRgb(at(f, {105, 150}), kRed));  // left edge: 10 wide whatever the size
    EXPECT_TRUE(sameRgb(at(f, {112, 150}), kGreen));
    EXPECT_TRUE(sameRgb(at(f, {200, 195}), kRed));  // top edge
    // Just inside the right border, which starts at 290, and the bottom one, which ends at 110.
    EXPECT_TRUE(sameRgb(at(f, {288, 112}), kGreen));
    EXPECT_TRUE(sameRgb(at(f, {295, 105}), kRed));  // corner
    SDL_FreeSurface(f);
}

TEST_F(SceneGraph, ReplacedSceneLeavesAtTheNextFrame) {
    Node* old = Node::create();
    old->retain();  // outlives its scene, to be looked at afterwards
    scene->addChild(old);
    int heard = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Node*) {
        // Counts touches that still reach a listener tied to a node of the scene that was left.
        ++heard;
        return true;
    };
    Stage::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, old);
    Scene* next = Scene::create();
    Stage::getInstance()->replaceScene(next);
    // replaceScene() just notes the next scene; the old one stays in place until a step is taken,
    // so code running in the current frame does not lose the scene under it.
    EXPECT_EQ(Stage::getInstance()->getRunningScene(), scene);
    Director::getInstance()->step(1);
    EXPECT_EQ(Stage::getInstance()->getRunningScene(), next);
    EXPECT_FALSE(old->isRunning());
    EXPECT_TRUE(next->isRunning());
    // The listener was never removed by hand. It has to stay silent because its node no longer
    // runs.
    Stage::getInstance()->getEventDispatcher()->dispatchTouch(TouchPhase::Began, 0, {1, 1});
    EXPECT_EQ(heard, 0);
    old->release();
    // The fixture's pointer has to follow the scene that now runs, as the old one has been left.
    scene = next;
}

TEST_F(SceneGraph, StencilAlphaThreshold) {
    // An alpha of 128 is about 0.502 of 255, so it passes a threshold of 0.4 and fails 0.6. A
    // threshold of 1 is a special case: it lets the stencil count whatever its alpha, where a
    // plain comparison would reject it.
    struct Case {
        float threshold;
        bool shown;  // through a stencil of alpha 128
    } cases[] = {{1, true}, {0.4f, true}, {0.6f, false}, {0, true}};
    for (const Case& c : cases) {
        scene->removeAllChildren();
        Sprite* stencil = Sprite::createWithTexture(solid({255, 255, 255, 128}, 100, 100));
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(c.threshold);
        clip->setPosition(240, 400);
        clip->addChild(Sprite::createWithTexture(solid(kRed, 200, 200)));
        scene->addChild(clip);
        SDL_Surface* f = frame();
        EXPECT_EQ(sameRgb(at(f, {240, 400}), kRed), c.shown) << c.threshold;
        // The stencil covers y 350 to 450 and the picture 300 to 500, so this point lies on the
        // picture but outside the stencil. It shows that the clip still cuts when the threshold
        // lets everything in the stencil through.
        EXPECT_TRUE(sameRgb(at(f, {240, 460}), kBlack)) << c.threshold;
        SDL_FreeSurface(f);
    }
}

// Left half red, right half green: where each half lands shows the renderer's handling of
// rotation, mirroring and skew (plain, rotated, mirrored copies and textured triangles).
TEST_F(SceneGraph, TransformedPicturesLandWhereTheirTransformSays) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 60, 40, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    SDL_Rect left{0, 0, 30, 40};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    Texture* halves = Texture::createWithSurface(s);
    struct Case {
        const char* name;
        float rotation, skewX, scaleX, scaleY;
        // The offsets point at the middle of each half, 15 from the dividing line, or 30 when the
        // width is doubled. Turned clockwise by 90 degrees, (-15, 0) becomes (0, 15), so red is
        // looked for above the centre.
        Vec2 redAt, greenAt;  // offsets from the sprite's centre
    } cases[] = {
        {"plain", 0, 0, 1, 1, {-15, 0}, {15, 0}},
        {"rotated 90", 90, 0, 1, 1, {0, 15}, {0, -15}},  // clockwise: left goes up
        {"rotated -90", -90, 0, 1, 1, {0, -15}, {0, 15}},
        {"mirrored", 0, 0, -1, 1, {15, 0}, {-15, 0}},
        {"flipped upside down", 0, 0, 1, -1, {-15, 0}, {15, 0}},
        {"scaled", 0, 0, 2, 0.5f, {-30, 0}, {30, 0}},
        {"skewed", 0, 0, 1, 1, {-15, 0}, {15, 0}},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        Sprite* sprite = Sprite::createWithTexture(halves);
        sprite->setPosition(240, 400);
        sprite->setRotation(c.rotation);
        sprite->setScale(c.scaleX, c.scaleY);
        // The comparison goes through std::string because == on two char pointers would compare
        // addresses. The probes lie on the row through the centre, which a lean of the y axis does
        // not move, so the offsets of the plain case hold here as well.
        if (std::string(c.name) == "skewed") {
            sprite->setRotationSkewX(20);  // x axis stays, y axis leans
        }
        scene->addChild(sprite);
        SDL_Surface* f = frame();
        EXPECT_TRUE(sameRgb(at(f, Vec2{240, 400} + c.redAt), kRed)) << c.name;
        EXPECT_TRUE(sameRgb(at(f, Vec2{240, 400} + c.greenAt), kGreen)) << c.name;
        SDL_FreeSurface(f);
    }
}

// A picture drawn at its own size lands whole, every column and row once, wherever the sum of
// its position and half its size leaves a rounding error in its corners (at x 240.8, the width
// comes out a hair under 48).
TEST_F(SceneGraph, PictureAtItsOwnSizeKeepsEveryColumnAndRow) {
    // With 48 steps of 5 from 10, the highest shade is 10 + 5 * 47 = 245. It fits in a byte, and
    // the lowest still differs from the black around the picture.
    constexpr int kSide = 48;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Red tells the column and green the row, so any pixel of the drawn picture can be
            // traced back to where it came from.
            const SDL_Rect dot{x, y, 1, 1};
            SDL_FillRect(s, &dot,
                         SDL_MapRGBA(s->format, static_cast<Uint8>(10 + 5 * x),
                                     static_cast<Uint8>(10 + 5 * y), 0, 255));
        }
    }
    Texture* ramp = Texture::createWithSurface(s);
    for (float x : {100.0f, 240.8f, 242.3f, 245.3f, 248.3f}) {
        for (float y : {400.0f, 240.8f, 245.3f, 612.61f}) {
            scene->removeAllChildren();
            Sprite* sprite = Sprite::createWithTexture(ramp);
            sprite->setPosition(x, y);
            scene->addChild(sprite);
            SDL_Surface* f = frame();
            // The position is turned into a place in the frame, since the pixels below are read by
            // frame coordinates.
            const Vec2 centre = Stage::getInstance()->getView()->designToFrame({x, y});
            // Along the middle row the reds, down the middle column the greens: each shade
            // of the ramp seen exactly once.
            std::vector<int> reds(kSide, 0);
            std::vector<int> greens(kSide, 0);
            // The picture reaches 24 pixels to each side of its centre. Reading 48 to each side
            // takes in both edges wherever rounding puts them.
            for (int d = -kSide; d <= kSide; ++d) {
                const Color4B across =
                    pixel(f, static_cast<int>(centre.x) + d, static_cast<int>(centre.y));
                const Color4B down =
                    pixel(f, static_cast<int>(centre.x), static_cast<int>(centre.y) + d);
                // Shades off the steps of 5 are not counted, so a column blended with its
                // neighbour goes missing from the tally. The black around the picture is below 10
                // and is passed over; shade 60 stands for column (60 - 10) / 5 = 10.
                if (across.r >= 10 && (across.r - 10) % 5 == 0) {
                    ++reds[static_cast<std::size_t>((across.r - 10) / 5)];
                }
                if (down.g >= 10 && (down.g - 10) % 5 == 0) {
                    ++greens[static_cast<std::size_t>((down.g - 10) / 5)];
                }
            }
            // A 0 in the tally means a column was dropped, a 2 that one was drawn twice.
            EXPECT_EQ(reds, std::vector<int>(kSide, 1)) << "at " << x << ", " << y;
            EXPECT_EQ(greens, std::vector<int>(kSide, 1)) << "at " << x << ", " << y;
            SDL_FreeSurface(f);
        }
    }
}

TEST_F(SceneGraph, ShowAllLetterBoxesALandscapeFrame) {
    // ShowAll takes the smaller of the two scales, here 480 / 796.8, about 0.602, against 800 /
    // 480. The picture is then about 289 wide, which leaves a bar of some 255 on each side.
    makeStage(800, 480, 480, 480 * 1.66f, ResolutionPolicy::ShowAll);
    // Reaches from -1000 to 2000 both ways, far over the bars, so they stay black only if drawing
    // is cut at the viewport.
    LayerColor* flood = LayerColor::create(kRed, 3000, 3000);
    flood->setPosition(-1000, -1000);
    scene->addChild(flood);
    SDL_Surface* f = frame();
    const Rect viewport = Stage::getInstance()->getView()->getViewportRect();
    EXPECT_GT(viewport.origin.x, 200);
    EXPECT_TRUE(sameRgb(pixel(f, 400, 240), kRed));
    EXPECT_TRUE(sameRgb(pixel(f, static_cast<int>(viewport.origin.x) - 3, 240), kBlack));
    EXPECT_TRUE(sameRgb(pixel(f, static_cast<int>(viewport.getMaxX()) + 3, 240), kBlack));
    SDL_FreeSurface(f);
}

// A dark cover with a hole, as an overlay that points at one spot: the hole is a transparent
// colour rectangle, and a stencil counts where it lies whatever its opacity.
TEST_F(SceneGraph, InvertedRectangleHoleThroughACover) {
    struct Case {
        bool rotatedHole;  // forces the off-screen path
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        scene->removeAllChildren();
        // The hole has an alpha of 0, so nothing of it could be seen if it were drawn itself. It
        // covers 200 to 300 by 300 to 360.
        LayerColor* hole = LayerColor::create({0, 0, 0, 0}, 100, 60);
        hole->setPosition(200, 300);
        if (c.rotatedHole) {
            // The angles are small enough to shift the hole's edges by about half a pixel, while
            // the probes are at least 20 away from them, so both cases share the same
            // expectations.
            hole->setRotation(0.0001f);
            hole->setRotationSkewX(0.5f);
        }
        ClippingNode* clip = ClippingNode::create(hole);
        clip->setInverted(true);
        clip->addChild(LayerColor::create({0, 0, 255, 255}, 480, 800));
        scene->addChild(clip);
        SDL_Surface* f = frame();
        // One probe in the hole, then one above, left, right and below it. A cover cut along a
        // whole band, and not just at the hole, would fail at one of the four.
        EXPECT_TRUE(sameRgb(at(f, {250, 330}), kBlack)) << c.rotatedHole;
        EXPECT_TRUE(sameRgb(at(f, {250, 380}), kBlue)) << c.rotatedHole;
        EXPECT_TRUE(sameRgb(at(f, {150, 330}), kBlue)) << c.rotatedHole;
        EXPECT_TRUE(sameRgb(at(f, {350, 330}), kBlue)) << c.rotatedHole;
        EXPECT_TRUE(sameRgb(at(f, {250, 250}), kBlue)) << c.rotatedHole;
        SDL_FreeSurface(f);
    }
}

TEST_F(SceneGraph, PictureFoundOnceTheSearchPathsHoldIt) {
    testsupport::TempDir dir;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(s, dir.file("late.png").c_str()), 0);
    SDL_FreeSurface(s);
    // The first lookup is bound to fail, and its report is swallowed to keep it out of the test's
    // output.
    setLogSink([](const std::string&) {});
    // The miss must not be remembered for good: the same name has to be looked up again once a
    // search path leads to it.
    EXPECT_TRUE(Sprite::create("late.png")->getTexture()->isPlaceholder());
    setLogSink(nullptr);
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    Texture* found = Sprite::create("late.png")->getTexture();
    // Put back before the checks, so that no later test searches the temporary folder. The texture
    // already holds its pixels and can still be read.
    FileUtils::getInstance()->setSearchPaths({});
    EXPECT_FALSE(found->isPlaceholder());
    EXPECT_EQ(found->getPixel(3, 3), (Color4B{0, 255, 0, 255}));
}

// Draws left out under opaque ones drawn above them change no pixel: each scene's frame is the
// same, bit for bit, with the hidden draws left out and with every draw made, and the number
// left out says which draws count as covered.
TEST_F(SceneGraph, HiddenDrawsLeftOutChangeNoPixel) {
    // An opaque picture whose every pixel differs from its neighbours', so that any draw left
    // out that was not covered shows.
    auto ramp = [](int w, int h) {
        // Packs the column into red, the row into green and their sum below, with full alpha, so
        // the picture counts as opaque. The rows are stepped by the pitch in bytes.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_LockSurface(s);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) {
                row[x] = 0xFF000000u | static_cast<Uint32>((x * 7) % 256 << 16) |
                         static_cast<Uint32>((y * 5) % 256 << 8) | static_cast<Uint32>(x + y);
            }
        }
        SDL_UnlockSurface(s);
        return Texture::createWithSurface(s);
    };
    // Places a picture by its bottom-left corner, so the numbers in the cases read as plain
    // rectangles. A null parent stands for the fixture's scene, looked up at each call, as the
    // scene may change when the view does.
    auto put = [this](Node* parent, Texture* t, float x, float y) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setAnchorPoint({0, 0});
        s->setPosition(x, y);
        (parent != nullptr ? parent : scene)->addChild(s);
        return s;
    };
    const Color4B halfBlue{0, 0, 255, 128};
    // The hidden count is the exact number of draws left out. One too many would risk a missing
    // picture, which the pixel comparison catches; one too few would change no pixel, and the
    // count alone shows it.
    struct Case {
        const char* name;
        std::function<void()> build;
        unsigned hidden;
    } cases[] = {
        {"a sky under floors filling the screen",
         [&] {
             put(nullptr, ramp(480, 800), 0, 0);
             for (int i = 0; i < 4; ++i) {
                 // Four floors of 200 make up the full height of 800. None covers the sky alone,
                 // so the covers have to be taken together.
                 put(nullptr, ramp(480, 200), 0, 200.0f * static_cast<float>(i));
             }
         },
         2},  // the sky and the black the frame starts with
        {"under a half-transparent picture",
         [&] {
             put(nullptr, ramp(100, 100), 100, 100);
             put(nullptr, solid(halfBlue, 100, 100), 100, 100);
         },
         0},
        {"under an opaque picture faded",
         [&] {
             put(nullptr, ramp(100, 100), 100, 100);
             // Opacity 200 lets the picture below shine through although the texture itself is
             // opaque.
             put(nullptr, ramp(100, 100), 100, 100)->setOpacity(200);
         },
         0},
        {"under an opaque picture tinted",
         [&] {
             put(nullptr, ramp(100, 100), 100, 100);
             // A tint changes the colour but not the alpha, so the picture still covers what is
             // below it.
             put(nullptr, ramp(100, 100), 100, 100)->setColor({200, 40, 90});
         },
         1},
        {"under two meeting edge to edge",
         [&] {
             put(nullptr, ramp(100, 100), 100, 100);
             put(nullptr, ramp(50, 100), 100, 100);
             // The halves run from 100 to 150 and from 150 to 200. Together they cover the picture
             // below without a gap.
             put(nullptr, ramp(50, 100), 150, 100);
         },
         1},
        {"under two a pixel apart",
         [&] {
             put(nullptr, ramp(100, 100), 100, 100);
             put(nullptr, ramp(50, 100), 100, 100);
             // Starting at 151, this one leaves the column at 150 open, and one open column is
             // enough to keep the draw below.
             put(nullptr, ramp(50, 100), 151, 100);
         },
         0},
        {"under a picture scaled up",
         [&] {
             put(nullptr, ramp(60, 60), 110, 110);
             // Doubled, the 40x40 picture covers 100 to 180, around the 110 to 170 of the one
             // below: the size on the screen counts, not the texture's.
             put(nullptr, ramp(40, 40), 100, 100)->setScale(2);
         },
         1},
        {"under a picture scaled down, a pixel short",
         [&] {
             put(nullptr, ramp(60, 60), 100, 100);
             // Halved, 118 comes to 59, so the cover ends at 159 while the picture below goes on
             // to 160.
             put(nullptr, ramp(118, 118), 100, 100)->setScale(0.5f);
         },
         0},
        {"under a picture cut by a clip",
         [&] {
             put(nullptr, ramp(100, 100), 100, 100);
             ClippingRectangleNode* clip = ClippingRectangleNode::create({0, 0, 150, 800});
             scene->addChild(clip);
             // By its own size this would cover the lower picture, but the clip ends it at x 150
             // and leaves 150 to 200 of the lower one in view.
             put(clip, ramp(300, 300), 0, 0);
         },
         0},
        {"inside a clip, under a picture cut by it",
         [&] {
             ClippingRectangleNode* clip = ClippingRectangleNode::create({0, 0, 150, 800});
             scene->addChild(clip);
             put(clip, ramp(100, 100), 100, 100);
             // Here the clip cuts both pictures at 150, so what is left of the lower one, 100 to
             // 150, is fully covered.
             put(clip, ramp(300, 300), 0, 0);
         },
         1},
        {"under colour layers, opaque and not",
         [&] {
             put(nullptr, ramp(100, 100), 100, 100);
             put(nullptr, ramp(100, 100), 300, 100);
             LayerColor* cover = LayerColor::create(kGreen, 140, 140);
             cover->setPosition(80, 80);
             scene->addChild(cover);
             LayerColor* veil = LayerColor::create(halfBlue, 140, 140);
             veil->setPosition(280, 80);
             // Lies over the second picture, which has to be drawn since the blue is half
             // transparent; the green layer hides the first.
             scene->addChild(veil);
         },
         1},
        {"under a picture turned a quarter",
         [&] {
             put(nullptr, ramp(50, 50), 125, 125);
             put(nullptr, ramp(100, 100), 100, 100)->setRotation(90);
         },
         0},
        {"partly off the screen, its part on it covered",
         [&] {
             put(nullptr, ramp(100, 100), -50, 100);
             // The lower picture shows on the screen from 0 to 50, all within this one's 0 to 60.
             // The part at negative x needs no cover.
             put(nullptr, ramp(60, 120), 0, 90);
         },
         1},
        {"inside a stencil, under an opaque picture",
         [&] {
             Sprite* shape = Sprite::createWithTexture(solid(kRed, 120, 120));
             shape->setAnchorPoint({0, 0});
             shape->setPosition(90, 90);
             ClippingNode* clip = ClippingNode::create(shape);
             scene->addChild(clip);
             put(clip, ramp(100, 100), 100, 100);
             // Tinted differently from the picture below, so the two can be told apart in the
             // frame.
             put(clip, ramp(100, 100), 100, 100)->setColor({30, 30, 30});
         },
         1},
    };
    // Leaves the surface to the caller, which frees both frames after comparing them.
    auto pixelsOf = [](SDL_Surface* f) {
        std::vector<Uint32> out;
        for (int y = 0; y < f->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(f->pixels) +
                                                              y * f->pitch);
            out.insert(out.end(), row, row + f->w);
        }
        return out;
    };
    // Each frame drawn whole, both ways (a partial frame would draw nothing the second time).
    Stage::setPartialRedraw(false);
    // On each renderer kind there is: the software renderer, and OpenGL in a window of an X
    // server of the test's own.
    for (const bool openGL : {false, true}) {
        const char* kind = openGL ? "OpenGL" : "software";
        if (openGL) {
            std::string why;
            auto window = testsupport::openGLWindow(480, 800, &why);
            if (window == nullptr) {
                std::printf("OpenGL left out: %s\n", why.c_str());
                continue;
            }
            useView(std::move(window), 480, 800, ResolutionPolicy::ShowAll);
        }
        for (const Case& c : cases) {
            scene->removeAllChildren();
            c.build();
            SDL_Surface* skipped = frame();
            // Read before the second frame, which replaces the counts.
            const unsigned hidden = Stage::getInstance()->getLastFrameCounts().hidden;
            Renderer::setHiddenSkipped(false);
            SDL_Surface* whole = frame();
            // Turned on again at once, so that the next case starts with hidden draws left out.
            Renderer::setHiddenSkipped(true);
            // The counts are now those of the second frame. A 0 shows that it really made every
            // draw, without which the comparison would set two equal shortcuts against each other.
            EXPECT_EQ(Stage::getInstance()->getLastFrameCounts().hidden, 0u) << c.name << kind;
            EXPECT_EQ(hidden, c.hidden) << c.name << ", " << kind;
            EXPECT_TRUE(pixelsOf(skipped) == pixelsOf(whole)) << c.name << ", " << kind;
            SDL_FreeSurface(skipped);
            SDL_FreeSurface(whole);
        }
    }
    Stage::setPartialRedraw(true);
}
