/*
 * Exercises the bag, its upgrade box and the warehouse, from the text and colours on a card to the
 * stock and levels in the user model. A test writes goods, materials and levels into the player's
 * JSON, opens a box, then may click or change the model and read the widgets again, so redraws are
 * covered along with the first drawing. Grid checks work back from card positions to columns and
 * rows.
 */
#include <string>
#include <vector>

#include "BoxesFixture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "views/boxes/GoodsBoxView.h"
#include "views/boxes/StoreHouseBoxView.h"
#include "views/boxes/UpgradeHouseBoxView.h"

// The bag, its upgrade and the warehouse on the shipped tables: bag level 1 takes Nails 2 and
// Tape 1 (2 diamonds each) to reach 60; warehouse level 1 (150, 720 an hour) takes Tape 2 and
// Bricks 1 to reach 220 (900 an hour).

namespace {

using boxes_test::at;
using boxes_test::click;
using boxes_test::picture;
using boxes_test::sameColour;
using boxes_test::shown;
using boxes_test::textOf;

const engine::Color3B kRed{255, 0, 0};
const engine::Color3B kBrown{156, 93, 0};

class StoreBoxesTest : public boxes_test::BoxesTest {
  protected:
    void SetUp() override {
        BoxesTest::SetUp();
        useDesignFrame();
    }
    // The player with `goods` and `stuff`, 100 diamonds, at the given bag and warehouse levels.
    void player(const std::string& goods, const std::string& stuff, int bagLevel = 1,
                int warehouseLevel = 1) {
        std::string state = controllers_test::playerState(1000, 100, goods, stuff);
        // playerState writes both levels as 1, and those texts are replaced; the default arguments
        // put the same 1 back.
        replace(state, R"("bagLevel": 1)", R"("bagLevel": )" + std::to_string(bagLevel));
        replace(state, R"("warehouseLevel": 1)",
                R"("warehouseLevel": )" + std::to_string(warehouseLevel));
        loadState(state);
    }
    // A refused creation is reported with the log and returned as null, so callers assert on the
    // result. A shown box gets a second of game time before it is read.
    template <class Box>
    Box* open() {
        Box* box = scene->normalBoxes->createBox<Box>();
        EXPECT_NE(box, nullptr) << ::testing::PrintToString(logLines);
        if (box != nullptr) {
            box->showBox();
            advance(1.0f);
        }
        return box;
    }
};

// Follows a shortage from display to purchase to upgrade. Nails are at 0 of 2 and cost 2 diamonds
// each, so the card asks for x4; Tape is at 3 of 1 and asks for nothing. Buying leaves 100 - 4 =
// 96 diamonds and exactly the 2 Nails needed, after which the upgrade raises the bag to level 2.
TEST_F(StoreBoxesTest, MaterialCardsShowShortageAndItsPrice) {
    player("{}", R"({"1001": 0, "1002": 3})");
    auto* box = open<UpgradeHouseBoxView>();
    ASSERT_NE(box, nullptr);
    engine::Node* common = at(box->getPanel(), "upgrade/common");
    struct Case {
        const char* card;
        const char* held;
        const char* need;
        bool lacking;
        const char* price;
    };
    for (const Case c : {Case{"item1", "0", "2", true, "x4"}, Case{"item2", "3", "1", false, ""}}) {
        SCOPED_TRACE(c.card);
        engine::Node* card = at(common, c.card);
        EXPECT_TRUE(shown(card, box));
        EXPECT_EQ(textOf(at(card, "lbCount")), c.held);
        EXPECT_EQ(textOf(at(card, "lbNeed")), c.need);
        EXPECT_TRUE(sameColour(at(card, "lbCount")->getColor(), c.lacking ? kRed : kBrown));
        EXPECT_EQ(at(card, "btnGet")->isVisible(), c.lacking);
        EXPECT_EQ(at(card, "markShort")->isVisible(), c.lacking);
        if (c.lacking) {
            EXPECT_EQ(textOf(at(card, "btnGet/lbDiamond")), c.price);
            EXPECT_EQ(textOf(at(card, "btnGet/text")), "Get");
        }
    }
    for (const char* unused : {"item3", "item4", "item5"}) {
        EXPECT_FALSE(at(common, unused)->isVisible()) << unused;
    }
    // Two cards placed evenly about x = 240 add up to 480 whatever the gap between them.
    EXPECT_FLOAT_EQ(at(common, "item1")->getPositionX() + at(common, "item2")->getPositionX(),
                    2 * 240.0f)
        << "two cards stand either side of the middle";
    EXPECT_EQ(textOf(at(common, "lbNextStore")), "60");
    picture("bag_upgrade_short");

    click(at(common, "item1/btnGet"));
    advance(0.1f);
    EXPECT_EQ(Models::user->getDiamond(), 96);
    EXPECT_EQ(Models::user->getStuffCount(1001), 2);
    EXPECT_FALSE(at(common, "item1/btnGet")->isVisible()) << "the card redraws once bought";
    EXPECT_TRUE(sameColour(at(common, "item1/lbCount")->getColor(), kBrown));
    picture("bag_upgrade_enough");

    click(at(common, "btnUpgrade"));
    advance(0.1f);
    ASSERT_NE(Models::user->getBag(), nullptr);
    EXPECT_EQ(Models::user->getBag()->id, 2u);
    EXPECT_EQ(textOf(at(common, "lbNextStore")), "80");
    EXPECT_NE(at(box->getPanel(), "celebration"), nullptr);
}

// At the last levels, 24 for the bag and 20 for the warehouse, there is no next level to show. The
// upgrade parts must be hidden, while the sign and the current values stay.
TEST_F(StoreBoxesTest, TopLevelsShowTheirSignInsteadOfAnUpgrade) {
    player(R"({"102": 7})", "{}", 24, 20);
    auto* bag = open<UpgradeHouseBoxView>();
    ASSERT_NE(bag, nullptr);
    EXPECT_FALSE(at(bag->getPanel(), "upgrade/common")->isVisible());
    EXPECT_TRUE(shown(at(bag->getPanel(), "Sprite_2"), bag));
    EXPECT_TRUE(shown(at(bag->getPanel(), "upgrade/sliderStore"), bag));
    EXPECT_EQ(textOf(at(bag->getPanel(), "upgrade/sliderStore/lb")), "7/2330");
    picture("bag_upgrade_top");
    bag->removeFromParent();

    auto* warehouse = open<GoodsBoxView>();
    ASSERT_NE(warehouse, nullptr);
    engine::Node* panel = warehouse->getPanel();
    EXPECT_EQ(textOf(at(panel, "lbCapacity")), "4370");
    EXPECT_EQ(textOf(at(panel, "lbSpeed")), "8400 per hour");
    EXPECT_TRUE(shown(at(panel, "lbFull"), warehouse));
    for (const char* hidden : {"btnUpgrade", "contentPanel", "lbNextCapacity", "lbNextSpeed",
                               "bg/bg_/lstLine", "bg/bg_/text1", "bg/bg_/text2"}) {
        EXPECT_FALSE(shown(at(panel, hidden), warehouse)) << hidden;
    }
    picture("warehouse_top");
}

// The upgrade takes 2 Tape, which are held, and 1 Bricks, which is missing and priced at 4
// diamonds. The first click therefore opens one box on the top layer and leaves the level at 1.
// With that box removed and one Bricks added, the same button raises the level to 2, and the box
// then shows level 3 as the next.
TEST_F(StoreBoxesTest, WarehouseShowsBothLevelsAndUpgrades) {
    player("{}", R"({"1002": 2, "1004": 0})");
    auto* box = open<GoodsBoxView>();
    ASSERT_NE(box, nullptr);
    engine::Node* panel = box->getPanel();
    EXPECT_EQ(textOf(at(panel, "bg/title")), "Warehouse");
    EXPECT_EQ(textOf(at(panel, "lbCapacity")), "150");
    EXPECT_EQ(textOf(at(panel, "lbSpeed")), "720 per hour");
    EXPECT_EQ(textOf(at(panel, "lbNextCapacity")), "220");
    EXPECT_EQ(textOf(at(panel, "lbNextSpeed")), "900 per hour");
    EXPECT_FALSE(shown(at(panel, "lbFull"), box));
    EXPECT_EQ(textOf(at(panel, "contentPanel/item2/btnGet/lbDiamond")), "x4");
    EXPECT_FLOAT_EQ(at(panel, "contentPanel/item1/img")->getScaleX(), 1.2f);
    picture("warehouse");

    click(at(panel, "btnUpgrade"));  // short of Bricks: the controller asks first
    advance(0.1f);
    EXPECT_EQ(Models::user->getWarehouse()->id, 1u);
    ASSERT_EQ(scene->topBoxes->size(), 1u);
    scene->topBoxes->getBoxes()[0].first->removeFromParent();
    Models::user->updateStuffCount(1004, 1);
    click(at(panel, "btnUpgrade"));
    advance(0.1f);
    EXPECT_EQ(Models::user->getWarehouse()->id, 2u);
    EXPECT_EQ(textOf(at(panel, "lbCapacity")), "220");
    EXPECT_EQ(textOf(at(panel, "lbNextCapacity")), "300");
    EXPECT_EQ(textOf(at(panel, "contentPanel/item1/lbNeed")), "3") << "the next level's needs";
    EXPECT_NE(at(panel, "celebration"), nullptr);
}

// The goods the grid shows, in drawing order, with each card's column and row.
struct Card {
    std::string name;
    int column;
    int row;
};

// Works back from the grid's layout to column and row numbers. Rows count down from the top edge,
// so y is turned round with the inner height. Adding 0.5 before the cast rounds to the nearest
// whole number: with a row step of 83, a card 83 below the first gives 1 + 0.5, cut to 1.
std::vector<Card> cardsOf(StoreHouseBoxView* box) {
    engine::ui::ScrollView* grid = box->getGrid();
    const float height = grid->getInnerContainerSize().height;
    const float columnWidth = grid->getInnerContainerSize().width / 4;
    std::vector<Card> cards;
    for (engine::Node* card : grid->getChildren()) {
        const float x = card->getPositionX() - grid->getPositionX() - 10;
        const float y = height - 50 - card->getPositionY();
        const float rowStep = at(card, "lb")->getContentSize().height + 45;
        cards.push_back({card->getName(), static_cast<int>(x / columnWidth + 0.5f),
                         static_cast<int>(y / rowStep + 0.5f)});
    }
    return cards;
}

// The counts add up to 5 + 3 + 1 + 2 + 1 + 1 = 13 of 40, which is 32.5 percent on the bar. Goods
// 103 is held 0 times and gets no card, so six are left. Position 5, goods111, lands in column 5 %
// 4 = 1 and row 5 / 4 = 1.
TEST_F(StoreBoxesTest, BagListsHeldGoodsInKeyOrderFourToARow) {
    player(R"({"111": 1, "104": 3, "102": 5, "103": 0, "105": 1, "108": 2, "109": 1})", "{}");
    auto* box = open<StoreHouseBoxView>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(textOf(at(box->getPanel(), "bg/title")), "Bag");
    EXPECT_EQ(textOf(at(box->getPanel(), "sliderStore/lb")), "13/40");
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(at(box->getPanel(), "sliderStore"));
    EXPECT_FLOAT_EQ(bar->getPercent(), 13 * 100.0f / 40);
    const std::vector<Card> cards = cardsOf(box);
    const std::vector<std::string> order{"goods102", "goods104", "goods105",
                                         "goods108", "goods109", "goods111"};
    ASSERT_EQ(cards.size(), order.size());
    for (std::size_t p = 0; p < cards.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(cards[p].name, order[p]);
        EXPECT_EQ(cards[p].column, static_cast<int>(p % 4));
        EXPECT_EQ(cards[p].row, static_cast<int>(p / 4));
    }
    engine::Node* first = box->getGrid()->getChildByName("goods102");
    EXPECT_EQ(textOf(at(first, "lb")), "x5");
    EXPECT_EQ(textOf(at(first, "lbName")), "Bread Roll");
    EXPECT_FALSE(shown(at(box->getPanel(), "Sprite_2"), box));
    EXPECT_FALSE(shown(at(box->getPanel(), "lbEmpty"), box));
    picture("bag");
}

// An entry with a count of 0 is as good as none: no card is drawn and the hint appears.
TEST_F(StoreBoxesTest, AnEmptyBagSaysWhatFillsIt) {
    player(R"({"102": 0})", "{}");
    auto* box = open<StoreHouseBoxView>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(cardsOf(box).empty());
    EXPECT_TRUE(shown(at(box->getPanel(), "lbEmpty"), box));
    EXPECT_EQ(textOf(at(box->getPanel(), "lbEmpty")),
              "The bag is empty. The goods your shops make come here.");
}

TEST_F(StoreBoxesTest, BagRedrawKeepsItsScrollAsFarAsTheGridAllows) {
    // 40 kinds of goods (the warehouse's basic goods are not in the bag) make ten rows, far
    // more than the view shows.
    std::string goods = "{";
    int kinds = 0;
    for (const auto& [id, record] : *Configures::goods) {
        if (kinds == 40) {
            break;
        }
        if (id == Configures::getBasicGoods()->id) {
            continue;
        }
        // kinds++ gives the old count, so the first entry gets no comma before it and the counter
        // moves on in the same step.
        goods += std::string(kinds++ == 0 ? "" : ", ") + "\"" + std::to_string(id) + "\": 1";
    }
    player(goods + "}", "{}");
    auto* box = open<StoreHouseBoxView>();
    ASSERT_NE(box, nullptr);
    engine::ui::ScrollView* grid = box->getGrid();
    const float view = grid->getContentSize().height;
    ASSERT_FLOAT_EQ(grid->getInnerContainerSize().height, 10 * 83.0f);
    // With y = view - 830 the top of the ten rows lines up with the top of the view; raising y by
    // 250 then scrolls 250 down.
    EXPECT_FLOAT_EQ(grid->getInnerContainerPosition().y, view - 10 * 83.0f) << "first row on top";

    const float scrolled = view - 10 * 83.0f + 250;
    grid->setInnerContainerPosition({0, scrolled});
    Models::user->updateGoodsCount(Models::user->getGoods().begin()->first, 1);
    EXPECT_EQ(grid->getChildren().size(), 40u);
    EXPECT_FLOAT_EQ(grid->getInnerContainerPosition().y, scrolled) << "a redraw keeps the scroll";

    // Emptying 28 kinds leaves three rows: the grid moves up only as far as it must.
    int emptied = 0;
    // Loops over a copy, because the calls inside change the held goods while the loop runs.
    for (const auto& [id, held] : std::map<unsigned, int>(Models::user->getGoods())) {
        if (emptied++ < 28) {
            Models::user->updateGoodsCount(id, -static_cast<float>(held));
        }
    }
    EXPECT_EQ(grid->getChildren().size(), 12u);
    EXPECT_FLOAT_EQ(grid->getInnerContainerSize().height, std::max(3 * 83.0f, view));
    // Twelve cards make three rows, 249 high. The old y, view - 580, would put the top of these
    // rows 331 below the top of the view, so y rises to view - 249, or to 0 when the view is
    // taller than the rows.
    EXPECT_FLOAT_EQ(grid->getInnerContainerPosition().y,
                    std::min(0.0f, view - grid->getInnerContainerSize().height));
}

// createBox answers null for a kind that is already open. Once the live warehouse is removed and
// the clock has advanced, another can be created.
TEST_F(StoreBoxesTest, OneBagAndOneWarehouseAtATime) {
    player(R"({"102": 1})", "{}");
    ASSERT_NE(open<StoreHouseBoxView>(), nullptr);
    ASSERT_NE(open<GoodsBoxView>(), nullptr);
    EXPECT_EQ(scene->normalBoxes->createBox<StoreHouseBoxView>(), nullptr);
    EXPECT_EQ(scene->normalBoxes->createBox<GoodsBoxView>(), nullptr);
    GoodsBoxView::live()->removeFromParent();
    advance(0.1f);
    EXPECT_NE(scene->normalBoxes->createBox<GoodsBoxView>(), nullptr);
}

// The add button on the capacity bar replaces the bag with the upgrade box: one box is left on the
// layer and live() no longer returns a bag.
TEST_F(StoreBoxesTest, BagHandsOverToItsUpgrade) {
    player(R"({"102": 1})", "{}");
    auto* box = open<StoreHouseBoxView>();
    ASSERT_NE(box, nullptr);
    click(at(box->getPanel(), "sliderStore/btnAdd"));
    advance(1.0f);
    ASSERT_EQ(scene->normalBoxes->size(), 1u);
    EXPECT_NE(dynamic_cast<UpgradeHouseBoxView*>(scene->normalBoxes->getBoxes()[0].first), nullptr);
    EXPECT_EQ(StoreHouseBoxView::live(), nullptr);
}

}  // namespace
