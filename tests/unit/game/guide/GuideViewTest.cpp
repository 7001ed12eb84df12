#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../controllers/ControllerFixture.h"
#include "controllers/SystemController.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/View.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "models/FactoryInfo.h"
#include "models/OrderFactoryInfo.h"
#include "views/BuildingSceneView.h"
#include "views/ResourceManager.h"
#include "views/boxes/FactoryBoxView.h"
#include "views/boxes/OrderBoxView.h"
#include "views/guide/GuideView.h"

// The tutorial over the real building scene of a new player. Beneath the guide (and above the
// tower) a probe claims whatever touch the guide lets through, so each test sees exactly which
// taps reach the game.

namespace {

// The tests index kPlan by step number, so its entries must stay in step order with none left out.
// A new step in the guide needs a new entry here, as the table's size is compared with the guide's
// own list.
struct StepTarget {
    int step;
    engine::Rect rect;
    const char* picture;  // shown with the step, null when the text picture is hidden
};

// The plan's rectangles (docs/tutorial.md), which the screens' widgets were placed under.
const std::vector<StepTarget> kPlan = {
    {0, {30, 360, 400, 150}, "guide/guide0001.png"},
    {1, {43, 520, 394, 170}, nullptr},
    {2, {30, 360, 400, 150}, nullptr},
    {3, {145, 412, 185, 44}, "guide/guide0003.png"},
    {4, {20, 360, 420, 150}, "guide/guide0004.png"},
    {5, {215, 195, 50, 50}, nullptr},
    {6, {215, 195, 50, 50}, nullptr},
    {7, {20, 360, 420, 150}, "guide/guide0005.png"},
    {8, {140, 430, 200, 50}, "guide/guide0018.png"},
    {9, {140, 430, 200, 50}, "guide/guide0018.png"},
    {10, {140, 430, 200, 50}, "guide/guide0018.png"},
    {11, {140, 430, 200, 50}, "guide/guide0018.png"},
    {12, {36, 522, 98, 44}, "guide/guide0006.png"},
    {13, {214, 13, 52, 52}, nullptr},
    {14, {20, 360, 420, 150}, "guide/guide0007.png"},
    {15, {350, 110, 100, 90}, "guide/guide0008.png"},
    {16, {238, 166, 150, 65}, nullptr},
    {17, {350, 110, 100, 90}, nullptr},
    {18, {245, 171, 140, 55}, "guide/guide0011.png"},
    {19, {214, 13, 52, 52}, nullptr},
    {20, {100, 185, 160, 140}, "guide/guide0012.png"},
    {21, {65, 573, 360, 55}, nullptr},
    {22, {75, 455, 320, 60}, nullptr},
    {23, {65, 568, 360, 55}, nullptr},
    {24, {263, 110, 140, 46}, "guide/guide0013.png"},
    {25, {214, 13, 52, 52}, nullptr},
    {26, {20, 360, 420, 150}, "guide/guide0014.png"},
    {27, {54, 430, 48, 53}, nullptr},
    {28, {55, 568, 370, 65}, "guide/guide0015.png"},
    {29, {214, 13, 52, 52}, "guide/guide0016.png"},
};

// How long a step keeps every touch off when it starts.
float holdSeconds(int step) {
    switch (step) {
        case 5:
            return 1.5f;
        case 6:
        case 7:
            return 0.3f;
        case 17:
            // This wait follows the loaded configuration, so Configures::system must be filled
            // before the function is called for step 17.
            return static_cast<float>(Configures::system->sendingOrderMaxTime) + 0.5f;
        case 23:
            return 3.5f;
        default:
            return 0;
    }
}

// A node whose listener sits between the guide and the game and records what it gets.
class Probe : public engine::Node {
  public:
    static Probe* create() {
        auto* probe = new Probe();
        probe->autorelease();
        probe->listener_ = engine::EventListenerTouchOneByOne::create();
        probe->listener_->setSwallowTouches(true);
        // Returning true claims the touch, which is what brings the matching end of the touch to
        // this listener. With swallowing on, the tower below gets neither half of the tap.
        probe->listener_->onTouchBegan = [probe](engine::Touch* t, engine::Node*) {
            probe->began.push_back(t->getLocation());
            return true;
        };
        probe->listener_->onTouchEnded = [probe](engine::Touch* t, engine::Node*) {
            probe->ended.push_back(t->getLocation());
        };
        // With scene graph priority the order of listeners follows the drawing order of their
        // nodes, so the place where the probe is added as a child decides what it can intercept.
        engine::Stage::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            probe->listener_, probe);
        return probe;
    }
    ~Probe() override {
        // The callbacks hold a plain pointer to this probe, so the listener has to leave the
        // dispatcher before the probe is gone.
        engine::Stage::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    }
    std::vector<engine::Vec2> began;
    std::vector<engine::Vec2> ended;

  private:
    Probe() = default;
    engine::EventListenerTouchOneByOne* listener_ = nullptr;
};

// Compares each component with a tolerance of 0.01, since positions that went through float
// arithmetic need not match the table exactly.
bool sameRect(const engine::Rect& a, const engine::Rect& b) {
    return std::abs(a.origin.x - b.origin.x) < 0.01f && std::abs(a.origin.y - b.origin.y) < 0.01f &&
           std::abs(a.size.width - b.size.width) < 0.01f &&
           std::abs(a.size.height - b.size.height) < 0.01f;
}

std::string describe(const engine::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", static_cast<double>(r.origin.x),
                  static_cast<double>(r.origin.y), static_cast<double>(r.size.width),
                  static_cast<double>(r.size.height));
    return text;
}

// One point outside the rectangle, on the side with room for it.
engine::Vec2 justOutside(const engine::Rect& r) {
    // For step 0 the right edge is 30 + 400 = 430, and 431 is still on the 480 wide screen, so the
    // point is (431, 435). A rectangle that reaches x 479 or more gets a point left of it instead.
    return r.getMaxX() + 1 < 480 ? engine::Vec2{r.getMaxX() + 1, r.getMidY()}
                                 : engine::Vec2{r.getMinX() - 1, r.getMidY()};
}

class GuideViewTest : public controllers_test::ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        auto view = engine::View::createHeadless(480, 800);
        view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::FixedWidth);
        engine::Stage::getInstance()->setView(std::move(view));
        engine::FileUtils::getInstance()->setSearchPaths(
            {controllers_test::repoDir() + "content/layouts/", BZ_RESOURCE_DIR "/"});
        auto* resources = ResourceManager::getInstance();
        if (resources->mainLayout != nullptr) {
            resources->mainLayout->release();
        }
        resources->mainLayout = engine::LayoutLoader::createNode(ResourceManager::kMainLayout);
        resources->mainLayout->retain();

        Controllers::system = new SystemController();
        loadState(initialState());
        ASSERT_FALSE(account().isGuideFinish());
        main = BuildingSceneView::create();
        ASSERT_NE(main, nullptr) << ::testing::PrintToString(logLines);
        engine::Stage::getInstance()->runWithScene(main);
        scene = main;
        step(2);
        main->showGuide();
        guide = main->getGuideView();
        ASSERT_NE(guide, nullptr);
        // The probe stands in for every box and floor: each step's widget is always there.
        guide->setReadyCheck([](int) { return true; });
        probe = Probe::create();
        // Between the box layers and the guide in drawing order.
        main->addChild(probe, BuildingSceneView::kGuideZ - 1);
        step(1);
    }

    // The new player's state; a test may start the tower further on.
    virtual std::string initialState() const {
        // SetUp runs after the fixture is fully constructed, so its virtual call reaches the
        // override of a derived fixture.
        return testsupport::readFile(controllers_test::repoDir() +
                                     "content/configures/config_default.json");
    }

    static void step(unsigned frames) { engine::Director::getInstance()->step(frames); }
    static void advance(float seconds) { engine::Director::getInstance()->advance(seconds); }
    static void touch(engine::TouchPhase phase, engine::Vec2 at) {
        engine::Stage::getInstance()->getEventDispatcher()->dispatchTouch(phase, 0, at);
    }
    // Both halves of the tap are dispatched with no frame between them. Tests can therefore read
    // the guide's step and the probe's records right after the call.
    static void tapAt(engine::Vec2 at) {
        touch(engine::TouchPhase::Began, at);
        touch(engine::TouchPhase::Ended, at);
    }
    // Taps the middle of the current step's rectangle and lets its wait pass.
    void tapStep() {
        // The step is read before the tap, because the tap itself moves the guide on and the
        // rectangle and the wait must both come from the old number.
        const int now = guide->getStep();
        tapAt(kPlan[static_cast<std::size_t>(now)].rect.origin +
              engine::Vec2{kPlan[static_cast<std::size_t>(now)].rect.size.width / 2,
                           kPlan[static_cast<std::size_t>(now)].rect.size.height / 2});
        // Leaving step 4 waits 1.5 + 0.2 = 1.7 seconds, which outlasts step 5's hold. After step
        // 29 the number 30 takes the default of 0, so only 0.2 seconds pass, and the guide pointer
        // is not used again here.
        advance(holdSeconds(now + 1) + 0.2f);
    }
    void walkTo(int target) {
        // Only goes forward: a target already reached returns at once. Each tap has to advance the
        // guide for the loop to end, so touches must be on when it is called.
        while (guide != nullptr && guide->getStep() < target) {
            tapStep();
        }
    }
    bool touchesOn() const {
        // This is the dispatcher's own switch, which covers all listeners and not just those of
        // the guide.
        return engine::Stage::getInstance()->getEventDispatcher()->isEnabled();
    }
    engine::Rect hole() const {
        // Reads the hole node's position as its lower left corner, which is the form the plan's
        // rectangles have.
        return {guide->getHole()->getPosition(), guide->getHole()->getContentSize()};
    }

    BuildingSceneView* main = nullptr;
    GuideView* guide = nullptr;
    Probe* probe = nullptr;
};

TEST_F(GuideViewTest, EachStepTakesOneTapInsideItsRectangleAndPassesItOn) {
    EXPECT_EQ(guide->getCover()->getOpacity(), 0) << "the screen is not darkened";
    EXPECT_TRUE(guide->getClip()->isInverted());
    EXPECT_EQ(guide->getClip()->getStencil(), guide->getHole());
    EXPECT_EQ(guide->getStepRects().size(), kPlan.size());
    ASSERT_NE(guide->getSecondPicture(), nullptr);
    EXPECT_EQ(guide->getSecondPicture()->getPosition().y, 590);

    for (const StepTarget& s : kPlan) {
        SCOPED_TRACE("step " + std::to_string(s.step));
        ASSERT_EQ(guide->getStep(), s.step);
        EXPECT_EQ(main->getGuideView(), guide);
        ASSERT_TRUE(touchesOn());
        EXPECT_TRUE(sameRect(guide->getStepRects()[static_cast<std::size_t>(s.step)], s.rect));
        // A fingertip's worth on the phone: the guide passes on no tap outside the rectangle.
        EXPECT_GE(s.rect.size.width, 44);
        EXPECT_GE(s.rect.size.height, 44);
        // Step 3's button lies inside step 2's hole, which stays where it was.
        const engine::Rect holeRect = s.step == 3 ? kPlan[2].rect : s.rect;
        EXPECT_TRUE(sameRect(hole(), holeRect)) << describe(hole());
        ASSERT_NE(guide->getHand(), nullptr);
        EXPECT_TRUE(guide->getHand()->isVisible());
        const bool pictured =
            guide->getTextPicture() != nullptr && guide->getTextPicture()->isVisible();
        EXPECT_EQ(pictured, s.picture != nullptr);
        if (s.picture != nullptr) {
            EXPECT_EQ(guide->getTextPictureFile(), s.picture);
        }
        EXPECT_EQ(s.step == 0, guide->getSecondPicture() != nullptr);
        // Where the hand would hide the words or the countdown of the step, it points up from
        // below or beside them, its fingertip on the target itself.
        static const std::set<int> kPointsInto = {5, 6, 8, 9, 10, 11, 12, 15, 17, 21, 22, 23, 28};
        if (kPointsInto.count(s.step) != 0) {
            EXPECT_TRUE(s.rect.containsPoint(guide->getFingertip()))
                << guide->getFingertip().x << "," << guide->getFingertip().y;
        }

        // One point outside: swallowed, nothing moves on.
        const std::size_t before = probe->ended.size();
        tapAt(justOutside(s.rect));
        EXPECT_EQ(probe->began.size(), before);
        EXPECT_EQ(guide->getStep(), s.step);

        // Inside (a corner): the game gets one whole tap at that very point.
        const engine::Vec2 corner = s.rect.origin + engine::Vec2{1, 1};
        tapAt(corner);
        ASSERT_EQ(probe->ended.size(), before + 1);
        EXPECT_NEAR(probe->ended.back().x, corner.x, 0.01f);
        EXPECT_NEAR(probe->ended.back().y, corner.y, 0.01f);
        if (s.step < 29) {
            EXPECT_EQ(guide->getStep(), s.step + 1);
            advance(holdSeconds(s.step + 1) + 0.2f);
        }
    }
    EXPECT_EQ(main->getGuideView(), nullptr) << "the last tap ends the guide";
}

TEST_F(GuideViewTest, StepTwoLeftAloneForAMinuteSkipsToStepFour) {
    walkTo(2);
    ASSERT_EQ(guide->getStep(), 2);
    EXPECT_NE(guide->getSkipTimer(), 0u);
    // Walking here has already used 0.2 seconds of step 2. The two checks therefore fall 0.3
    // seconds before and 0.7 seconds after kSkipSeconds.
    advance(GuideView::kSkipSeconds - 0.5f);
    EXPECT_EQ(guide->getStep(), 2);
    advance(1);
    EXPECT_EQ(guide->getStep(), 4);
    // A timer number of 0 means that no skip is pending.
    EXPECT_EQ(guide->getSkipTimer(), 0u);
    EXPECT_TRUE(sameRect(hole(), kPlan[4].rect)) << describe(hole());
    EXPECT_EQ(guide->getTextPictureFile(), "guide/guide0004.png");
}

TEST_F(GuideViewTest, ATapWithinTheMinuteCancelsTheSkip) {
    walkTo(2);
    advance(30);
    tapStep();
    ASSERT_EQ(guide->getStep(), 3);
    EXPECT_EQ(guide->getSkipTimer(), 0u);
    // Together with the 30 seconds above, over 70 seconds have passed since step 2 began. A skip
    // timer still running would have fired by now and moved the guide to step 4.
    advance(40);
    EXPECT_EQ(guide->getStep(), 3);
}

TEST_F(GuideViewTest, WaitingStepsKeepEveryTouchOffThenAllowThem) {
    // The numbers must ascend, because one guide serves the whole loop and cannot go back.
    for (const int waiting : {5, 6, 7, 17, 23}) {
        SCOPED_TRACE("step " + std::to_string(waiting));
        const float seconds = holdSeconds(waiting);
        while (guide->getStep() < waiting - 1) {
            tapStep();
        }
        const engine::Rect& r = kPlan[static_cast<std::size_t>(waiting - 1)].rect;
        // Taps directly instead of through tapStep, which would let the wait run out before it can
        // be looked at.
        tapAt({r.getMidX(), r.getMidY()});
        ASSERT_EQ(guide->getStep(), waiting);
        // Counted after the tap that started the wait, since that tap did reach the probe.
        const std::size_t reached = probe->began.size();
        const engine::Rect& target = kPlan[static_cast<std::size_t>(waiting)].rect;
        const engine::Vec2 inside{target.getMidX(), target.getMidY()};

        // Stops 0.2 seconds before the hold ends, and the later advance of 0.4 lands 0.2 seconds
        // after it. For a hold of 0.3 the checks are made at 0.1 and 0.5 seconds.
        advance(seconds - 0.2f);
        EXPECT_FALSE(touchesOn());
        EXPECT_FALSE(guide->getHand()->isVisible());
        tapAt(inside);
        EXPECT_EQ(probe->began.size(), reached) << "nothing reaches the game while it waits";
        EXPECT_EQ(guide->getStep(), waiting);
        // The plan lists no picture for step 17 because this one is up only during the wait; it is
        // hidden again once touches are allowed.
        if (waiting == 17) {
            EXPECT_TRUE(guide->getTextPicture()->isVisible()) << "the trip's picture shows";
            EXPECT_EQ(guide->getTextPictureFile(), "guide/guide0019.png");
        }

        advance(0.4f);
        EXPECT_TRUE(touchesOn());
        EXPECT_TRUE(guide->getHand()->isVisible());
        EXPECT_TRUE(sameRect(hole(), target)) << describe(hole());
        if (waiting == 7) {
            EXPECT_TRUE(guide->getTextPicture()->isVisible());
        }
        if (waiting == 17) {
            EXPECT_FALSE(guide->getTextPicture()->isVisible());
        }
    }
}

TEST_F(GuideViewTest, TheLastStepFinishesTheTutorialAndStartsAutoSave) {
    const std::string save = dir.file(Models::kSaveFile);
    walkTo(29);
    ASSERT_EQ(guide->getStep(), 29);
    EXPECT_EQ(main->getGuideView(), guide);
    EXPECT_EQ(::access(save.c_str(), F_OK), -1) << "nothing is saved during the tutorial";
    // Fifteen seconds is longer than the twelve that bring a save back further down, so an
    // auto-save already running would have left a file.
    advance(15);
    EXPECT_EQ(::access(save.c_str(), F_OK), -1);

    tapStep();
    EXPECT_TRUE(account().isGuideFinish());
    EXPECT_EQ(main->getGuideView(), nullptr);
    EXPECT_FALSE(main->isGuideShown());
    ASSERT_EQ(::access(save.c_str(), F_OK), 0) << "the end of the guide writes the save";
    std::string text;
    // The file is enciphered on disk and has to be turned back into text before it can be parsed
    // as JSON.
    ASSERT_TRUE(Models::decipherSave(testsupport::readFile(save), text));
    rapidjson::Document document;
    document.Parse(text.c_str());
    ASSERT_TRUE(document.IsObject());
    EXPECT_TRUE(document["user"]["guideFinish"].GetBool());

    // Auto-save runs from now on: a save removed comes back within a dozen seconds.
    std::remove(save.c_str());
    advance(12);
    EXPECT_EQ(::access(save.c_str(), F_OK), 0);
    // The next touch reaches the game untouched by the guide.
    const std::size_t reached = probe->began.size();
    // This point lies outside every rectangle of the plan, so a guide still in place would have
    // swallowed the tap.
    tapAt({10, 790});
    EXPECT_EQ(probe->began.size(), reached + 1);
}

// The tower as it stands at step 7, with the real game under the guide.
// A quick player taps each step the moment its line is logged, as the browser's test player
// does: nothing waits for a box to finish opening or closing. Every tap must still do what its
// step asks, and the tutorial must end with the planned account (docs/tutorial.md).
TEST_F(GuideViewTest, AQuickPlayerTappingAsEachStepIsToldGetsThePlannedTutorial) {
    probe->removeFromParent();
    probe = nullptr;
    guide->setReadyCheck(&GuideView::sceneReadyFor);
    std::vector<engine::Vec2> taps;
    std::istringstream script(
        testsupport::readFile(controllers_test::repoDir() + "tests/screens/tutorial/play.txt"));
    for (std::string line; std::getline(script, line);) {
        float x = 0;
        float y = 0;
        if (std::sscanf(line.c_str(), "tap %f %f", &x, &y) == 2) {
            taps.push_back({x, y});
        }
    }
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(GuideView::kStepCount));
    const auto told = [this](int n) {
        const std::string wanted = "GuideView: step " + std::to_string(n) + " takes its tap";
        return std::find(logLines.begin(), logLines.end(), wanted) != logLines.end();
    };
    for (int n = 0; n < GuideView::kStepCount; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        // One frame at a time, for at most half a minute of game time.
        for (int frame = 0; frame < 1800 && !told(n); ++frame) {
            step(1);
        }
        ASSERT_TRUE(told(n)) << "boxes open: " << boxCount() << ", step " << guide->getStep();
        tapAt(taps[static_cast<std::size_t>(n)]);
    }
    advance(2);
    EXPECT_EQ(main->getGuideView(), nullptr);
    EXPECT_TRUE(account().isGuideFinish());
    EXPECT_EQ(account().getCoin(), 308);
    EXPECT_EQ(account().getDiamond(), 48);
}

// The tower as it stands at step 7, with the real game under the guide.
class GuideOverBakeryTest : public GuideViewTest {
  protected:
    // The Bakery built and idle, one roll in the bag.
    std::string initialState() const override {
        std::string state = GuideViewTest::initialState();
        const auto replace = [&state](const std::string& from, const std::string& to) {
            // The match is on exact text, spaces and key order included, and only the first
            // occurrence is replaced. Reformatting the default configuration makes the search
            // fail, which is reported here.
            const std::size_t at = state.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            // Replacing at npos would throw, so a missed search leaves the state as it was after
            // recording the failure.
            if (at != std::string::npos) {
                state.replace(at, from.size(), to);
            }
        };
        replace(R"({"number": 2, "left_time": 0, "activated": false, "key": 13001})",
                R"({"number": 2, "left_time": 0, "activated": true, "key": 11001, "level": 1,
                    "waitingGoods": [null, null, null], "stockingGoods": null, "worker": []})");
        replace(R"("goods": {})", R"("goods": {"102": 1})");
        return state;
    }
};

// Pictures of steps over the real widgets beneath them, written to $BZ_GUIDE_SHOTS (or a
// temporary folder). The cover is darkened here only, so that the hole shows in the picture.
TEST_F(GuideOverBakeryTest, PicturesOfStepsOverTheirWidgets) {
    const char* env = std::getenv("BZ_GUIDE_SHOTS");
    const std::string out = env != nullptr ? env : dir.path();
    // The cast is unchecked and relies on the altered state having put a factory on floor 2.
    auto* bakery = static_cast<FactoryInfo*>(Models::building->getFloor(2));
    guide->getCover()->setOpacity(150);
    struct Shot {
        int step;
        std::function<void()> beneath;  // opens what the step's rectangle covers
    };
    // Steps must ascend, as walkTo only goes forward. A box stays open until a later entry closes
    // it: the one opened at step 8 is still there for step 13. The probe takes the guide's taps,
    // so walking on does not operate the open box.
    const std::vector<Shot> shots = {
        {0, [] {}},
        {8, [this, bakery] { main->normalBoxes->createBox<FactoryBoxView>()->showBox(bakery); }},
        {13, [] {}},
        {15, [this] { closeAllBoxes(); }},
        {16, [this] { main->normalBoxes->createBox<OrderBoxView>()->showBox(Models::order); }},
        {20, [this] { closeAllBoxes(); }},
        {29, [this, bakery] { main->normalBoxes->createBox<FactoryBoxView>()->showBox(bakery); }},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE("step " + std::to_string(shot.step));
        walkTo(shot.step);
        ASSERT_EQ(guide->getStep(), shot.step);
        shot.beneath();
        // Gives a box that was just opened time to settle before the frame is captured.
        advance(1.5f);
        const std::string file = out + "/guide_step" + std::to_string(shot.step) + ".png";
        EXPECT_TRUE(engine::Stage::getInstance()->captureFrame(file));
    }
}

// From step 7 the taps reach the game: the guided floor tap opens the factory box, and only
// step 14's tap collects the rolls lying on the floor.
TEST_F(GuideOverBakeryTest, StepsSevenToFourteenThroughTheRealFactoryBox) {
    auto* bakery = static_cast<FactoryInfo*>(Models::building->getFloor(2));
    walkTo(7);
    // Until now the probe kept the taps from the tower. Removing it lets the following ones
    // through, and the pointer is cleared because the node may be destroyed with its removal.
    probe->removeFromParent();
    probe = nullptr;
    tapStep();
    ASSERT_NE(openBox<FactoryBoxView>(), nullptr) << "a guided factory tap opens its box";
    advance(1);
    walkTo(12);
    // Steps 8 to 11 tap the same rectangle four times. The starting state has three empty waiting
    // places, and all three must now be taken.
    EXPECT_EQ(bakery->getWaitingGoodsCount(), 3);
    tapStep();
    const std::size_t lying = bakery->getStockedGoods().size();
    ASSERT_GT(lying, 0u) << "the first job is done at once";
    tapStep();
    ASSERT_EQ(guide->getStep(), 14);
    EXPECT_EQ(boxCount(), 0u);
    // Read before step 14's tap, so that the rise in the bag can only come from what happens after
    // it.
    const int rolls = account().getGoodsCount(102);
    tapStep();
    EXPECT_EQ(openBox<FactoryBoxView>(), nullptr) << "step 14's tap collects instead";
    EXPECT_LT(bakery->getStockedGoods().size(), lying);
    // The stock on the floor is checked right after the tap, but the bag only after three more
    // seconds, which leaves the roll time to arrive.
    advance(3);
    EXPECT_GT(account().getGoodsCount(102), rolls) << "the roll reached the bag";
}

}  // namespace
