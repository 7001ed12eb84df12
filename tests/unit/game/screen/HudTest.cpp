/*
 * Checks what the player reads and presses around the tower: the rolling currency numbers, the
 * floating changes, the gauges, the gift and order buttons, the menu and the elevator's notice. A
 * test starts a whole screen from a player state, then acts through the views, the models or a
 * tap, and lets time run with step (frames) or advance (seconds). It then finds widgets by name
 * and compares their text, place, colour or visibility. How much time passes matters, since
 * several checks look at an animation halfway and others at its end.
 */
#include <cfloat>

#include "ScreenFixture.h"
#include "configures/Configures.h"
#include "engine/layout/Timeline.h"
#include "engine/text/Label.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TextBMFont.h"
#include "models/ElevatorInfo.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderInfo.h"
#include "views/ConfirmBoxView.h"
#include "views/boxes/ChargeBoxView.h"
#include "views/building/ResidentView.h"
#include "views/hud/CurrencyBarView.h"
#include "views/hud/RollNumber.h"

namespace {

using screen_test::floors;
using screen_test::ScreenTest;

// The floating "+n" labels a change left on a widget.
std::vector<std::string> deltaLabels(engine::Node* parent) {
    std::vector<std::string> texts;
    for (engine::Node* child : parent->getChildren()) {
        // The tag sets the floating labels apart from the widget's other children; the texts come
        // back in child order, which the tests compare as well.
        if (child->getTag() == DropCoinView::kDeltaLabelTag) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) {
                texts.push_back(label->getString());
            }
        }
    }
    return texts;
}

// The arguments are the start, the end and the fraction of the way between them. Halfway from 500
// to 400 is 500 - 100 * 0.5 = 450, so a roll downwards follows the same rule as one upwards.
TEST(RollNumberTest, CountsWithGroupedThousands) {
    EXPECT_EQ(RollNumber::textAt(0, 12000, 0), "0");
    EXPECT_EQ(RollNumber::textAt(0, 12000, 0.5f), "6,000");
    EXPECT_EQ(RollNumber::textAt(0, 12000, 1), "12,000");
    EXPECT_EQ(RollNumber::textAt(500, 400, 0.5f), "450");
    EXPECT_EQ(RollNumber::textAt(0, -10, 1), "-10");
}

TEST_F(ScreenTest, TheTopBarRollsToTheAccountAtStart) {
    ASSERT_NE(startWithFloors(floors({10001, 11001, 13001}), 12345, 67), nullptr);
    // Long enough for the roll to end; read earlier, the labels could still show a number on the
    // way.
    advance(2.5f);
    EXPECT_EQ(dynamic_cast<engine::ui::TextBMFont*>(named("lbCoins"))->getString(), "12,345");
    EXPECT_EQ(dynamic_cast<engine::ui::TextBMFont*>(named("lbBux"))->getString(), "67");
    EXPECT_TRUE(shown(named("btnLeft")));
    EXPECT_TRUE(shown(named("btnRight")));
    EXPECT_FLOAT_EQ(named("top")->getPositionY(), 800);
}

TEST_F(ScreenTest, CoinAndDiamondChangesFloatTheirDelta) {
    ASSERT_NE(startWithFloors(floors({10001, 13001})), nullptr);
    DropCoinView* bar = main->getDropCoinView();
    struct Case {
        long long delta;
        bool diamond;
        std::vector<std::string> labels;
    };
    // The two gauges differ at zero: a coin change of 0 floats nothing, while a diamond change of
    // 0 floats a plain "0" without a sign.
    const Case cases[] = {{0, false, {}},   {25, false, {"+25"}}, {-7, false, {"-7"}},
                          {0, true, {"0"}}, {3, true, {"+3"}},    {-2, true, {"-2"}}};
    for (const Case& c : cases) {
        engine::Node* button = named(c.diamond ? "btnRight" : "btnLeft");
        // No frame runs between the cases, so an earlier label would still hang on the button and
        // be counted with the next one.
        button->removeChildByTag(DropCoinView::kDeltaLabelTag);
        if (c.diamond) {
            bar->updateDiamond(c.delta);
        } else {
            bar->updateCoin(c.delta);
        }
        EXPECT_EQ(deltaLabels(button), c.labels) << c.delta << (c.diamond ? " diamonds" : " coins");
    }
}

// The bar lies under a box's dimming: what changes while a box is open floats, summed per gauge,
// once the last box has closed; a change that came to nothing floats nothing.
TEST_F(ScreenTest, ChangesUnderAnOpenBoxFloatOnceItCloses) {
    ASSERT_NE(startWithFloors(floors({10001, 13001})), nullptr);
    DropCoinView* bar = main->getDropCoinView();
    engine::Node* goods = named("top")->getChildByName("goods");
    // The two boxes live in different containers, so the bar has to wait for both of them and not
    // just for the ordinary ones.
    auto* first = scene->normalBoxes->createBox<ChargeBoxView>();
    auto* second = scene->topBoxes->createBox<ConfirmBoxView>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    bar->updateCoin(25LL);
    bar->updateCoin(10LL);
    bar->updateDiamond(3LL);
    bar->updateWarehouse(4LL);
    bar->updateWarehouse(-4LL);
    step(2);
    EXPECT_TRUE(deltaLabels(named("btnLeft")).empty());
    EXPECT_TRUE(deltaLabels(named("btnRight")).empty());

    second->removeFromParent();
    step(2);
    EXPECT_TRUE(deltaLabels(named("btnLeft")).empty()) << "a box is still open";
    first->removeFromParent();
    step(2);
    // Coins sum to 25 + 10 = 35 and diamonds to 3, while the warehouse's 4 - 4 = 0 leaves its
    // gauge without a label.
    EXPECT_EQ(deltaLabels(named("btnLeft")), std::vector<std::string>{"+35"});
    EXPECT_EQ(deltaLabels(named("btnRight")), std::vector<std::string>{"+3"});
    EXPECT_TRUE(deltaLabels(goods).empty());

    // With no box open a change floats at once, and only once.
    bar->updateCoin(-7LL);
    step(2);
    // The +35 label is still floating, so the new one joins it; a sum that was not cleared after
    // floating would show up here as a further or larger label.
    EXPECT_EQ(deltaLabels(named("btnLeft")), (std::vector<std::string>{"+35", "-7"}));
}

// On a screen of any height the elevator's message button and notice board keep to the top,
// under the bar, and the open menu's panel (a tap on it folds the menu) spans the screen.
TEST_F(ScreenTest, TheMessageButtonKeepsToTheTopOfATallScreen) {
    for (const int height : {800, 1040}) {
        SCOPED_TRACE(height);
        useScreen(height);
        ASSERT_NE(startWithFloors(floors({10001, 11001, 11002, 13001})), nullptr);
        // Makes sure the chosen height took effect, as the positions below are worked out from it.
        ASSERT_FLOAT_EQ(engine::Stage::getInstance()->getVisibleSize().height,
                        static_cast<float>(height));
        const engine::Rect message = worldRect(named("btnMessage"));
        // The button's middle stays 96 points below the top edge: at 704 on a screen of 800 and at
        // 944 on one of 1040.
        EXPECT_FLOAT_EQ(message.getMidY(), static_cast<float>(height) - 96);
        EXPECT_FALSE(message.intersectsRect(worldRect(named("show")))) << "under the bag gauge";
        EXPECT_FLOAT_EQ(named("menu")->getContentSize().height, static_cast<float>(height));
    }
}

// The sky fills the screen behind the tower at any height: on a 16:9 phone (853 points) or a
// taller one nothing black shows above it.
TEST_F(ScreenTest, TheSkyFillsATallScreen) {
    for (const int height : {800, 853, 1040}) {
        SCOPED_TRACE(height);
        useScreen(height);
        ASSERT_NE(startWithFloors(floors({10001, 11001})), nullptr);
        const engine::Rect sky = worldRect(named("sky"));
        // The sky may reach past the screen, so only its covering of the span from 0 to the full
        // height is asked for.
        EXPECT_LE(sky.getMinY(), 0.0f);
        EXPECT_GE(sky.getMaxY(), static_cast<float>(height));
    }
}

TEST_F(ScreenTest, GaugesAreTintedByHowFullTheyAre) {
    // Forty pieces of goods 102 fill the bag (40/40) and the closing 150 fills the warehouse. The
    // second start has 30 there, which gives 30 / 150 = 20 percent and the other tint.
    ASSERT_NE(start(controllers_test::playerState(1000, 100, R"({"102": 40})", "{}", true,
                                                  floors({10001, 11001}), 150)),
              nullptr);
    // The gauge is looked up anew at each call, so the lambda also serves the screen built by the
    // second start.
    auto tint = [this](const char* gauge) {
        return named("top")->getChildByName(gauge)->getChildByName("bar")->getColor();
    };
    EXPECT_EQ(tint("goods"), (engine::Color3B{255, 155, 0})) << "a full warehouse at start";
    EXPECT_EQ(tint("show"), (engine::Color3B{255, 155, 0})) << "a full bag";
    // A change of 0 keeps the stock full but still runs the update, which must not put the
    // ordinary tint back.
    main->getDropCoinView()->updateWarehouse(0LL);
    EXPECT_EQ(tint("goods"), (engine::Color3B{255, 155, 0})) << "full after a change";
    EXPECT_EQ(dynamic_cast<engine::ui::TextBMFont*>(named("lbStore"))->getString(), "40/40");

    ASSERT_NE(start(controllers_test::playerState(1000, 100, "{}", "{}", true,
                                                  floors({10001, 11001}), 30)),
              nullptr);
    EXPECT_EQ(tint("goods"), (engine::Color3B{0, 255, 255}));
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(
        named("top")->getChildByName("goods")->getChildByName("bar"));
    EXPECT_FLOAT_EQ(bar->getPercent(), 20);
}

TEST_F(ScreenTest, TheGiftButtonShowsForEveryFiveFloorsNotYetBought) {
    ASSERT_TRUE(Configures::pay->noviceGift.has_value());
    ASSERT_GT(Configures::pay->noviceGift->cost, FLT_EPSILON);
    struct Case {
        unsigned floorCount;
        bool shownNow;
    };
    // The case that shows the button comes last on purpose: the click at the end of the test needs
    // the five-floor screen with its button visible.
    for (const Case& c : {Case{9, true}, Case{4, false}, Case{5, true}}) {
        std::vector<unsigned> keys{10001};
        while (keys.size() < c.floorCount) {
            keys.push_back(13001);
        }
        ASSERT_NE(startWithFloors(floors(keys)), nullptr);
        EXPECT_EQ(named("btnGift")->isVisible(), c.shownNow) << c.floorCount << " floors";
    }
    // One offer per five full floors, less those bought: 10 floors give 2, more than the 1 bought,
    // but 9 floors give only 1.
    EXPECT_TRUE(DropCoinView::giftShown(10, 1));
    EXPECT_FALSE(DropCoinView::giftShown(9, 1));
    // A shown offer with nothing bought opens the beginner's gift.
    controllers_test::clickWidget(named("btnGift"));
    EXPECT_EQ(scene->normalBoxes->size(), 1u);
}

TEST_F(ScreenTest, ASecondMenuPressWhileItOpensIsIgnored) {
    ASSERT_NE(startWithFloors(floors({10001, 13001})), nullptr);
    advance(1);  // the opening flourish of the screen
    MenuView* menu = main->getMenuView();
    ASSERT_FALSE(menu->isMenuOpen());
    EXPECT_FALSE(named("btnUser")->isVisible());
    // The open flag and the entries change at once, while the unfolding itself takes some frames
    // more.
    menu->menuShow(nullptr);
    EXPECT_TRUE(menu->isMenuOpen());
    EXPECT_TRUE(named("btnUser")->isVisible());
    step(3);
    menu->menuShow(nullptr);
    EXPECT_TRUE(menu->isMenuOpen()) << "ignored while the menu unfolds";
    advance(0.5f);
    EXPECT_FLOAT_EQ(named("btnStore")->getPositionY(), 165);
    // Once the unfolding is over a press counts again and folds the menu; the flag drops at once,
    // but the entries stay visible until the folding ends.
    menu->menuShow(nullptr);
    EXPECT_FALSE(menu->isMenuOpen());
    advance(0.5f);
    EXPECT_FALSE(named("btnUser")->isVisible()) << "the entries hide once folded";
}

// The buttons' entrance when the screen is built does not swallow a press: a player who taps the
// menu as soon as the tower shows gets the menu, with the entrance finished at once.
TEST_F(ScreenTest, AMenuPressDuringTheEntranceUnfoldsTheMenu) {
    ASSERT_NE(startWithFloors(floors({10001, 13001})), nullptr);
    // A single frame, so the entrance is still running when the press comes; the test above waits
    // a second to get past it.
    step(1);
    MenuView* menu = main->getMenuView();
    ASSERT_FALSE(menu->isMenuOpen());
    menu->menuShow(nullptr);
    EXPECT_TRUE(menu->isMenuOpen());
    EXPECT_FLOAT_EQ(named("btnOrder")->getScale(), 1) << "the entrance shows its last frame";
    advance(0.5f);
    EXPECT_FLOAT_EQ(named("btnStore")->getPositionY(), 165);
}

TEST_F(ScreenTest, TheOrderMarkFollowsTheReadyOrders) {
    const std::string board =
        R"({"generated": [{"state": 1, "leftTime": 0, "nameKey": 1, "goods": {"102": 2},
             "type": 0, "sendLeftTime": 0, "coin": 8}]})";
    std::string state =
        controllers_test::playerState(1000, 100, "{}", "{}", true, floors({10001, 11001, 13001}));
    // 17 is the length of the empty order object being replaced. The text must match to the
    // character, as replace throws if find comes back with npos.
    state.replace(state.find(R"({"generated": []})"), 17, board);
    ASSERT_NE(start(state), nullptr);
    engine::Node* mark = named("btnOrder")->getChildByName("mark");
    EXPECT_FALSE(mark->isVisible());
    // The order asks for two of goods 102, so adding two to the empty bag makes it ready and
    // taking them away undoes that. The mark is read after updateOrdersState, which works out the
    // orders again.
    Controllers::user->updateGoodsCount(nullptr, 102, 2, 1);
    Models::order->updateOrdersState();
    EXPECT_TRUE(mark->isVisible());
    Controllers::user->updateGoodsCount(nullptr, 102, -2, 1);
    Models::order->updateOrdersState();
    EXPECT_FALSE(mark->isVisible());
}

TEST_F(ScreenTest, AGoodsFlightWaitsAtTheBagUntilItIsBooked) {
    const std::string tower3 =
        R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001},
            {"number": 2, "left_time": 0, "activated": true, "key": 11001,
             "stockedGoods": {"5": 102}},
            {"number": 3, "left_time": 0, "activated": true, "key": 13001}])";
    ASSERT_NE(startWithFloors(tower3), nullptr);
    tap({240, 430});
    CurrencyBarView* flights = main->getCurrencyBarView();
    // The key is made of the stock slot, 5, and the floor, 2, as set in the tower's text above.
    ASSERT_EQ(flights->getFlyingGoods().count(CurrencyBarView::flightKey(5, 2)), 1u);
    advance(3);
    EXPECT_TRUE(flights->getFlyingGoods().empty()) << "booked at the end of its flight";
    EXPECT_EQ(account().getGoodsCount(102), 1);
}

}  // namespace

namespace {

TEST_F(ScreenTest, AnElevatorTaskShowsItsRiderAndMessage) {
    ASSERT_NE(startWithFloors(floors({10001, 11001, 11002, 13001})), nullptr);
    ElevatorInfo* elevator = Models::building->getElevator();
    ASSERT_NE(elevator, nullptr);
    elevator->startGenerate();
    // The wait for an offer is not fixed, so time runs a minute at a go until the elevator leaves
    // its idle state, for an hour at most; the assertion after the loop catches an offer that
    // never came.
    for (int minute = 0; minute < 60 && elevator->getState() == ElevatorIdle; ++minute) {
        advance(60);
    }
    ASSERT_EQ(elevator->getState(), ElevatorOffered);
    EXPECT_TRUE(named("btnMessage")->isVisible());
    ASSERT_NE(tower()->getElevatorResident(), nullptr);
    EXPECT_EQ(tower()->getElevatorResident()->getName(), "poster");
    controllers_test::clickWidget(named("btnMessage"));
    ASSERT_NE(main->getMenuView()->getElevatorBoard(), nullptr);
    EXPECT_FALSE(named("btnMessage")->isVisible());
    // At the height of its pop the board and its cancel button leave the top bar's buttons and
    // gauges in sight.
    advance(0.3f);
    engine::Node* board = main->getMenuView()->getElevatorBoard();
    // Grows from the board's own rectangle to one around all its children. Both corners are taken
    // from the old rectangle before it is overwritten: a board from 100 to 300 with a child from
    // 280 to 340 becomes x 100, width 240.
    engine::Rect covered = worldRect(board);
    for (engine::Node* child : board->getChildren()) {
        const engine::Rect r = worldRect(child);
        const float x0 = std::min(covered.getMinX(), r.getMinX());
        const float y0 = std::min(covered.getMinY(), r.getMinY());
        covered = {x0, y0, std::max(covered.getMaxX(), r.getMaxX()) - x0,
                   std::max(covered.getMaxY(), r.getMaxY()) - y0};
    }
    for (const char* name : {"btnOrder", "btnGift", "goods", "show"}) {
        EXPECT_FALSE(covered.intersectsRect(worldRect(named(name)))) << name;
    }
    const int coins = account().getCoin();
    const int diamonds = account().getDiamond();
    // Clicking the floor the rider wants accepts the task, and the board is gone at once, before
    // another frame runs.
    building().clickFloor(
        nullptr, Models::building->getFloor(static_cast<unsigned>(elevator->getTargetFloor())));
    EXPECT_EQ(main->getMenuView()->getElevatorBoard(), nullptr);
    advance(6);
    EXPECT_EQ(elevator->getState(), ElevatorIdle);
    // The reward may come as coins, diamonds or basic goods, so the three are added up and only a
    // rise is asked for.
    EXPECT_GT(
        account().getCoin() + account().getDiamond() + static_cast<int>(account().getBasicGoods()),
        coins + diamonds);
    EXPECT_EQ(tower()->getElevatorResident(), nullptr);
    EXPECT_FLOAT_EQ(tower()->getElevator()->getPositionY(), BuildingView::kElevatorRestY);
}

}  // namespace
