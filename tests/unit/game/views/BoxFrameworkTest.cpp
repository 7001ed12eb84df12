/*
 * Drives the box layers, the toast and the loading view through the engine's own touch, key and
 * frame handling, then checks what is left on screen. Most tests start from the fixture's new
 * scene: createBox puts a box and its mask on a layer, showBox opens it, advance lets the opening
 * animation run, and tap sends a touch to a button. Results are read back from the layer's
 * getBoxes, whose pairs run from the oldest box to the newest. Closing takes effect at once, but
 * the box object is only released at the end of a frame, which is why several tests advance a
 * little after closing one.
 */
#include <gmock/gmock.h>

#include <vector>

#include "../../component/bridge/RecordingTransport.h"
#include "ViewFixture.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "views/ConfirmBoxView.h"
#include "views/LoadingView.h"
#include "views/TipsView.h"
#include "views/boxes/ChargeBoxView.h"
#include "views/boxes/GoodsConfromBoxView.h"
#include "views/boxes/OrderBoxView.h"
#include "views/boxes/UnLockBuildingBoxView.h"

namespace views_test {
namespace {

template <class T>
std::vector<int> maskZ(BoxView<T>* layer) {
    std::vector<int> z;
    for (const auto& [box, mask] : layer->getBoxes()) {
        z.push_back(mask->getLocalZOrder());
    }
    return z;
}

template <class T>
std::vector<int> boxZ(BoxView<T>* layer) {
    std::vector<int> z;
    for (const auto& [box, mask] : layer->getBoxes()) {
        z.push_back(box->getLocalZOrder());
    }
    return z;
}

// Mask opacity in stack order. 0 is a mask that is present but does not darken, 128 the one that
// does, so a covered box still has an entry here.
template <class T>
std::vector<int> maskOpacity(BoxView<T>* layer) {
    std::vector<int> opacity;
    for (const auto& [box, mask] : layer->getBoxes()) {
        opacity.push_back(mask->getOpacity());
    }
    return opacity;
}

// A plain box of the normal layer: it grows open and then gets the close button.
class SampleBox : public BaseNormalBoxView {
  public:
    BZ_BOX_CREATE_FUNC(SampleBox)
    void showBox() { scaleOut(); }
    // The button exists only once the opening has ended, so a test must advance past the animation
    // before it looks up btnClose.
    void onOpenAnimationFinished() override { addButtonClose(); }

  protected:
    // Protected, so the tests cannot construct a SampleBox directly; they ask a layer's createBox
    // for one.
    SampleBox() = default;
};

// Gives null both when no node has the name and when the node found is not a button, so a caller
// that has not checked the result relies on the layout having it.
engine::ui::Button* button(engine::Node* root, const char* name) {
    return dynamic_cast<engine::ui::Button*>(root->findChildByName(name));
}

// Presses and releases through the stage's dispatcher instead of calling the button, so masks and
// a disabled state have their say. The point is worked out once, before the press, so both phases
// land on the same spot even if the press changes the node. The node must not be null.
void tap(engine::Node* node) {
    const engine::Vec2 at = node->convertToWorldSpaceAR({0, 0});
    auto* dispatcher = engine::Stage::getInstance()->getEventDispatcher();
    dispatcher->dispatchTouch(engine::TouchPhase::Began, 0, at);
    dispatcher->dispatchTouch(engine::TouchPhase::Ended, 0, at);
}

using BoxFramework = ViewTest;

TEST_F(BoxFramework, StackedBoxesGetTheirOwnMasksAndOnlyTheNewestDarkens) {
    auto* layer = scene->normalBoxes;
    std::vector<BaseNormalBoxView*> boxes;
    for (int i = 0; i < 3; ++i) {
        auto* box = layer->createBox<SampleBox>();
        ASSERT_NE(box, nullptr);
        box->showBox();
        boxes.push_back(box);
    }
    EXPECT_THAT(maskZ(layer), ::testing::ElementsAre(1, 2, 3));
    // Each box sits one above its own mask, and each new pair starts one higher. The second mask
    // therefore shares z 2 with the first box, and z-order alone does not separate those two.
    EXPECT_THAT(boxZ(layer), ::testing::ElementsAre(2, 3, 4));
    EXPECT_THAT(maskOpacity(layer), ::testing::ElementsAre(0, 0, 128));

    // Any removal closes the box with its mask; the one below darkens the screen again.
    boxes[2]->removeFromParent();
    // Boxes and masks are both children of the layer: two boxes left, with two masks, make 4.
    EXPECT_EQ(layer->getChildrenCount(), 4u);
    EXPECT_THAT(maskOpacity(layer), ::testing::ElementsAre(0, 128));
    // Removal without cleanup has to drop the mask as well. The middle box is left and keeps its z
    // of 3; the stack is not renumbered.
    boxes[0]->removeFromParentAndCleanup(false);
    EXPECT_THAT(boxZ(layer), ::testing::ElementsAre(3));
    EXPECT_THAT(maskOpacity(layer), ::testing::ElementsAre(128));

    // A closed box is no longer on the layer: closing it again removes nothing.
    const std::size_t before = layer->getChildrenCount();
    // No frame has run since this box was closed, so it has not been released and the pointer can
    // still be used. An advance before this line would leave it dangling.
    boxes[2]->removeFromParent();
    EXPECT_EQ(layer->getChildrenCount(), before);
}

TEST_F(BoxFramework, TopBoxOverNormalBoxKeepsBothMasks) {
    auto* normal = scene->normalBoxes->createBox<OrderBoxView>();
    ASSERT_NE(normal, nullptr);
    normal->showBox(nullptr);
    auto* top = scene->topBoxes->createBox<ConfirmBoxView>();
    ASSERT_NE(top, nullptr);
    top->showBox("sure?", [](void*) {});

    // Each layer darkens for its own newest box, so opening the top box does not clear the normal
    // layer's mask, and z-orders on the top layer start again from 1.
    EXPECT_THAT(maskOpacity(scene->normalBoxes), ::testing::ElementsAre(128));
    EXPECT_THAT(maskOpacity(scene->topBoxes), ::testing::ElementsAre(128));
    EXPECT_THAT(maskZ(scene->topBoxes), ::testing::ElementsAre(1));
    EXPECT_GT(scene->topBoxes->getLocalZOrder(), scene->normalBoxes->getLocalZOrder());

    // A touch outside both boxes stops at the top mask: nothing underneath reacts.
    advance(0.5f);
    bool reached = false;
    // Stands in for whatever lies under the boxes: if the top mask let the touch through, this
    // listener would set reached.
    auto* below = engine::EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&reached](engine::Touch*, engine::Node*) {
        reached = true;
        return true;
    };
    engine::Stage::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(below, 5);
    engine::Stage::getInstance()->getEventDispatcher()->dispatchTouch(engine::TouchPhase::Began, 1,
                                                                      {20, 20});
    EXPECT_FALSE(reached);
}

TEST_F(BoxFramework, CloseButtonClosesTheBox) {
    auto* box = scene->normalBoxes->createBox<SampleBox>();
    ASSERT_NE(box, nullptr);
    box->showBox();
    advance(0.5f);  // the opening animation ends
    EXPECT_FLOAT_EQ(box->getScale(), 1.0f);
    tap(box->getChildByName("btnClose"));
    // The layer forgets the box during the tap itself, before another frame runs.
    EXPECT_EQ(scene->normalBoxes->size(), 0u);
    advance(0.1f);  // the closed box is released at the end of the frame
}

TEST_F(BoxFramework, SingleInstanceBoxWhileOneIsOpen) {
    auto* first = scene->normalBoxes->createBox<ChargeBoxView>();
    ASSERT_NE(first, nullptr);
    // A second request while one is open gives null and leaves the first box in place.
    EXPECT_EQ(scene->normalBoxes->createBox<ChargeBoxView>(), nullptr);
    EXPECT_EQ(scene->normalBoxes->size(), 1u);
    first->removeFromParent();
    advance(0.1f);
    // Checked after a frame, because closing only takes the box off the layer; once it is
    // released, a new one can be made.
    EXPECT_EQ(ChargeBoxView::live(), nullptr);
    EXPECT_NE(scene->normalBoxes->createBox<ChargeBoxView>(), nullptr);
}

TEST_F(BoxFramework, BoxActionsRunTheirCallbacksOnce) {
    int confirmed = 0;
    auto* lack = scene->topBoxes->createBox<GoodsConfromBoxView>();
    ASSERT_NE(lack, nullptr);
    lack->showCoinBox(180, 9, [&confirmed](void*) { ++confirmed; });
    advance(0.5f);
    tap(lack->findChildByName("btnOk"));
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(scene->topBoxes->size(), 0u);

    // An unlock announcement hands over to the next one from its callback.
    int announced = 0;
    // The lambda captures next by reference so that it can pass itself on, so next and announced
    // must outlive every box that may still call it. Closing the first box makes announced 1 and
    // opens the second, closing the second makes it 2 and opens the third, and the third makes it
    // 3 and opens nothing.
    std::function<void(void*)> next = [&](void*) {
        if (++announced < 3) {
            scene->topBoxes->createBox<UnLockBuildingBoxView>()->showBox(nullptr, next);
        }
    };
    scene->topBoxes->createBox<UnLockBuildingBoxView>()->showBox(nullptr, next);
    for (int i = 0; i < 3; ++i) {
        // Exactly one box each time round: the closed one is gone and its successor is already on
        // the layer.
        ASSERT_EQ(scene->topBoxes->size(), 1u);
        auto* box = dynamic_cast<UnLockBuildingBoxView*>(scene->topBoxes->getBoxes().back().first);
        box->closePopup(nullptr);
        advance(0.1f);
    }
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(scene->topBoxes->size(), 0u);
}

TEST_F(BoxFramework, LoadingViewCountsShows) {
    struct Case {
        const char* steps;  // s: show, h: hide
        bool visible;
        int count;
    };
    // The expected counts fit a hide that takes off two shows and stops at zero: "sssh" leaves 3 -
    // 2 = 1 and stays visible, "ssh" leaves 0, and "sh" and "h" do not go below 0.
    const Case cases[] = {
        {"ssh", false, 0}, {"sh", false, 0}, {"h", false, 0},
        {"s", true, 1},    {"sss", true, 3}, {"sssh", true, 1},
    };
    for (const Case& c : cases) {
        // A new view for each case, so no count carries over from the one before.
        auto* loading = LoadingView::create();
        ASSERT_NE(loading, nullptr);
        scene->addChild(loading);
        for (const char* step = c.steps; *step != '\0'; ++step) {
            *step == 's' ? loading->show() : loading->hide();
        }
        EXPECT_EQ(loading->isVisible(), c.visible) << c.steps;
        EXPECT_EQ(loading->isTouchBlocking(), c.visible) << c.steps;
        EXPECT_EQ(loading->getShowCount(), c.count) << c.steps;
        loading->removeFromParent();
    }
}

TEST_F(BoxFramework, SecondToastRestartsFromTheTop) {
    TipsView* tips = scene->getTips();
    const float top = 800;
    tips->show("first");
    advance(1.0f);
    EXPECT_FLOAT_EQ(tips->getBanner()->getPositionY(), top - TipsView::kBannerHeight);
    tips->show("second");
    EXPECT_EQ(tips->getText(), "second");
    // A new show puts the banner back at its starting place at once, although the first toast was
    // already resting lower.
    EXPECT_FLOAT_EQ(tips->getBanner()->getPositionY(), top);
    advance(2.1f);  // the first toast would be gone by now; the second still shows
    EXPECT_TRUE(tips->isShowing());
    EXPECT_FLOAT_EQ(tips->getBanner()->getPositionY(), top - TipsView::kBannerHeight);
    // That makes 2.25 s since the second show, so a toast must end between 2.1 s and 2.25 s after
    // it was asked for.
    advance(0.15f);
    EXPECT_FALSE(tips->isShowing());
    EXPECT_FLOAT_EQ(tips->getBanner()->getPositionY(), top);
}

// Where the banner rests on an 800-point screen, spanning x 30-450, for what it must leave free.
TEST(ToastPlace, HighestClearPlaceElseBelowTheTitle) {
    using R = engine::Rect;
    // The y values are the banner's lower edge: at top its upper edge touches 800, and at 730 -
    // below it ends kClearance under a title whose lower edge is 730.
    const float top = 800 - TipsView::kBannerHeight;
    const float below = TipsView::kClearance + TipsView::kBannerHeight;
    struct Case {
        const char* what;
        std::vector<R> keep;
        float titleBottom;
        float y;
    };
    // Rectangles are x, y, width, height. The side strips cover x 455-480 and 0-25, so they miss
    // the banner's 30-450. The cards reach up to 694, leaving 36 points under the title, too few,
    // so the banner goes below 566. In the last case the gaps are 10 points each and the place
    // under the title wins despite the cards there.
    const Case cases[] = {
        {"nothing open", {}, 800, top},
        {"a small box in the middle", {{100, 300, 280, 200}}, 800, top},
        {"beside the banner", {{455, 700, 25, 100}, {0, 700, 25, 100}}, 800, top},
        {"a title band at the top", {{90, 730, 300, 64}}, 730, 730 - below},
        {"title, then a row of cards", {{90, 730, 300, 64}, {40, 566, 400, 128}}, 730, 566 - below},
        {"no room anywhere",
         {{90, 730, 300, 64}, {40, 600, 400, 120}, {40, 400, 400, 190}, {40, 0, 400, 390}},
         730,
         730 - below},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(TipsView::restingY(800, 30, 450, c.keep, c.titleBottom), c.y) << c.what;
    }
}

// The toast's words are dark on its light banner and keep clear of the face on its left.
TEST_F(BoxFramework, ToastWordsAreDarkAndClearOfTheFace) {
    engine::Node* banner = scene->getTips()->getBanner();
    auto* icon = banner->getChildByName("icon");
    auto* text = dynamic_cast<engine::Label*>(banner->getChildByName("text"));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(text, nullptr);
    // Both boxes are in the banner's coordinates, so they can be compared with each other and with
    // the banner's width.
    const engine::Rect face = icon->getBoundingBox();
    const engine::Rect words = text->getBoundingBox();
    EXPECT_GE(words.getMinX(), face.getMaxX());
    EXPECT_LE(words.getMaxX(), TipsView::kBannerWidth);
    const engine::Color4B c = text->getTextColor();
    // Weighted brightness from 0 for black to 255 for white; a mid grey of 128 would already fail.
    EXPECT_LT(0.299 * c.r + 0.587 * c.g + 0.114 * c.b, 100);
}

TEST_F(BoxFramework, ConfirmHoldsOkForOneAndAHalfTimesTheWait) {
    auto* box = scene->topBoxes->createBox<ConfirmBoxView>();
    ASSERT_NE(box, nullptr);
    box->showBox("wait", 2.0f);
    engine::ui::Button* ok = button(box, "btnOk");
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(button(box, "btnCancel")->isVisible());
    EXPECT_FALSE(ok->isEnabled());
    // A wait of 2 s holds the button for 3 s: still disabled at 2.9 s, enabled by 3.1 s.
    advance(2.9f);
    EXPECT_FALSE(ok->isEnabled());
    tap(ok);
    EXPECT_EQ(scene->topBoxes->size(), 1u) << "a disabled OK does not close the box";
    advance(0.2f);
    EXPECT_TRUE(ok->isEnabled());
    tap(ok);
    EXPECT_EQ(scene->topBoxes->size(), 0u);
}

TEST_F(BoxFramework, ConfirmRunsTheChosenActionAndCloses) {
    for (const char* pressed : {"btnOk", "btnCancel"}) {
        int ok = 0;
        int cancel = 0;
        auto* box = scene->topBoxes->createBox<ConfirmBoxView>();
        ASSERT_NE(box, nullptr);
        box->showBox(
            "sure?", [&ok](void*) { ++ok; }, [&cancel](void*) { ++cancel; });
        advance(0.5f);
        EXPECT_TRUE(button(box, "btnCancel")->isVisible());
        tap(button(box, pressed));
        // Wrapping the literal in std::string compares the characters; two plain char pointers
        // would compare addresses.
        EXPECT_EQ(ok, pressed == std::string("btnOk") ? 1 : 0) << pressed;
        EXPECT_EQ(cancel, pressed == std::string("btnCancel") ? 1 : 0) << pressed;
        EXPECT_EQ(scene->topBoxes->size(), 0u) << pressed;
        advance(0.1f);
    }
}

TEST_F(BoxFramework, ConfirmWithoutItsLayoutIsNotShown) {
    // Replaces the fixture's layout path, so the box cannot find its layout. The scene was already
    // built in SetUp and is not affected.
    engine::FileUtils::getInstance()->setSearchPaths({repoDir() + "content/configures/"});
    EXPECT_EQ(scene->topBoxes->createBox<ConfirmBoxView>(), nullptr);
    EXPECT_EQ(scene->topBoxes->size(), 0u);
    // No mask may stay behind either, as it would be a child of the layer.
    EXPECT_EQ(scene->topBoxes->getChildrenCount(), 0u);
}

TEST_F(BoxFramework, BackKeySendsBackClickAndLeavesBoxesOpen) {
    auto log = std::make_shared<RecordingTransport::Log>();
    NativeInvoker::getInstance()->reset();
    NativeInvoker::getInstance()->setTransport(std::make_unique<RecordingTransport>(log));
    // A scene made but not on the stage stays silent.
    BaseSceneView* offStage = BaseSceneView::create();
    // Held by hand because nothing else keeps this scene through the frame stepped below; the
    // release at the end matches it.
    offStage->retain();
    scene->normalBoxes->createBox<SampleBox>()->showBox();

    auto* dispatcher = engine::Stage::getInstance()->getEventDispatcher();
    dispatcher->dispatchKey(engine::KeyCode::Back, true);
    dispatcher->dispatchKey(engine::KeyCode::Back, false);
    dispatcher->dispatchKey(engine::KeyCode::Other, false);
    engine::Director::getInstance()->step();

    // One message from three key events and two scenes: the press and release of Back count once,
    // the other key sends nothing, and the scene off the stage adds none.
    ASSERT_EQ(log->async.size(), 1u);
    EXPECT_NE(log->async[0].find("\"eventName\":\"backClick\""), std::string::npos)
        << log->async[0];
    EXPECT_EQ(scene->normalBoxes->size(), 1u);
    offStage->release();
    // The invoker is shared and outlives this test, so later messages go to a fresh log.
    NativeInvoker::getInstance()->setTransport(
        std::make_unique<RecordingTransport>(std::make_shared<RecordingTransport::Log>()));
}

}  // namespace
}  // namespace views_test
