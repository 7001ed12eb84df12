/*
 * Drives the tower's main screen with prepared floor lists and simulated touches, then checks what
 * the player would see and what the game data holds. A test builds a tower through the fixture,
 * usually from a JSON list of floors, lets time pass with step or advance, and reads widgets
 * through tower() and state through Models. Layout sums rest on one grid: 170 points a floor above
 * a 175-point street strip, on a screen usually 800 points high. Pointers taken from tower() are
 * fetched again after a new start, because loops often start a fresh tower for the next case.
 */
#include <SDL.h>

#include <cmath>
#include <vector>

#include "ScreenFixture.h"
#include "configures/Configures.h"
#include "engine/animation/Armature.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "models/FactoryInfo.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderInfo.h"
#include "models/StockingGoodsInfo.h"
#include "models/UserInfo.h"
#include "views/boxes/UnLockBoxView.h"
#include "views/boxes/UnLockBuildingBoxView.h"
#include "views/building/FactoryView.h"
#include "views/building/ResidentView.h"

namespace {

using screen_test::floors;
using screen_test::ScreenTest;

// On the ground-floor scroll floor n spans y = (n - 1) x 170 + 175 to n x 170 + 175.
engine::Vec2 onFloor(unsigned n, float x = 240) {
    // This is the floor's vertical middle: floor 2 gives 170 + 260 = 430, halfway between its
    // edges at 345 and 515, so a tap has 85 points to spare either way.
    return {x, static_cast<float>(n - 1) * 170 + 260};
}

// The first two floors fit in the 800-point window, and from the third on the content gains 170
// points a floor: 3 floors make 970, and 25 make 800 + 23 x 170 = 4710.
TEST_F(ScreenTest, TheInnerContainerGrowsFromTheThirdFloor) {
    struct Case {
        unsigned floorCount;
        float height;
    };
    for (const Case& c : {Case{1, 800}, Case{2, 800}, Case{3, 970}, Case{25, 800 + 23 * 170}}) {
        // The list starts with the ground floor's key, and the loop pads it with one repeated key
        // until it has the wanted length, so a one-floor tower is the ground floor alone.
        std::vector<unsigned> keys{10001};
        while (keys.size() < c.floorCount) {
            keys.push_back(13001);
        }
        ASSERT_NE(startWithFloors(floors(keys)), nullptr);
        EXPECT_FLOAT_EQ(tower()->getMainScroll()->getInnerContainerSize().height, c.height)
            << c.floorCount << " floors";
        EXPECT_FLOAT_EQ(tower()->getRoof()->getPositionY(),
                        static_cast<float>(c.floorCount) * 170 + 305);
        for (unsigned n = 1; n <= c.floorCount; ++n) {
            ASSERT_NE(tower()->getFloorView(n), nullptr)
                << n << " of " << c.floorCount << ::testing::PrintToString(logLines);
            // The order falls as floors rise, from 199 for floor 1 to 175 for floor 25, so no two
            // floors share a value and their overlap does not depend on the order they were added.
            EXPECT_EQ(tower()->getFloorView(n)->getLocalZOrder(), 200 - static_cast<int>(n));
            EXPECT_FLOAT_EQ(tower()->getFloorView(n)->getPositionY(),
                            static_cast<float>(n - 1) * 170);
        }
        // Asking for the floor just above the top one must give null, which callers can test for,
        // and not a stale or neighbouring view.
        EXPECT_EQ(tower()->getFloorView(c.floorCount + 1), nullptr);
    }
}

// The main screen with its pictures hidden under opaque ones left out (the sky behind the
// floors and the street) is the same frame, bit for bit, as with every picture drawn: on the
// ground floor of a working tower (where the floors and the street hide the sky), and scrolled
// to its top, where the sky shows above the roof.
TEST_F(ScreenTest, TheScreenIsTheSameWithHiddenPicturesLeftOut) {
    ASSERT_NE(startWithFloors(floors({10001, 11001, 11002, 11003, 11004, 13001, 13001})), nullptr);
    // Draws one frame and copies it into a plain vector, so that two frames can be compared after
    // the surface is gone.
    auto pixels = [] {
        engine::Stage::getInstance()->drawFrame();
        SDL_Surface* f = engine::Stage::getInstance()->getView()->readPixels();
        std::vector<Uint32> out;
        for (int y = 0; y < f->h; ++y) {
            // The pitch is the length of a row in bytes and may include padding, so the row offset
            // is taken on a byte pointer before the cast to pixels. Copying the width alone keeps
            // padding out of the comparison.
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(f->pixels) +
                                                              y * f->pitch);
            out.insert(out.end(), row, row + f->w);
        }
        // The surface read back belongs to the caller, so it is freed here once its rows are
        // copied.
        SDL_FreeSurface(f);
        return out;
    };
    struct Case {
        const char* where;
        bool skyHidden;
    };
    engine::Stage::setPartialRedraw(false);  // both frames drawn whole
    // The order of the cases matters: both use the same tower, and the second scrolls it away from
    // the ground floor for good.
    for (const Case& c : {Case{"ground floor", true}, Case{"top", false}}) {
        if (!c.skyHidden) {
            tower()->getMainScroll()->jumpToTop();
            step(2);
        }
        const std::vector<Uint32> skipped = pixels();
        // The count describes the last frame drawn, so it has to be read before the next call to
        // pixels() replaces it.
        const unsigned hidden = engine::Stage::getInstance()->getLastFrameCounts().hidden;
        engine::Renderer::setHiddenSkipped(false);
        const std::vector<Uint32> whole = pixels();
        // Skipping is a renderer-wide setting, so it goes back on at once; otherwise the second
        // case would compare two whole frames and prove nothing.
        engine::Renderer::setHiddenSkipped(true);
        if (c.skyHidden) {
            // Without this check the comparison could pass simply because nothing was skipped. At
            // the top no count is demanded, since the sky is in sight there.
            EXPECT_GT(hidden, 0u) << c.where;
        }
        EXPECT_TRUE(skipped == whole) << c.where;
    }
    // This switch is static as well and outlives the tower, so it is restored for the tests that
    // follow.
    engine::Stage::setPartialRedraw(true);
}

// In the floor root's own coordinates floor 1 starts at 430 and floor 2 at 430 + 170 = 600. A
// boundary belongs to the floor above it, and whatever lies below floor 1, however far, gives 0.
TEST_F(ScreenTest, TheFloorIndexFollowsTheFloorRoot) {
    EXPECT_EQ(BuildingView::floorIndexAt(429.9f), 0u);
    EXPECT_EQ(BuildingView::floorIndexAt(430), 1u);
    EXPECT_EQ(BuildingView::floorIndexAt(599.9f), 1u);
    EXPECT_EQ(BuildingView::floorIndexAt(600), 2u);
    EXPECT_EQ(BuildingView::floorIndexAt(-5000), 0u);
}

TEST_F(ScreenTest, TapsReachTheFloorOnlyWhileTheyStayWithinThreePoints) {
    struct Case {
        engine::Vec2 drift;
        bool reaches;
    };
    const Case cases[] = {
        {{0, 0}, true}, {{3, -3}, true}, {{3.5f, 0}, false}, {{0, -4}, false}, {{0, 60}, false}};
    for (const Case& c : cases) {
        // A fresh tower for each case keeps a quick-build button left by an earlier tap from
        // passing for an answer to this one. Floor 2 is the decorating one, with 300 seconds left.
        ASSERT_NE(startWithFloors(floors({10001, 11001, 13001}, 2, 300)), nullptr);
        const float before = tower()->getMainScroll()->getInnerContainerPosition().y;
        tap(onFloor(2), onFloor(2) + c.drift);
        // A decorating floor answers a click with its quick-build button.
        EXPECT_EQ(tower()->getQuickBuildButton() != nullptr, c.reaches)
            << c.drift.x << "," << c.drift.y;
        if (c.drift.y <= -60) {
            EXPECT_NE(tower()->getMainScroll()->getInnerContainerPosition().y, before)
                << "the scroll still follows the finger";
        }
    }
}

TEST_F(ScreenTest, TheQuickBuildButtonSitsOnTheDecoratingFloorAndGoesWithTheNextTap) {
    // On a taller phone too the button stays where the tutorial's step taps (the floors keep
    // their places from the street up).
    useScreen(1040);
    ASSERT_NE(startWithFloors(floors({10001, 11001, 13001}, 2, 300)), nullptr);
    tap(onFloor(2));
    engine::ui::Widget* tall = tower()->getQuickBuildButton();
    ASSERT_NE(tall, nullptr);
    const engine::Rect onTall = worldRect(tall);
    EXPECT_TRUE(covers(onTall, {145, 412, 185, 44}))
        << onTall.origin.x << "," << onTall.origin.y << " on a 1040-point screen";
    useScreen(800);
    ASSERT_NE(startWithFloors(floors({10001, 11001, 13001}, 2, 300)), nullptr);
    tap(onFloor(2));
    engine::ui::Widget* button = tower()->getQuickBuildButton();
    ASSERT_NE(button, nullptr);
    // Being a child of the floor view, the button scrolls with its floor and needs no placing of
    // its own when the tower moves.
    EXPECT_EQ(button->getParent(), tower()->getFloorView(2));
    auto* price = dynamic_cast<engine::ui::TextBMFont*>(button->getChildByName("text"));
    ASSERT_NE(price, nullptr);
    // 300 seconds at the first level's 0.5 diamonds a minute.
    EXPECT_EQ(price->getString(), "3");
    // The tutorial's quick-build step taps x 145-330, y 412-456.
    const engine::Rect at = worldRect(button);
    EXPECT_TRUE(covers(at, {145, 412, 185, 44}))
        << at.origin.x << "," << at.origin.y << " " << at.size.width << "x" << at.size.height;
    // It leaves the floor's state ring (the hammer) in sight.
    engine::Node* ring = tower()->getFloorView(2)->getStateIcon();
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(at.intersectsRect(worldRect(ring)));

    // Keep the button alive past its removal to see that it left the floor.
    button->retain();
    // The touch is split in two so the checks run while the finger is still down: the button must
    // go at the start of the touch, not at its end.
    touch(engine::TouchPhase::Began, onFloor(1));
    EXPECT_EQ(tower()->getQuickBuildButton(), nullptr);
    EXPECT_EQ(button->getParent(), nullptr);
    // Balances the retain above. Until this point the extra reference is what makes reading the
    // detached button's parent valid.
    button->release();
    touch(engine::TouchPhase::Ended, onFloor(1));
}

// The price of skipping a wait, worked out by hand: ceil(seconds x per minute / 60), with the rate
// per second held in single precision (so 300 seconds at 1 a minute come to just over 5).
TEST_F(ScreenTest, SkippingAWaitCostsTheSameForAFloorAJobAndAnOrder) {
    struct Case {
        int seconds;
        const char* perMinute;
        int price;
    };
    // The table covers exact minutes, rounding up and very small rates: 90 s at 3 a minute is 4.5
    // and costs 5, while 59 s at 0.5 is about 0.49 and still costs 1. With 1/60 held slightly too
    // large, the excess rounds away over 60 s, giving 1, but not over 300 s, giving 6.
    const Case cases[] = {{1, "1", 1},     {60, "1", 1},     {61, "1", 2},     {300, "1", 6},
                          {90, "3", 5},    {1400, "6", 140}, {3600, "3", 180}, {7200, "10", 1200},
                          {300, "0.1", 1}, {2400, "0.1", 4}, {59, "0.5", 1},   {120, "0.5", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s at " + c.perMinute + " a minute");
        ASSERT_NE(startWithFloors(floors({10001, 11001, 13001}, 2, c.seconds), 1000, 5000),
                  nullptr);
        rapidjson::Document level;
        // The rate is parsed from JSON text so that it passes through the configuration's own
        // reading and gets the precision a real level would have.
        level.Parse((std::string(R"({"value_minute": )") + c.perMinute + "}").c_str());
        BuildingConfigure rate;
        rate.initWithJsonValue(level);
        // The one field is overwritten in the running building's configuration, which leaves the
        // rest of the level as it was. It is done before the prices are asked for and before the
        // tap that puts up the button.
        Models::building->getConfigure()->valueMinute = rate.valueMinute;

        StockingGoodsInfo job;
        job.init({}, c.seconds, 2, nullptr, 1);
        EXPECT_EQ(job.getFastStockNeedDiamond(), c.price) << "a job in production";

        OrderInfo order(0);
        order.leftTime = c.seconds;
        EXPECT_EQ(order.getFastGenerateCostDiamond(), c.price) << "an order being generated";

        tap(onFloor(2));
        engine::ui::Widget* button = tower()->getQuickBuildButton();
        ASSERT_NE(button, nullptr);
        auto* label = dynamic_cast<engine::ui::TextBMFont*>(button->getChildByName("text"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), std::to_string(c.price)) << "the quick-build button";

        controllers_test::clickWidget(button);
        // The charge must equal the price on the label. No time is advanced between the tap and
        // the click, so the countdown has no chance to make the two differ.
        EXPECT_EQ(Models::user->getDiamond(), 5000 - c.price) << "a floor being decorated";
        EXPECT_EQ(Models::building->getFloor(2)->getLeftTime(), 0);
    }
}

// A decorating floor at the top of the screen: its button would lie under the top bar's gauges,
// so the tower scrolls down just enough; a floor lower on the screen does not move the tower.
TEST_F(ScreenTest, TheQuickBuildButtonIsNeverUnderTheTopBar) {
    // The height at which the top bar's zone begins on the 800-point screen; the top edge of the
    // button may reach it but not pass it.
    const float clear = 800 - BuildingView::kTopBarDepth;
    const struct {
        unsigned floor;
        bool scrolls;
    } cases[] = {{2, false}, {3, false}, {4, true}};
    for (const auto& c : cases) {
        const unsigned n = c.floor;
        SCOPED_TRACE(n);
        std::vector<unsigned> keys{10001, 11001, 13001, 13001};
        keys[n - 1] = 11002;
        ASSERT_NE(startWithFloors(floors(keys, n, 300)), nullptr);
        engine::ui::ScrollView* scroll = tower()->getMainScroll();
        const float before = scroll->getInnerContainerPosition().y;
        // The click goes straight to the controller instead of through a touch, because the middle
        // of floor 4 lies at 3 x 170 + 260 = 770, close to the screen's top edge.
        building().clickFloor(tower()->getFloorView(n), Models::building->getFloor(n));
        // Gives the scroll time to finish, so that the button is measured where it comes to rest.
        advance(1);
        engine::ui::Widget* button = tower()->getQuickBuildButton();
        ASSERT_NE(button, nullptr);
        const engine::Rect at = worldRect(button);
        EXPECT_LE(at.getMaxY(), clear);
        // The comparison is exact on purpose: for floors 2 and 3 the tower may not shift by even a
        // fraction of a point.
        EXPECT_EQ(scroll->getInnerContainerPosition().y != before, c.scrolls);
        if (c.scrolls) {
            // Together with the upper limit this pins the button's top to a narrow strip below the
            // bar, the margin plus one point for rounding, so a tower that scrolls too far fails
            // as well.
            EXPECT_GE(at.getMaxY(), clear - BuildingView::kTopBarMargin - 1) << "just enough";
        }
        closeAllBoxes();
    }
}

TEST_F(ScreenTest, StuffOnTheFloorIsCollectedWithoutAClick) {
    const std::string tower3 =
        R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001},
            {"number": 2, "left_time": 0, "activated": true, "key": 11001,
             "droppedStuff": {"7": 1001}},
            {"number": 3, "left_time": 0, "activated": true, "key": 13001}])";
    ASSERT_NE(startWithFloors(tower3), nullptr);
    auto* factory = dynamic_cast<FactoryView*>(tower()->getFloorView(2));
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->getStuffSprites().size(), 1u);
    engine::Sprite* stuff = factory->getStuffSprites().begin()->second;
    // It invites a tap: two twinkles, and a hop now and then that lands where it lay.
    int sparkles = 0;
    for (engine::Node* child : stuff->getChildren()) {
        sparkles += child->getName() == "sparkle" ? 1 : 0;
    }
    EXPECT_EQ(sparkles, 2);
    const float rest = stuff->getPositionY();
    // One kHopSeconds after the pause the sprite must be more than halfway up. Two more, plus 0.05
    // s of slack, bring it back to its resting height, so repeated hops cannot make it drift.
    advance(FactoryView::kHopPause + FactoryView::kHopSeconds);
    EXPECT_GT(stuff->getPositionY(), rest + FactoryView::kHopHeight / 2);
    advance(2 * FactoryView::kHopSeconds + 0.05f);
    EXPECT_NEAR(stuff->getPositionY(), rest, 0.01f);
    int brightest = 0;
    // The twinkles change in brightness, so one look could catch them dim. The loop samples two
    // seconds in steps of 0.1 and keeps the highest opacity seen.
    for (int step = 0; step < 20; ++step) {
        advance(0.1f);
        for (engine::Node* child : stuff->getChildren()) {
            brightest = std::max(brightest, static_cast<int>(child->getOpacity()));
        }
    }
    EXPECT_GT(brightest, 200) << "the twinkles light up";
    const engine::Rect r = worldRect(stuff);
    // Lines from the start and the hops are dropped, so the search below sees just what the tap
    // wrote.
    logLines.clear();
    tap({r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
    EXPECT_EQ(account().getStuffCount(1001), 1);
    EXPECT_TRUE(factory->getStuffSprites().empty());
    for (const std::string& line : logLines) {
        EXPECT_EQ(line.find("clickfloor"), std::string::npos) << "no floor click after stuff";
    }
}

TEST_F(ScreenTest, FloorOneShowsNoNumber) {
    ASSERT_NE(startWithFloors(floors({10001, 13001})), nullptr);
    for (unsigned n : {1u, 2u}) {
        engine::Node* front = tower()->getFloorView(n)->getFrontPanel();
        auto* number = dynamic_cast<engine::ui::Text*>(front->findChildByName("lbFloorNum"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->isVisible(), n != 1);
        EXPECT_EQ(front->findChildByName("bg")->isVisible(), n != 1);
        // The label keeps its number even on the ground floor, where the text and its background
        // are merely hidden.
        EXPECT_EQ(number->getString(), std::to_string(n));
    }
}

// The floor has 3 seconds left, so the first checks see it counting down, and the 5-second advance
// carries it past the end, where ring and time give way to the ribbon.
TEST_F(ScreenTest, ADecoratingFloorCountsDownWithTheHammerThenShowsItsRibbon) {
    ASSERT_NE(startWithFloors(floors({10001, 11001, 13001}, 2, 3)), nullptr);
    BaseFloorView* view = tower()->getFloorView(2);
    engine::Node* front = view->getFrontPanel();
    EXPECT_EQ(view->getStateIconName(), "items/state_building.png");
    EXPECT_TRUE(front->findChildByName("lbTime")->isVisible());
    EXPECT_FALSE(front->findChildByName("flower")->isVisible());
    EXPECT_NE(dynamic_cast<engine::Armature*>(view->getStateIcon()->getChildren().back()), nullptr)
        << "the hammer swings in the ring";
    advance(5);
    EXPECT_EQ(view->getStateIcon(), nullptr);
    EXPECT_FALSE(front->findChildByName("lbTime")->isVisible());
    EXPECT_TRUE(front->findChildByName("flower")->isVisible());
    auto* img =
        dynamic_cast<engine::ui::ImageView*>(tower()->getFloorItem(2)->getChildByName("img"));
    ASSERT_NE(img, nullptr);
    EXPECT_NE(img->getTexture(), nullptr);
}

// A figure is found by its tag, the resident's id plus 6200. Seven residents are offered so that
// two fall beyond the limit of five.
TEST_F(ScreenTest, OnlyTheFirstFiveResidentsAreDrawnAndNoneTwice) {
    ASSERT_NE(startWithFloors(floors({10001, 13001})), nullptr);
    std::vector<ResidentConfigure*> list;
    for (auto& [key, record] : *Configures::residents) {
        if (list.size() < 7) {
            list.push_back(&record);
        }
    }
    BaseFloorView* view = tower()->getFloorView(2);
    view->showResident(list);
    EXPECT_EQ(view->getShownResidents().size(), 5u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(view->getChildByTag(static_cast<int>(list[i]->id) + 6200) != nullptr, i < 5);
    }
    // Offering two who are already drawn must change nothing, neither doubling them nor letting
    // the count pass five.
    view->showResident({list[0], list[1]});
    EXPECT_EQ(view->getShownResidents().size(), 5u);
    // Expelling a resident frees a place and forgets the figure, so the same resident can be drawn
    // again as the fifth.
    view->residentExpel(list[0]->id);
    EXPECT_EQ(view->getShownResidents().count(list[0]), 0u);
    view->showResident({list[0]});
    EXPECT_EQ(view->getShownResidents().count(list[0]), 1u);
}

// The starting points are the middle and both edges of the 247 to 253 band, and 300 draws from
// each cover the randomness of the plan. A target with the same x is ruled out, as it would give a
// walk without sideways movement.
TEST_F(ScreenTest, ResidentsWalkInTheirBandAndNeverStandStill) {
    for (const engine::Vec2 from :
         {engine::Vec2{200, 250}, engine::Vec2{300, 247}, engine::Vec2{100, 253}}) {
        for (int i = 0; i < 300; ++i) {
            const ResidentView::WalkPlan plan = ResidentView::planWalk(from);
            EXPECT_GE(plan.target.y, 247);
            EXPECT_LE(plan.target.y, 253);
            EXPECT_NE(plan.target.x, from.x);
            EXPECT_GE(plan.wait, 4);
            EXPECT_LE(plan.wait, 10);
        }
    }
    ASSERT_NE(startWithFloors(floors({10001, 13001})), nullptr);
    BaseFloorView* view = tower()->getFloorView(2);
    view->showResident({&Configures::residents->begin()->second});
    auto* figure = dynamic_cast<ResidentView*>(
        view->getChildByTag(static_cast<int>(Configures::residents->begin()->first) + 6200));
    ASSERT_NE(figure, nullptr);
    for (int i = 0; i < 120; ++i) {
        advance(1);
        EXPECT_GE(figure->getPositionY(), 247);
        EXPECT_LE(figure->getPositionY(), 253);
        // The sign is ignored because a figure turned the other way has a negative x scale; its
        // size must stay the same in both directions.
        EXPECT_FLOAT_EQ(std::fabs(figure->getScaleX()), ResidentView::kScale);
    }
}

// The percentage is the share of time already gone: 995 left of 1000 is 0.5 and animates, while 99
// left of 100 is exactly 1 and does not. Below one percent the ring is given a running action that
// fills it over the time left.
TEST_F(ScreenTest, AStateRingBelowOnePercentFillsOverTheTimeLeft) {
    ASSERT_NE(startWithFloors(floors({10001, 13001})), nullptr);
    BaseFloorView* view = tower()->getFloorView(2);
    struct Case {
        long left, total;
        bool animates;
        float percent;
    };
    engine::Node* first = nullptr;
    for (const Case& c : {Case{100, 100, true, 0}, Case{995, 1000, true, 0.5f},
                          Case{99, 100, false, 1}, Case{30, 60, false, 50}}) {
        view->updateStateIcon("items/state_hire.png", c.left, c.total, "");
        auto* ring = view->getStateIcon();
        ASSERT_NE(ring, nullptr);
        // The same icon again is updated in place.
        first = first != nullptr ? first : ring;
        EXPECT_EQ(ring, first) << c.left << "/" << c.total;
        auto* progress = dynamic_cast<engine::ProgressTimer*>(ring->getChildByName("progress"));
        ASSERT_NE(progress, nullptr);
        EXPECT_NEAR(progress->getPercentage(), c.percent, 1e-3) << c.left << "/" << c.total;
        EXPECT_EQ(progress->getNumberOfRunningActions() != 0, c.animates)
            << c.left << "/" << c.total;
    }
    // With 10 of 10 seconds left the ring starts again from empty, so after 5 seconds it should
    // stand near 50; the tolerance of 2 allows for the size of the time steps.
    view->updateStateIcon("items/state_hire.png", 10, 10, "");
    advance(5);
    auto* progress =
        dynamic_cast<engine::ProgressTimer*>(view->getStateIcon()->getChildByName("progress"));
    EXPECT_NEAR(progress->getPercentage(), 50, 2);
    // A null icon name is the way to remove the ring, after which the getter returns null.
    view->updateStateIcon(nullptr, 0, 0, "");
    EXPECT_EQ(view->getStateIcon(), nullptr);
}

// Adds the length of a full trip, taken from the configuration, and a test for being at the base.
// Both coordinates are compared exactly, so a trip has to end by placing the truck on the base and
// not merely near it.
class TruckTest : public ScreenTest {
  protected:
    float total() const { return static_cast<float>(Configures::system->sendingOrderMaxTime); }
    bool atBase() const {
        return tower()->getTruck()->getPosition().x == tower()->getTruckBase().x &&
               tower()->getTruck()->getPosition().y == tower()->getTruckBase().y;
    }
};

TEST_F(TruckTest, AFullTripStartsAndEndsAtTheBase) {
    ASSERT_NE(startWithFloors(floors({10001, 11001, 13001})), nullptr);
    ASSERT_NE(tower()->getTruck(), nullptr);
    // The argument is the time left, not the time gone, so the full length means a truck that is
    // just setting out and still stands at the base.
    tower()->truckPostion(total());
    EXPECT_TRUE(atBase());
    EXPECT_FALSE(tower()->getTruckButton()->isEnabled());
    advance(total() * 0.5f);
    EXPECT_FALSE(atBase()) << "away in the middle of the trip";
    // This stops 0.05 s short of the end, and the next advance lands 0.05 s past it, so the button
    // has to come back within that tenth of a second.
    advance(total() * 0.5f - 0.05f);
    EXPECT_FALSE(tower()->getTruckButton()->isEnabled());
    advance(0.1f);
    EXPECT_TRUE(atBase());
    EXPECT_TRUE(tower()->getTruckButton()->isEnabled());
}

TEST_F(TruckTest, ATripWithNothingLeftEndsAtOnce) {
    ASSERT_NE(startWithFloors(floors({10001, 11001, 13001})), nullptr);
    tower()->truckPostion(0);
    // One step is enough: with no time left, the truck must not be seen driving a leg first.
    step(1);
    EXPECT_TRUE(atBase());
    EXPECT_TRUE(tower()->getTruckButton()->isEnabled());
}

TEST_F(TruckTest, EachLegEndsWhenTheTripDoes) {
    // Started out, away and on the way back: the truck is home exactly when L seconds pass.
    for (float share : {0.9f, 0.5f, 0.2f}) {
        ASSERT_NE(startWithFloors(floors({10001, 11001, 13001})), nullptr);
        const float left = total() * share;
        tower()->truckPostion(left);
        advance(left - 0.1f);
        EXPECT_FALSE(tower()->getTruckButton()->isEnabled()) << share;
        advance(0.2f);
        EXPECT_TRUE(atBase()) << share;
        EXPECT_TRUE(tower()->getTruckButton()->isEnabled()) << share;
    }
}

// The rectangles of the tutorial's steps on the main screen (docs/tutorial.md) lie on the
// widgets that the plan puts under them.
TEST_F(ScreenTest, TheTutorialsMainScreenRectanglesCoverTheirWidgets) {
    ASSERT_NE(start(screen_test::defaultState()), nullptr);
    struct FloorStep {
        int step;
        engine::Rect rect;
        unsigned floor;
    };
    const FloorStep steps[] = {{0, {30, 360, 400, 150}, 2},  {2, {30, 360, 400, 150}, 2},
                               {4, {20, 360, 420, 150}, 2},  {7, {20, 360, 420, 150}, 2},
                               {14, {20, 360, 420, 150}, 2}, {20, {100, 185, 160, 140}, 1},
                               {26, {20, 360, 420, 150}, 2}};
    for (const FloorStep& s : steps) {
        for (const engine::Vec2 corner :
             {s.rect.origin, engine::Vec2{s.rect.getMaxX(), s.rect.getMaxY()}}) {
            // The corners are in screen coordinates, while floorIndexAt expects the floor root's,
            // hence the conversion. Floors are horizontal bands, so two opposite corners on one
            // floor place the whole rectangle there: y 360 to 510 lies within floor 2's 345 to
            // 515.
            const engine::Vec2 inRoot = tower()->getFloorRoot()->convertToNodeSpace(corner);
            EXPECT_EQ(BuildingView::floorIndexAt(inRoot.y), s.floor) << "step " << s.step;
        }
    }
    EXPECT_EQ(Models::building->getFloor(1)->getType(), FloorTypeHall);
    EXPECT_EQ(Models::building->getFloor(2)->getType(), FloorTypeRough);
    // Steps 15 and 17: the truck.
    EXPECT_TRUE(covers(worldRect(tower()->getTruckButton()), {350, 110, 100, 90}));
    // No button of the head-up display lies over the floor and truck rectangles.
    for (const char* name :
         {"btnLeft", "btnRight", "btnMenu", "btnOrder", "btnGift", "btnMessage", "goods", "show"}) {
        engine::Node* widget = named(name);
        ASSERT_NE(widget, nullptr) << name;
        const engine::Rect r = worldRect(widget);
        for (const engine::Rect target :
             {engine::Rect{20, 360, 420, 150}, engine::Rect{100, 185, 160, 140},
              engine::Rect{350, 110, 100, 90}}) {
            // Two rectangles are apart when one ends before the other begins on either axis.
            // Touching edges count as apart, since they share no area.
            const bool apart = r.getMaxX() <= target.origin.x || r.origin.x >= target.getMaxX() ||
                               r.getMaxY() <= target.origin.y || r.origin.y >= target.getMaxY();
            EXPECT_TRUE(apart) << name;
        }
    }
}

}  // namespace

namespace {

// At the start the window shows y 0 to 800, so floor 4, which begins at 685, is partly in sight,
// and floor 20, at 3405, is far above it.
TEST_F(ScreenTest, FloorsOutOfViewAreNotDrawn) {
    std::vector<unsigned> keys{10001};
    while (keys.size() < 25) {
        keys.push_back(13001);
    }
    ASSERT_NE(startWithFloors(floors(keys)), nullptr);
    EXPECT_TRUE(tower()->getFloorView(1)->isVisible());
    EXPECT_TRUE(tower()->getFloorView(4)->isVisible());
    EXPECT_FALSE(tower()->getFloorView(20)->isVisible());
    EXPECT_FALSE(tower()->getFloorItem(20)->isVisible());
    // Zero percent is the top of the content. The window then shows 3910 to 4710, and floor 22,
    // ending at 22 x 170 + 175 = 3915, reaches into it by 5 points, so it must still be drawn.
    tower()->getMainScroll()->jumpToPercentVertical(0);
    // Visibility is checked after a step, so the tower has a frame in which to follow the jump.
    step(1);
    EXPECT_FALSE(tower()->getFloorView(1)->isVisible());
    EXPECT_TRUE(tower()->getFloorView(25)->isVisible());
    EXPECT_TRUE(tower()->getFloorItem(22)->isVisible());
}

}  // namespace

namespace {

// Opening the first shop completes building level 2: the Dairy Stall is announced, and after it
// the goods of that level (the tutorial's steps 5 and 6).
TEST_F(ScreenTest, OpeningTheFirstShopAnnouncesTheNextShopThenItsGoods) {
    const std::string tower3 =
        R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001},
            {"number": 2, "left_time": 0, "activated": false, "key": 11001},
            {"number": 3, "left_time": 0, "activated": true, "key": 13001}])";
    ASSERT_NE(startWithFloors(tower3), nullptr);
    // Floor 2 has no time left but is not activated, so this click is what opens the shop.
    building().clickFloor(tower()->getFloorView(2), Models::building->getFloor(2));
    advance(2);
    auto* shop = openBox<UnLockBuildingBoxView>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getRecord()->id, 11002u);
    // The two announcements come one after the other: the goods box is looked for after the shop
    // box is closed and two steps have run.
    shop->closePopup(nullptr);
    step(2);
    EXPECT_NE(openBox<UnLockBoxView>(), nullptr) << "level 2 unlocks goods too";
}

}  // namespace

namespace {

// The new player's ground-floor view: the roof stands on floor 3, and its front (the sign and
// the expand button, its lowest 60 points) shows below the top bar and clear of its buttons.
TEST_F(ScreenTest, TheRoofsFrontShowsUnderTheTopBar) {
    ASSERT_NE(start(screen_test::defaultState()), nullptr);
    const engine::Rect roof = worldRect(named("roof"));
    // The roof rests on the upper edge of floor 3, at 3 x 170 + 175 = 685, so the front that must
    // stay in view reaches up to 745.
    EXPECT_NEAR(roof.origin.y, 3 * 170 + 175, 0.5);
    const float clear = 800 - BuildingView::kTopBarDepth;
    EXPECT_LE(roof.origin.y + 60, clear);
    const engine::Rect expand = worldRect(named("btnNewFloor"));
    EXPECT_LE(expand.getMaxY(), clear);
    // With the limit above, this keeps the whole height of the button between the foot of the roof
    // and the top bar.
    EXPECT_GE(expand.origin.y, roof.origin.y);
    for (const char* name : {"btnOrder", "btnMenu"}) {
        EXPECT_FALSE(expand.intersectsRect(worldRect(named(name)))) << name;
    }
}

}  // namespace
