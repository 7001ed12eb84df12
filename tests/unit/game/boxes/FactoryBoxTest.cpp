/*
 * Checks the factory box against Bakery states written as JSON. tower() and job() build the floor
 * list, load() turns it into the player state, and open() shows the box for floor 2; after that
 * node() and visible() look up widgets by path under the box's panel. In the queue, item0 is the
 * job in production and item1 onwards are the waiting places, while btnItem1 to btnItem3 are the
 * product tiles. Several tests change the model with the box still open and expect the widgets to
 * follow.
 */
#include <string>

#include "BoxesFixture.h"
#include "core/Utils.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "views/boxes/FactoryBoxView.h"
#include "views/building/ResidentView.h"

namespace {

using boxes_test::at;
using boxes_test::shown;
using boxes_test::textOf;

// Both time fields get the same value: job(102, 30, 3) is three units of goods 102 with left_time
// and costRealTime at 30.
std::string job(unsigned goods, int seconds, int count) {
    return R"({"cost": {}, "key": )" + std::to_string(goods) + R"(, "left_time": )" +
           std::to_string(seconds) + R"(, "costRealTime": )" + std::to_string(seconds) +
           R"(, "count": )" + std::to_string(count) + "}";
}

// The hall, then the Bakery on floor 2 with the given level, jobs and workers, then a rough floor.
std::string tower(unsigned level, const std::string& waiting, const std::string& running,
                  const std::string& workers = "[]", const std::string& more = "") {
    // The arguments are pasted in as raw JSON, so an idle Bakery needs the word null for
    // `running`. Text in `more` lands right after floor 3 and must bring its own leading comma.
    return R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001},
               {"number": 2, "left_time": 0, "activated": true, "key": 11001, "level": )" +
           std::to_string(level) + R"(, "waitingGoods": )" + waiting + R"(, "stockingGoods": )" +
           running + R"(, "worker": )" + workers + R"(},
               {"number": 3, "left_time": 0, "activated": true, "key": 13001})" +
           more + "]";
}

class FactoryBoxTest : public boxes_test::BoxesTest {
  protected:
    // The unchecked cast relies on floor 2 being a factory in the loaded state, as tower() makes
    // it.
    FactoryInfo* bakery() const { return static_cast<FactoryInfo*>(Models::building->getFloor(2)); }
    FactoryBoxView* open() {
        box = scene->normalBoxes->createBox<FactoryBoxView>();
        EXPECT_NE(box, nullptr);
        if (box != nullptr) {
            box->showBox(bakery());
        }
        return box;
    }
    engine::Node* node(const std::string& path) const { return at(box->getPanel(), path); }
    // A path that leads nowhere also counts as not visible, so a false result does not prove the
    // widget exists. The panel's own visibility is not looked at.
    bool visible(const std::string& path) const { return shown(node(path), box->getPanel()); }

    FactoryBoxView* box = nullptr;
};

TEST_F(FactoryBoxTest, CountsShowFromLevelTwo) {
    const std::string queue = "[" + job(102, 30, 3) + ", " + job(102, 30, 1) + ", null]";
    struct Case {
        unsigned level;
        bool counts;
    };
    for (const Case c : {Case{1, false}, Case{3, true}}) {
        load("[]", "{}", tower(c.level, queue, job(102, 30, 2)));
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(textOf(node("lbLevel")), "Lv." + std::to_string(c.level));
        EXPECT_EQ(visible("item0/lbCount"), c.counts) << c.level;
        EXPECT_EQ(visible("item1/lbCount"), c.counts) << c.level;
        EXPECT_FALSE(visible("item2/lbCount")) << "a single unit never shows its count";
        for (int tile = 1; tile <= 3; ++tile) {
            const std::string count = "btnItem" + std::to_string(tile) + "/lbCount";
            EXPECT_EQ(visible(count), c.counts) << c.level << " " << count;
            if (c.counts) {
                EXPECT_EQ(textOf(node(count)), "x3");
            }
        }
        if (c.counts) {
            EXPECT_EQ(textOf(node("item0/lbCount")), "x2");
            EXPECT_EQ(textOf(node("item1/lbCount")), "x3");
        }
        closeAllBoxes();
    }
}

TEST_F(FactoryBoxTest, TheQueueShowsItsPlacesAndTheBuyButton) {
    const int capacity = FactoryInfo::getMaxCapacity();
    // Three waiting places are open, one of them filled, so item4 is the first locked one.
    load("[]", "{}", tower(1, "[" + job(102, 30, 1) + ", null, null]", job(102, 30, 1)));
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(visible("item1/img"));
    EXPECT_TRUE(visible("item1/mask"));
    EXPECT_FALSE(visible("item1/lock"));
    EXPECT_TRUE(visible("item2"));
    EXPECT_FALSE(visible("item2/img"));
    EXPECT_FALSE(visible("item2/bg"));
    EXPECT_FALSE(visible("item4")) << "the buy button stands in the first locked place";
    ASSERT_TRUE(visible("btnAdd"));
    // item4 is hidden but keeps its position, which tells where the button must stand.
    EXPECT_EQ(node("btnAdd")->getPosition().x, node("item4")->getPosition().x);
    EXPECT_EQ(textOf(node("btnAdd/lbCount")), std::to_string(bakery()->getUnlockGridCostDiamond()));
    for (int c = 5; c <= capacity; ++c) {
        const std::string slot = "item" + std::to_string(c);
        EXPECT_TRUE(visible(slot + "/lock")) << slot;
        EXPECT_TRUE(visible(slot + "/bg")) << slot;
        EXPECT_FALSE(visible(slot + "/img")) << slot;
    }

    // Buying the place: it opens empty and the button moves on to the next one.
    bakery()->addCapacity();
    EXPECT_TRUE(visible("item4"));
    EXPECT_FALSE(visible("item4/lock"));
    EXPECT_FALSE(visible("item5"));
    EXPECT_EQ(node("btnAdd")->getPosition().x, node("item5")->getPosition().x);
    // The user data is a plain number stored as a pointer, here one less than the 5 of item5.
    EXPECT_EQ(node("btnAdd")->getUserData(), reinterpret_cast<void*>(4));

    // Every place open: no buy button.
    while (static_cast<int>(bakery()->getGridSize()) < capacity) {
        bakery()->addCapacity();
    }
    EXPECT_FALSE(visible("btnAdd"));
    closeAllBoxes();
    ASSERT_NE(open(), nullptr);
    EXPECT_FALSE(visible("btnAdd"));
    EXPECT_TRUE(visible("item" + std::to_string(capacity)));
}

TEST_F(FactoryBoxTest, ProductsShowTimesInputsAndLocks) {
    // One factory in the tower: the Cookie Tin needs three, the Cream Cake five.
    load("[]", R"({"102": 1500})", tower(1, "[null, null, null]", "null"), "{}", 20);
    ASSERT_NE(open(), nullptr);
    const std::string units = Configures::getInfo(InfoKeys::TimeUnits);
    EXPECT_FALSE(visible("btnItem1/lock"));
    EXPECT_TRUE(visible("btnItem1/lbTime"));
    EXPECT_EQ(textOf(node("btnItem1/lbTime")), Utils::timeSplit(bakery()->getStockTime(0), units));
    // Stock comes first, then the need: 20 crates in the warehouse against 2 for this product.
    EXPECT_EQ(textOf(node("btnItem1/material1/lbCount")), "20/2");
    EXPECT_FALSE(visible("btnItem1/material2"));
    EXPECT_FALSE(node("btnItem1/img")->isGreyed());

    GoodsConfigure* cookie = bakery()->getLineGoods(1);
    ASSERT_NE(cookie, nullptr);
    // The record holds one less than the number shown: when three factories are needed, unlock is
    // 2.
    const int need = cookie->unlock + 1;
    EXPECT_TRUE(visible("btnItem2/lock"));
    EXPECT_TRUE(visible("btnItem2/lock/lb"));
    EXPECT_NE(textOf(node("btnItem2/lock/lb")).find(std::to_string(need)), std::string::npos)
        << textOf(node("btnItem2/lock/lb"));
    EXPECT_FALSE(visible("btnItem2/lbTime"));
    EXPECT_TRUE(node("btnItem2/img")->isGreyed());
    EXPECT_EQ(textOf(node("btnItem2/material1/lbCount")), "20/3");
    // A stock of 1500 is shortened to 1000+.
    EXPECT_EQ(textOf(node("btnItem2/material2/lbCount")), "1000+/1");

    // A redraw after the stock changed keeps one picture per tile.
    account().updateGoodsCount(102, -1496);
    // The stock is now 1500 - 1496 = 4, few enough to be shown exactly.
    box->addMaterialQueueInit();
    // Children are counted by name because a lookup by name would return one picture and hide a
    // second.
    int pictures = 0;
    for (engine::Node* child : node("btnItem2")->getChildren()) {
        pictures += child->getName() == "img" ? 1 : 0;
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(textOf(node("btnItem2/material2/lbCount")), "4/1");
}

TEST_F(FactoryBoxTest, ASeatedWorkerSitsWithHerHeart) {
    // The link is written on both sides: the floor lists worker 10001, and her record names
    // factory 2 with work 0, which seats her at btnItem1.
    load("[]", "{}", tower(1, "[null, null, null]", "null", "[10001]"),
         R"({"10001": {"id": 10001, "factory": 2, "work": 0, "hall": 1, "bed": 0}})");
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(box->getWorkerFigures().size(), 1u);
    EXPECT_EQ(box->getWorkerFigures()[0]->getParent(), node("btnItem1/worker"));
    EXPECT_FLOAT_EQ(box->getWorkerFigures()[0]->getScaleX(), -0.7f);
    EXPECT_FALSE(visible("btnItem1/btnP"));
    EXPECT_TRUE(visible("btnItem1/icoHeart")) << "the Bread Roll is her favourite";
    EXPECT_FALSE(visible("btnItem1/icoGrayHeart"));
    EXPECT_TRUE(visible("btnItem2/btnP"));
    EXPECT_FALSE(visible("btnItem2/icoHeart"));
    EXPECT_FALSE(visible("btnItem2/icoGrayHeart"));
    // A redraw must replace the figure, not add a second one.
    box->addMaterialQueueInit();
    EXPECT_EQ(box->getWorkerFigures().size(), 1u) << "figures are made afresh";
}

TEST_F(FactoryBoxTest, TheCountdownHidesWhenProductionEnds) {
    load("[]", "{}", tower(1, "[null, null, null]", job(102, 2, 3)));
    ASSERT_NE(open(), nullptr);
    // Kept here because the box sets its own timer id to 0 when production ends, and the last
    // check needs the old one.
    const unsigned timer = box->getCountdownTimer();
    ASSERT_NE(timer, 0u);
    EXPECT_TRUE(visible("lbTime"));
    EXPECT_TRUE(visible("btnFast"));
    EXPECT_EQ(textOf(node("btnFast/lbCount")),
              std::to_string(bakery()->getStockingGoods()->getFastStockNeedDiamond()));
    bakery()->startStockTimer();
    // Longer than the 2 seconds of the job, and with no job waiting nothing follows it.
    advance(3.5f);
    EXPECT_EQ(bakery()->getStockingGoods(), nullptr);
    EXPECT_FALSE(visible("lbTime"));
    EXPECT_FALSE(visible("btnFast"));
    EXPECT_FALSE(visible("item0/img"));
    EXPECT_EQ(box->getCountdownTimer(), 0u);
    EXPECT_NE(TimerManager::getInstance()->getTimerState(timer), TimerManager::kRunning);
}

TEST_F(FactoryBoxTest, TappingAProductQueuesIt) {
    load("[]", "{}", tower(1, "[null, null, null]", "null"), "{}", 20);
    ASSERT_NE(open(), nullptr);
    auto* product = dynamic_cast<engine::ui::Widget*>(node("btnItem1"));
    // The first tap fills production and the second has to wait, so one waiting job is expected.
    // The 20 crates cover both at 2 each.
    for (int tap = 0; tap < 2; ++tap) {
        // The touches go straight to the widget, not through the dispatcher, and the highlight is
        // set by hand before them.
        product->setHighlighted(true);
        product->onTouchBegan(engine::Touch::create(0, product->convertToWorldSpace({200, 40})));
        product->onTouchEnded(engine::Touch::create(0, product->convertToWorldSpace({200, 40})));
    }
    ASSERT_NE(bakery()->getStockingGoods(), nullptr);
    EXPECT_EQ(bakery()->getWaitingGoodsCount(), 1);
    EXPECT_TRUE(visible("item0/img"));
    EXPECT_TRUE(visible("item1/img"));
    EXPECT_TRUE(visible("lbTime"));
}

}  // namespace
