/*
 * Loads JSON layouts into node trees and plays their timelines on a test stage. The same loader is
 * used in two ways: the lenient calls return a usable node whatever the input, while the "whole"
 * calls return null and a reason when the tree is broken or too deep. Timeline tests advance the
 * director by a set number of frames, so positions and callback counts can be worked out by hand.
 * Log lines go to a temporary sink while input that is expected to be reported loads.
 */
#include "../scene/StageFixture.h"
#include "TempDir.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// One sample serves several tests. A node inside the scroll view repeats the name "root", and
// "Mystery" is a type the loader does not know. The key at frame 10 changes only visibility,
// leaving position and opacity to run from frame 0 to frame 20.
constexpr const char* kSample = R"({
  "format": "bazaarium-layout", "version": 1, "size": [480, 800],
  "root": { "type": "Node", "name": "root", "children": [
    { "type": "Panel", "name": "top", "position": [0, 700], "size": [480, 100],
      "background": [10, 20, 30, 200], "children": [
        { "type": "Button", "name": "btnOk", "position": [100, 50], "size": [80, 40],
          "title": "OK", "fontSize": 18 },
        { "type": "Text", "name": "lbText", "text": "hello", "fontSize": 20, "anchor": [0, 0] },
        { "type": "LoadingBar", "name": "bar", "percent": 40, "direction": "right" }
    ] },
    { "type": "ScrollView", "name": "mainScroll", "size": [480, 600], "innerSize": [480, 1200],
      "touchEnabled": true, "children": [
        { "type": "Node", "name": "root" , "position": [0, 0]},
        { "type": "ImageView", "name": "floorItem", "visible": false, "position": [240, 30], "z": 3 }
    ] },
    { "type": "Mystery", "name": "odd" }
  ] },
  "timeline": { "duration": 30, "fps": 60, "tracks": [
    { "node": "top", "frames": [
      { "frame": 0, "position": [0, 800], "opacity": 0, "visible": false },
      { "frame": 10, "visible": true },
      { "frame": 20, "position": [0, 700], "opacity": 255 }
    ] } ] }
})";

}  // namespace

class Layouts : public enginetest::StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        // Stored as .layout.json but requested as .csb throughout the tests, so the loader has to
        // translate the extension.
        testsupport::writeFile(dir.file("MainScene.layout.json"), kSample);
        // Replaces the whole list, so layouts are found in the temporary directory alone.
        FileUtils::getInstance()->setSearchPaths({dir.path()});
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths({});
        StageTest::TearDown();
    }
    testsupport::TempDir dir;
};

TEST_F(Layouts, LoadsANamedTreeAndFindsWidgetsByName) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    Node* root = LayoutLoader::createNode("MainScene.csb");
    setLogSink(nullptr);
    EXPECT_EQ(root->getName(), "root");
    auto* top = dynamic_cast<ui::Layout*>(root->getChildByName("top"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getPosition(), Vec2(0, 700));
    // The button is a grandchild of the root, hence findChildByName, which searches deeper; the
    // panel above was a direct child.
    auto* ok = dynamic_cast<ui::Button*>(root->findChildByName("btnOk"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTitleText(), "OK");
    // The sample does not mention touch for the button, so this is the default for its kind.
    EXPECT_TRUE(ok->isTouchEnabled());
    EXPECT_EQ(dynamic_cast<ui::Text*>(top->getChildByName("lbText"))->getString(), "hello");
    auto* bar = dynamic_cast<ui::LoadingBar*>(top->getChildByName("bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 40);
    EXPECT_EQ(bar->getDirection(), ui::LoadingBar::Direction::Right);
    auto* scroll = dynamic_cast<ui::ScrollView*>(root->getChildByName("mainScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getInnerContainerSize().height, 1200);
    // Asked of the scroll view itself although its children live in the inner container, as the
    // parent check below shows.
    Node* inner = scroll->getChildByName("floorItem");
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->isVisible());
    EXPECT_EQ(inner->getLocalZOrder(), 3);
    EXPECT_EQ(scroll->getChildByName("root")->getParent(), scroll->getInnerContainer());
    // The unknown kind becomes a plain node and is reported.
    EXPECT_NE(root->getChildByName("odd"), nullptr);
    // Exactly one line: every other part of the sample must load without a complaint. It is fatal
    // because the next check indexes the list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Mystery"), std::string::npos);
}

TEST_F(Layouts, BadFilesGiveAnEmptyNodeAndALogLine) {
    testsupport::writeFile(dir.file("broken.layout.json"), "{ \"root\": [");
    testsupport::writeFile(dir.file("rootless.layout.json"), "{ \"size\": [1, 2] }");
    // No file at all, JSON cut short, and valid JSON without a root. Each must still give a
    // childless node and a timeline of length 0.
    for (const char* name : {"missing.csb", "broken.csb", "rootless.csb"}) {
        std::vector<std::string> lines;
        setLogSink([&](const std::string& l) { lines.push_back(l); });
        Node* node = LayoutLoader::createNode(name);
        Timeline* timeline = LayoutLoader::createTimeline(name);
        setLogSink(nullptr);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->getChildrenCount(), 0u) << name;
        EXPECT_EQ(timeline->getDuration(), 0) << name;
        EXPECT_FALSE(lines.empty()) << name;
    }
}

TEST_F(Layouts, TimelinePlaysRangesAndCallsBackOnTheLastFrame) {
    Node* root = LayoutLoader::createNode("MainScene.csb");
    // The tree joins the running scene, so that the director's steps reach the timeline run on it.
    scene->addChild(root);
    Timeline* timeline = LayoutLoader::createTimeline("MainScene.csb");
    root->runAction(timeline);
    Node* top = root->getChildByName("top");
    int lastFrames = 0;
    timeline->setLastFrameCallFunc([&] { ++lastFrames; });

    timeline->gotoFrameAndPlay(0, 20, false);
    // No step has been taken yet: starting to play applies the first frame at once.
    EXPECT_EQ(top->getPosition(), Vec2(0, 800));
    EXPECT_FALSE(top->isVisible());
    Director::getInstance()->step(5);  // frame 5
    // A quarter of the way from frame 0 to frame 20: 800 - 100 * 5 / 20 = 775, and the opacity is
    // 255 * 5 / 20 = 63.75.
    EXPECT_NEAR(top->getPositionY(), 775, 0.01f);
    EXPECT_NEAR(top->getOpacity(), 64, 1);
    // Visibility is not blended; the value of frame 0 holds until the key at frame 10.
    EXPECT_FALSE(top->isVisible());
    Director::getInstance()->step(5);  // frame 10
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(lastFrames, 0);
    Director::getInstance()->step(10);  // frame 20: the end of the range
    EXPECT_EQ(lastFrames, 1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(top->getPosition(), Vec2(0, 700));
    Director::getInstance()->step(30);
    // A finished range stays finished: thirty more steps bring no second callback.
    EXPECT_EQ(lastFrames, 1);

    // Looped: the callback comes at every pass over the last frame.
    timeline->gotoFrameAndPlay(0, 10, true);
    // The range is 10 frames long, so 35 steps are three full passes and 5 frames more. Three
    // callbacks join the earlier one to make 4, and the current frame is 5.
    Director::getInstance()->step(35);
    EXPECT_EQ(lastFrames, 4);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
}

// A tree nested `levels` deep, one node a level.
std::string nestedLayout(int levels) {
    std::string text = R"({"root":)";
    for (int i = 0; i < levels; ++i) {
        text += R"({"type":"Node","name":"n)" + std::to_string(i) + R"(","children":[)";
    }
    // The innermost node is an empty object, so the text holds one node more than the number of
    // levels asked for.
    text += "{}";
    for (int i = 0; i < levels; ++i) {
        // Closes one children array and the node around it, undoing one pass of the first loop.
        text += "]}";
    }
    return text + "}";
}

// A tree nothing can do without is whole or refused: a cut tree is never handed out.
TEST_F(Layouts, AWholeTreeIsRefusedWhenBrokenOrTooDeep) {
    // The problem is a fragment to look for in the reported message. The limit lies between 64 and
    // 65 levels; at 2000 the text is turned down as no layout file at all, not with the message
    // about depth.
    struct Case {
        const char* what;
        std::string text;
        const char* problem;  // empty: the tree is whole
    } cases[] = {
        {"the sample", kSample, ""},
        {"64 levels", nestedLayout(64), ""},
        {"65 levels", nestedLayout(65), "nested deeper than 64 levels"},
        {"2000 levels", nestedLayout(2000), "not a layout file"},
        {"broken", "{ \"root\": [", "not a layout file"},
        {"rootless", "{ \"size\": [1, 2] }", "not a layout file"},
        {"empty", "", "cannot be read"},
    };
    setLogSink([](const std::string&) {});
    for (const Case& c : cases) {
        std::string problem;
        Node* root = LayoutLoader::createWholeNodeFromString(c.text, c.what, &problem);
        // Tests the first character, as comparing the pointer would say nothing about the text.
        if (*c.problem == '\0') {
            EXPECT_NE(root, nullptr) << c.what << ": " << problem;
            // Success must also leave the message empty, so a caller never sees a reason beside a
            // valid tree.
            EXPECT_EQ(problem, "") << c.what;
        } else {
            EXPECT_EQ(root, nullptr) << c.what;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
        }
    }
    std::string problem;
    // The variant that takes a file name follows the same rule: null for a missing file, where
    // createNode would return an empty node.
    EXPECT_EQ(LayoutLoader::createWholeNode("missing.csb", &problem), nullptr);
    EXPECT_NE(LayoutLoader::createWholeNode("MainScene.csb", &problem), nullptr) << problem;
    setLogSink(nullptr);
}

TEST_F(Layouts, OddValuesAreSkippedOrClamped) {
    std::string deep = R"({"root":)";
    // 200 levels are well over the limit of 64. The lenient loader is expected to cut such a tree,
    // where the whole-tree calls refuse it.
    for (int i = 0; i < 200; ++i) {
        deep += R"({"type":"Node","name":"n)" + std::to_string(i) + R"(","children":[)";
    }
    deep += "{}";
    for (int i = 0; i < 200; ++i) {
        deep += "]}";
    }
    deep += "}";
    setLogSink([](const std::string&) {});
    Node* root = LayoutLoader::createNodeFromString(deep, "deep");
    // Wrong types sit beside numbers out of range: the former are ignored, the latter clamped.
    Node* odd = LayoutLoader::createNodeFromString(
        R"({"root":{"type":"ImageView","textureRect":["a",1,2,3],"color":[1e30,-5,2.5],
            "opacity":900,"position":"here","scale":[1],"children":[3,{"type":"Text"}]}})",
        "odd");
    // Only the duration is well formed; the huge frame number, the fractional one and the bare
    // string must not stop the timeline from loading.
    Timeline* t = LayoutLoader::createTimelineFromString(
        R"({"root":{},"timeline":{"duration":10,"tracks":[{"node":"x","frames":[{"frame":1e300},
            {"frame":2.5,"opacity":"x"},"junk"]}]}})",
        "odd timeline");
    setLogSink(nullptr);
    int depth = 0;
    // Follows the first child down to a node without children, counting the steps.
    for (Node* n = root; n->getChildrenCount() > 0; n = n->getChildren().front()) {
        ++depth;
    }
    EXPECT_LE(depth, 65);
    // The lower bound shows that the tree was cut near the limit and not dropped altogether.
    EXPECT_GE(depth, 60);
    // 1e30 is clamped to 255, -5 to 0, and 2.5 loses its fraction.
    EXPECT_EQ(odd->getColor(), (Color3B{255, 0, 2}));
    EXPECT_EQ(odd->getOpacity(), 255);
    // A string is no position, so the node keeps the default at the origin.
    EXPECT_EQ(odd->getPosition(), Vec2());
    // The bare number 3 is skipped and the Text after it is kept.
    EXPECT_EQ(odd->getChildrenCount(), 1u);
    EXPECT_EQ(t->getDuration(), 10);
}
