/*
 * Checks the order box against boards written as small JSON texts. slotJson() and waiting() build
 * one slot each, board() joins them, load() feeds the board and the stock to the game, and open()
 * shows the box that the other helpers then read through the shared box pointer. Loading therefore
 * comes before opening, and opening before the helpers' lookups. Slot states run from 0, waiting,
 * over 1, open, and 2, on its way, to 3, delivered. The tests cover what is drawn for these
 * states, how selection, stock changes and time alter it, and when goods and pay are booked.
 */
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BoxesFixture.h"
#include "core/Utils.h"
#include "engine/animation/Armature.h"
#include "engine/platform/View.h"
#include "engine/scene/Stage.h"
#include "models/OrderFactoryInfo.h"
#include "views/boxes/OrderBoxView.h"

namespace {

using boxes_test::at;
using boxes_test::shown;
using boxes_test::textOf;

std::string waiting(int seconds) {
    return R"({"state": 0, "leftTime": )" + std::to_string(seconds) + "}";
}

// goods is a complete JSON object, while reward is a bare run of members without braces, since it
// is pasted in just before the closing brace. With the defaults the slot is of type 0 and pays 25
// coins, the figure that later checks on the reward text and the coins count on.
std::string slotJson(int state, const std::string& goods, int type = 0,
                     const std::string& reward = R"("coin": 25)") {
    return R"({"state": )" + std::to_string(state) + R"(, "leftTime": 0, "nameKey": 1, "goods": )" +
           goods + R"(, "type": )" + std::to_string(type) + R"(, "sendLeftTime": 5, )" + reward +
           "}";
}

std::string board(const std::vector<std::string>& slots) {
    std::string text = "[";
    for (std::size_t i = 0; i < slots.size(); ++i) {
        text += (i == 0 ? "" : ", ") + slots[i];
    }
    return text + "]";
}

class OrderBoxTest : public boxes_test::BoxesTest {
  protected:
    // Returns null after a recorded failure, so callers assert on the result. No time passes here:
    // a test that measures places in the world advances it first.
    OrderBoxView* open() {
        auto* view = scene->normalBoxes->createBox<OrderBoxView>();
        EXPECT_NE(view, nullptr) << ::testing::PrintToString(logLines);
        if (view != nullptr) {
            view->showBox(Models::order);
        }
        box = view;
        return view;
    }
    engine::Node* panel() const { return box->getPanel(); }
    engine::Node* node(const std::string& path) const { return at(panel(), path); }
    bool visible(const std::string& path) const { return shown(node(path), panel()); }
    auto* button(const std::string& path) const {
        return dynamic_cast<engine::ui::Widget*>(node(path));
    }
    // Slots count from 1 here, in slotWidget() and in the names order1 to order6, while
    // getSelected() and getOrder() count from 0: select(2) makes getSelected() return 1.
    void select(unsigned slot) { controllers_test::clickWidget(box->slotWidget(slot)); }

    OrderBoxView* box = nullptr;
};

TEST_F(OrderBoxTest, SlotsFollowTheBoard) {
    const std::string open1 = slotJson(1, R"({"102": 1})");
    struct Case {
        std::vector<std::string> slots;
        unsigned shownSlots;
    };
    // Six orders fill the slots; three must leave slots 4 to 6 hidden. The shorter board mixes an
    // open, a waiting and a delivered order, and has to stay last because the checks after the
    // loop are written for it.
    const Case cases[] = {
        {{open1, open1, open1, open1, open1, open1}, 6},
        {{open1, waiting(30), slotJson(3, R"({"102": 1})", 1, R"("diamond": 4)")}, 3},
    };
    for (const Case& c : cases) {
        load(board(c.slots), R"({"102": 2})");
        ASSERT_NE(open(), nullptr);
        for (unsigned slot = 1; slot <= 6; ++slot) {
            EXPECT_EQ(box->slotWidget(slot)->isVisible(), slot <= c.shownSlots)
                << c.shownSlots << " orders, slot " << slot;
        }
        EXPECT_FALSE(visible("item")) << "the tile template stays hidden";
        EXPECT_FALSE(visible("Sprite_1"));
        closeAllBoxes();
    }
    // The three-order board: an open order that is ready, a waiting one, a delivered one.
    EXPECT_TRUE(visible("order1/lbName"));
    // Two of goods 102 are in stock and the order asks for one, hence the ready mark.
    EXPECT_TRUE(visible("order1/markOk"));
    EXPECT_FALSE(visible("order1/f_finish"));
    EXPECT_EQ(textOf(node("order1/lbReward")), "25");
    for (const char* part : {"item", "ico", "lbReward", "lbName", "markOk", "f_finish"}) {
        EXPECT_FALSE(visible(std::string("order2/") + part)) << part;
    }
    EXPECT_TRUE(visible("order3/f_finish"));
    EXPECT_FALSE(visible("order3/lbName"));
    EXPECT_FALSE(visible("order3/markOk"));
    EXPECT_EQ(textOf(node("order3/lbReward")), "4");
    EXPECT_TRUE(visible("order1/mark")) << "the first order is selected at opening";
    EXPECT_FALSE(visible("order2/mark"));
}

TEST_F(OrderBoxTest, GoodsTilesCompareTheStockWithTheOrder) {
    load(board({slotJson(1, R"({"102": 2, "103": 1})")}), R"({"102": 1, "103": 3})");
    ASSERT_NE(open(), nullptr);
    const auto& tiles = box->getGoodsTiles();
    ASSERT_EQ(tiles.size(), 2u);
    // Two tiles cut the list into three equal parts and each is centred on a cut: at a list width
    // of 300 and a tile width of 60 the expected positions are 100 - 30 = 70 and 200 - 30 = 170.
    // The divisor 3 is the tile count plus one, so it changes with the number of goods in the
    // order.
    const float width = node("itemPanel/itemLst")->getContentSize().width;
    const float tileWidth = node("item")->getContentSize().width;
    struct Expect {
        const char* owned;
        const char* needed;
        bool enough;
    };
    // Goods 102 has one of two and is short; goods 103 has three of one and is enough. The tiles
    // are expected in that order.
    const Expect expected[] = {{"1", "2", false}, {"3", "1", true}};
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        engine::ui::Widget* tile = tiles[k];
        // Spread evenly over the list, on whole points.
        EXPECT_FLOAT_EQ(tile->getPositionX(),
                        std::round(width / 3 * static_cast<float>(k + 1) - tileWidth / 2));
        EXPECT_FLOAT_EQ(tile->getPositionY(), 88);
        EXPECT_EQ(textOf(at(tile, "lbCount")), expected[k].owned);
        EXPECT_EQ(textOf(at(tile, "lbFull")), expected[k].needed);
        EXPECT_EQ(at(tile, "markOK")->isVisible(), expected[k].enough);
        const engine::Color3B tint = at(tile, "lbCount")->getColor();
        EXPECT_EQ(tint.r, expected[k].enough ? 156 : 255);
        EXPECT_EQ(tint.g, expected[k].enough ? 93 : 0);
    }
    EXPECT_TRUE(visible("itemPanel/btnDel"));
    EXPECT_TRUE(visible("itemPanel/btnTrade"));
    EXPECT_FALSE(visible("itemPanel/btnGet"));
    EXPECT_FALSE(visible("priceItem"));
    // Once the box stands, the short tile's word is clear of the buttons under the list.
    advance(0.5f);
    engine::Node* word = at(tiles[0], "lbShort");
    EXPECT_TRUE(word->isVisible());
    EXPECT_FALSE(at(tiles[1], "lbShort")->isVisible());
    for (const char* button : {"itemPanel/btnDel", "itemPanel/btnTrade"}) {
        EXPECT_TRUE(
            boxes_test::apart(boxes_test::worldRect(word), boxes_test::worldRect(node(button))))
            << button << " covers the word at "
            << boxes_test::describe(boxes_test::worldRect(word));
    }
}

// Short and enough must differ for a player who cannot tell red from brown: the box is drawn
// twice, once with the goods in stock and once short of them, and the goods tile of both
// pictures is seen through simulations of protanopia and deuteranopia (Machado, Oliveira and
// Fernandes 2009, full severity). Enough pixels must still differ for the two to be told apart:
// a red count alone does not do it, the "!" mark and the word do.
TEST_F(OrderBoxTest, ShortAndEnoughDifferUnderColourBlindness) {
    // The tile's picture with its count below it and the room above it where a word goes.
    const auto tilePixels = [this](int owned) {
        // The stock is the one thing that differs between the two pictures: the order asks for
        // two, so 3 is enough and 1 is short.
        load(board({slotJson(1, R"({"102": 2})")}), "{\"102\": " + std::to_string(owned) + "}");
        EXPECT_NE(open(), nullptr);
        advance(0.5f);
        engine::ui::Widget* tile = box->getGoodsTiles().at(0);
        // The strip starts 24 points below the tile and ends 28 above its top: a tile 100 high,
        // drawn unscaled, gives 24 + 100 + 28 = 152.
        const engine::Vec2 low = tile->convertToWorldSpace({0, -24});
        const engine::Vec2 high = tile->convertToWorldSpace(
            {tile->getContentSize().width, tile->getContentSize().height + 28});
        auto pixels = boxes_test::framePixels({low.x, low.y, high.x - low.x, high.y - low.y});
        closeAllBoxes();
        return pixels;
    };
    useDesignFrame();
    const auto enough = tilePixels(3);
    const auto shortOf = tilePixels(1);
    // The pictures are compared with each other, which needs equal sizes, and the lower bound
    // keeps an empty or tiny capture from being judged.
    ASSERT_EQ(enough.size(), shortOf.size());
    ASSERT_GT(enough.size(), 1000u);
    for (const auto& [name, differing] : boxes_test::seenDifferences(enough, shortOf)) {
        std::printf("%s: %zu of %zu pixels differ\n", name, differing, enough.size());
        EXPECT_GE(differing, boxes_test::kTellApart) << name;
    }
}

// The truck opens the box on the order it deals with: the delivered one, else the one on its way.
TEST_F(OrderBoxTest, TheTruckOpensOnItsOrder) {
    // The case 2, 1, 3 shows that a delivered order wins over an earlier one on its way. With
    // neither, the first slot is taken, even when it is still waiting, as in 0, 1.
    const struct {
        std::vector<int> states;
        unsigned selected;
    } cases[] = {{{1, 3}, 1}, {{1, 1, 2}, 2}, {{2, 1, 3}, 2}, {{1, 1}, 0}, {{0, 1}, 0}};
    for (const auto& c : cases) {
        std::vector<std::string> slots;
        for (const int state : c.states) {
            slots.push_back(slotJson(state, R"({"102": 1})"));
        }
        load(board(slots));
        auto* view = scene->normalBoxes->createBox<OrderBoxView>();
        ASSERT_NE(view, nullptr);
        // The truck has its own entry point, so open() is not used and the helpers that read the
        // fixture's box do not apply here.
        view->showTruckBox(Models::order);
        EXPECT_EQ(view->getSelected(), c.selected) << ::testing::PrintToString(c.states);
        EXPECT_TRUE(shown(at(view->getPanel(), "order" + std::to_string(c.selected + 1) + "/mark"),
                          view->getPanel()));
        closeAllBoxes();
    }
}

TEST_F(OrderBoxTest, TradeAndDeleteAreDimmedWhileTheTruckIsOut) {
    load(board({slotJson(1, R"({"102": 1})"), slotJson(2, R"({"102": 1})"),
                slotJson(1, R"({"101": 1})")}),
         R"({"102": 5})");
    ASSERT_NE(open(), nullptr);
    // Order 1 could be filled from stock, five against one, while the stock loaded for order 3
    // names no goods 101. Both being dimmed shows that the trip decides, not the stock.
    for (unsigned slot : {1u, 3u}) {
        select(slot);
        auto* trade = button("itemPanel/btnTrade");
        auto* del = button("itemPanel/btnDel");
        EXPECT_FALSE(trade->isBright()) << slot;
        EXPECT_FALSE(trade->isEnabled()) << slot;
        EXPECT_FALSE(trade->isTouchEnabled()) << slot;
        EXPECT_FALSE(del->isBright()) << slot;
        EXPECT_FALSE(del->isEnabled()) << slot;
    }
    // The order on its way shows its reward above the list and only the (dim) send button.
    select(2);
    EXPECT_TRUE(visible("itemPanel/btnTrade"));
    EXPECT_FALSE(visible("itemPanel/btnDel"));
    EXPECT_FALSE(visible("itemPanel/btnGet"));
    ASSERT_TRUE(visible("priceItem"));
    engine::Node* list = node("itemPanel/itemLst");
    EXPECT_FLOAT_EQ(node("priceItem")->getPositionX(),
                    list->getPositionX() + list->getContentSize().width * 0.6f);
    EXPECT_FLOAT_EQ(node("priceItem")->getPositionY(), list->getPositionY() + 200);
    EXPECT_TRUE(box->getGoodsTiles().empty());

    // Delivered and collected: the truck is free, so the open orders can be sent again.
    Models::order->getOrder(1)->state = OrderStateSent;
    // The state was set by hand to skip the trip. Index 1 is the order shown as order2, and
    // collecting it is what frees the truck.
    order().receiptOrder(1, box);
    ASSERT_FALSE(Models::order->hasSendingOrder());
    select(1);
    EXPECT_TRUE(button("itemPanel/btnTrade")->isBright());
    EXPECT_TRUE(button("itemPanel/btnTrade")->isEnabled());
    EXPECT_TRUE(button("itemPanel/btnTrade")->isTouchEnabled());
    EXPECT_TRUE(button("itemPanel/btnDel")->isEnabled());
}

TEST_F(OrderBoxTest, TheCountdownRunsOnlyWhileAWaitingOrderIsSelected) {
    load(board({waiting(100), slotJson(1, R"({"102": 1})")}));
    ASSERT_NE(open(), nullptr);
    const std::string units = Configures::getInfo(InfoKeys::TimeUnits);
    // Kept because the box reports 0 once no countdown runs, and the check after select(2) needs
    // the old id to ask the timer manager whether that timer has stopped.
    const unsigned first = box->getCountdownTimer();
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(visible("waitPanel"));
    EXPECT_FALSE(visible("itemPanel"));
    EXPECT_EQ(textOf(node("waitPanel/lbTime")), Utils::timeSplit(100, units));
    EXPECT_EQ(textOf(node("waitPanel/btnFastGet/lb")),
              std::to_string(Models::order->getOrder(0)->getFastGenerateCostDiamond()));
    // Three seconds plus a little margin. The text is compared with the model's own time and not
    // with a fixed 97, and the last check of this group makes sure that time has moved at all.
    advance(3.05f);
    EXPECT_EQ(textOf(node("waitPanel/lbTime")),
              Utils::timeSplit(Models::order->getOrder(0)->getLeftTime(), units));
    EXPECT_LT(Models::order->getOrder(0)->getLeftTime(), 100);

    select(2);
    EXPECT_EQ(box->getCountdownTimer(), 0u);
    EXPECT_NE(TimerManager::getInstance()->getTimerState(first), TimerManager::kRunning);
    EXPECT_FALSE(visible("waitPanel"));
    EXPECT_TRUE(visible("itemPanel"));

    select(1);
    EXPECT_NE(box->getCountdownTimer(), 0u);
    EXPECT_NE(box->getCountdownTimer(), first) << "a fresh timer for the new selection";
}

TEST_F(OrderBoxTest, AGoodsChangeKeepsTheSelection) {
    load(board({slotJson(1, R"({"102": 1})"), slotJson(1, R"({"102": 4})")}), R"({"102": 1})");
    ASSERT_NE(open(), nullptr);
    // The second order is chosen because a redraw that fell back to the first would go unnoticed
    // with the first one selected.
    select(2);
    ASSERT_EQ(box->getSelected(), 1u);
    ASSERT_EQ(box->getGoodsTiles().size(), 1u);
    EXPECT_EQ(textOf(at(box->getGoodsTiles()[0], "lbCount")), "1");
    // The amount is added, 1 + 3 = 4, and the test asks for no redraw: the box has to follow the
    // change by itself. The tiles are fetched anew afterwards.
    account().updateGoodsCount(102, 3);
    EXPECT_EQ(box->getSelected(), 1u);
    EXPECT_TRUE(visible("order2/mark"));
    EXPECT_FALSE(visible("order1/mark"));
    ASSERT_EQ(box->getGoodsTiles().size(), 1u);
    EXPECT_EQ(textOf(at(box->getGoodsTiles()[0], "lbCount")), "4");
}

TEST_F(OrderBoxTest, SendAndCollectGoThroughTheBoard) {
    load(board({slotJson(1, R"({"102": 2})")}), R"({"102": 2})");
    ASSERT_NE(open(), nullptr);
    // Noted before the send, so the check after collecting covers both actions together: 25 coins
    // in all.
    const int coins = account().getCoin();
    controllers_test::clickWidget(node("itemPanel/btnTrade"));
    ASSERT_EQ(Models::order->getOrder(0)->getState(), OrderStateSending);
    EXPECT_EQ(account().getGoodsCount(102), 0);
    EXPECT_EQ(boxCount(), 0u) << "sending closes the box: the truck drives off in view";

    // Opened again during the trip, the order shows its pay and cannot be sent twice.
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(visible("priceItem"));
    EXPECT_FALSE(button("itemPanel/btnTrade")->isEnabled());

    // The rest of the trip plus a margin: with 5 seconds left this advances 6.5. The box stays
    // open meanwhile and has to switch to the delivered view by itself.
    advance(static_cast<float>(Models::order->getOrder(0)->getSendLeftTime()) + 1.5f);
    ASSERT_EQ(Models::order->getOrder(0)->getState(), OrderStateSent);
    EXPECT_TRUE(visible("order1/f_finish"));
    EXPECT_TRUE(visible("itemPanel/btnGet"));
    controllers_test::clickWidget(node("itemPanel/btnGet"));
    EXPECT_EQ(account().getCoin(), coins + 25);
    EXPECT_NE(Models::order->getOrder(0)->getState(), OrderStateSent) << "the slot moved on";
}

TEST_F(OrderBoxTest, TheMysteryBoxIsBookedOnceAndOnlyAfterItOpens) {
    load(board({slotJson(3, R"({"102": 1})", 3, R"("collection": {"type": 0, "count": 50})")}));
    ASSERT_NE(open(), nullptr);
    const int coins = account().getCoin();
    controllers_test::clickWidget(node("itemPanel/btnGet"));
    ASSERT_NE(box->getBoxAnimation(), nullptr);
    EXPECT_EQ(box->getBoxAnimation()->getParent(), panel());
    EXPECT_EQ(box->getBoxAnimation()->getMovementName(), "box_11");
    EXPECT_EQ(account().getCoin(), coins) << "nothing is booked while the box opens";

    // A second collect of the same board while the box plays opens nothing more.
    auto other = std::make_shared<OrderInfo>(0);
    other->type = OrderTypeCollection;
    box->CollectOrderFinish(other);
    // At most 600 steps of 1/60 second, ten seconds in all, ending as soon as the coins change; a
    // box that never pays leaves the loop and fails the next check. The two seconds after it give
    // a late second booking time to show.
    for (int frame = 0; frame < 600 && account().getCoin() == coins; ++frame) {
        advance(1.0f / 60);
    }
    EXPECT_EQ(account().getCoin(), coins + 50);
    advance(2.0f);
    EXPECT_EQ(account().getCoin(), coins + 50) << "booked once";
    EXPECT_EQ(box->getBoxAnimation(), nullptr) << "the box goes with its pictures";
}

}  // namespace
