#include <map>
#include <string>
#include <vector>

#include "BoxesFixture.h"
#include "engine/renderer/Texture.h"
#include "engine/ui/ImageView.h"
#include "views/boxes/GoodsConfromBoxView.h"
#include "views/boxes/LackDiamondBoxView.h"

// The diamond boxes on a 480 x 800 frame: what a confirmation says is lacking and what it costs,
// and what its buttons and those of the lack-of-diamonds box run.

namespace {

using boxes_test::at;
using boxes_test::textOf;
using controllers_test::clickWidget;

std::string pictureOf(engine::Node* node) {
    auto* image = dynamic_cast<engine::ui::ImageView*>(node);
    return image != nullptr && image->getTexture() != nullptr ? image->getTexture()->getName()
                                                              : "<no picture>";
}

class ShopBoxesTest : public boxes_test::BoxesTest {
  protected:
    void SetUp() override {
        BoxesTest::SetUp();
        useDesignFrame();
    }

    // The visible cards of a confirmation, left to right.
    static std::vector<engine::Node*> cards(GoodsConfromBoxView* box) {
        std::vector<engine::Node*> out;
        for (engine::Node* node : at(box->getPanel(), "lstPanel")->getChildren()) {
            if (node->isVisible()) {
                out.push_back(node);
            }
        }
        return out;
    }
};

TEST_F(ShopBoxesTest, ConfirmationShowsEachLackWithItsCountAndThePrice) {
    enum Kind { Coin, Goods, Stuff };
    struct Case {
        const char* name;
        Kind kind;
        std::map<unsigned, int> lack;
        std::vector<float> xs;  // card centres as fractions of the panel's width
        std::vector<std::string> pictures;
        std::vector<std::string> counts;
    };
    const Case cases[] = {
        {"coins", Coin, {}, {0.5f}, {"items/icon_coin.png"}, {"180"}},
        {"two goods",
         Goods,
         {{104, 2}, {103, 5}},
         {1 / 3.0f, 2 / 3.0f},
         {"material/material_103.png", "material/material_104.png"},
         {"x5", "x2"}},
        {"three materials",
         Stuff,
         {{1001, 1}, {1002, 3}, {1003, 2}},
         {0.25f, 0.5f, 0.75f},
         {"stuff/stuff_1001.png", "stuff/stuff_1002.png", "stuff/stuff_1003.png"},
         {"x1", "x3", "x2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = scene->topBoxes->createBox<GoodsConfromBoxView>();
        ASSERT_NE(box, nullptr);
        if (c.kind == Coin) {
            box->showCoinBox(180, 9, [](void*) {});
        } else if (c.kind == Goods) {
            box->showGoodsBox(c.lack, 9, [](void*) {});
        } else {
            box->showStuffBox(c.lack, 9, [](void*) {});
        }
        advance(0.5f);
        EXPECT_EQ(textOf(at(box->getPanel(), "res/lb")), "9");
        EXPECT_FALSE(at(box->getPanel(), "lstPanel/item")->isVisible());
        const engine::Size panel = at(box->getPanel(), "lstPanel")->getContentSize();
        const auto shown = cards(box);
        ASSERT_EQ(shown.size(), c.xs.size());
        for (std::size_t k = 0; k < shown.size(); ++k) {
            EXPECT_NEAR(shown[k]->getPositionX(), panel.width * c.xs[k], 0.01f) << k;
            EXPECT_NEAR(shown[k]->getPositionY(), panel.height * 0.5f, 0.01f) << k;
            EXPECT_EQ(pictureOf(shown[k]->getChildByName("ico")), c.pictures[k]);
            EXPECT_EQ(textOf(shown[k]->getChildByName("lb")), c.counts[k]);
        }
        box->cancel();
        advance(0.1f);
    }
}

TEST_F(ShopBoxesTest, CancelDropsTheActionAndOkRunsItOnce) {
    int confirmed = 0;
    auto* box = scene->topBoxes->createBox<GoodsConfromBoxView>();
    box->showGoodsBox({{103, 2}}, 4, [&confirmed](void*) { ++confirmed; });
    advance(0.5f);
    clickWidget(at(box->getPanel(), "btnCancel"));
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(scene->topBoxes->size(), 0u);
    advance(0.1f);

    box = scene->topBoxes->createBox<GoodsConfromBoxView>();
    box->showGoodsBox({{103, 2}}, 4, [&confirmed](void*) { ++confirmed; });
    advance(0.5f);
    engine::Node* ok = at(box->getPanel(), "btnOk");
    clickWidget(ok);
    clickWidget(ok);  // a second tap before the box is gone
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(scene->topBoxes->size(), 0u);
}

TEST_F(ShopBoxesTest, OkOnACoinLackSpendsTheDiamondsOnce) {
    loadState(controllers_test::playerState(320, 20));
    Models::building->getConfigure()->valueCoins = 0.05f;
    int paid = 0;
    building().updateCoinCount([&paid](void*) { ++paid; }, 500, -1);
    auto* box = dynamic_cast<GoodsConfromBoxView*>(scene->topBoxes->getBoxes().back().first);
    ASSERT_NE(box, nullptr);
    advance(0.5f);
    EXPECT_EQ(textOf(cards(box).at(0)->getChildByName("lb")), "180");
    EXPECT_EQ(textOf(at(box->getPanel(), "res/lb")), "9");
    clickWidget(at(box->getPanel(), "btnOk"));
    clickWidget(at(box->getPanel(), "btnOk"));
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(account().getDiamond(), 11);
    EXPECT_EQ(account().getCoin(), 0);
}

TEST_F(ShopBoxesTest, LackOfDiamondsOffersTheDefaultPackAndBuysItOnce) {
    PayPoint* pack = Configures::pay->defaultDiamond;
    ASSERT_NE(pack, nullptr);
    for (float cost : {6.0f, 6.5f}) {
        SCOPED_TRACE(cost);
        pack->cost = cost;
        host->async.clear();
        int bought = 0;
        auto* box = scene->topBoxes->createBox<LackDiamondBoxView>();
        ASSERT_NE(box, nullptr);
        box->showBox([&bought](void*) { ++bought; });
        advance(0.5f);
        EXPECT_EQ(textOf(at(box->getPanel(), "bg1/lbPayCount")), cost == 6.0f ? "6" : "6.5");
        EXPECT_EQ(textOf(at(box->getPanel(), "bg1/lb5")), std::to_string(pack->reward));
        EXPECT_EQ(textOf(at(box->getPanel(), "item/count")), std::to_string(pack->reward));
        engine::Node* buy = at(box->getPanel(), "btnBuy");
        clickWidget(buy);
        clickWidget(buy);
        EXPECT_EQ(bought, 1);
        EXPECT_EQ(scene->topBoxes->size(), 0u);
        ASSERT_EQ(host->async.size(), 1u);
        auto request = parse(host->async[0]);
        EXPECT_STREQ(request["eventName"].GetString(), "payPay");
        EXPECT_EQ(request["data"]["productId"].GetString(), pack->code);
        scene->getLoading()->hide();
        advance(0.1f);
    }

    // Cancel closes without a purchase.
    host->async.clear();
    auto* box = scene->topBoxes->createBox<LackDiamondBoxView>();
    box->showBox([](void*) { FAIL() << "bought on cancel"; });
    advance(0.5f);
    clickWidget(at(box->getPanel(), "btnCancel"));
    EXPECT_EQ(scene->topBoxes->size(), 0u);
    EXPECT_TRUE(host->async.empty());
}

}  // namespace
