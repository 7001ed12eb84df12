#include <cstdio>
#include <functional>
#include <string>

#include "BoxesFixture.h"
#include "configures/Configures.h"
#include "views/boxes/GoodsBoxView.h"
#include "views/boxes/UnLockFloorBoxView.h"
#include "views/boxes/UpgradeHouseBoxView.h"

// Short and enough must differ for a player who cannot tell red from brown, in every box that
// asks for materials: the box is drawn once with the material in stock and once short of it,
// and its card in both pictures is seen through simulations of protanopia and deuteranopia.
// A red count alone does not tell them apart; the "!" mark and the words ("Get", "Short") do.
// (The order box's goods tiles: OrderBoxTest.)

namespace {

using boxes_test::at;
using boxes_test::worldRect;

class ShortageColourBlindTest : public boxes_test::BoxesTest {
  protected:
    void SetUp() override {
        BoxesTest::SetUp();
        useDesignFrame();
    }
    // The player holding `held` of material `id` (and enough of the others).
    void holding(unsigned id, int held) {
        std::string stuff = R"({"1001": 9, "1002": 9, "1003": 9, "1004": 9})";
        const std::string key = "\"" + std::to_string(id) + "\": 9";
        replace(stuff, key, "\"" + std::to_string(id) + "\": " + std::to_string(held));
        loadState(controllers_test::playerState(1000, 100, "{}", stuff));
    }
};

TEST_F(ShortageColourBlindTest, ShortAndEnoughCardsDifferInEveryMaterialBox) {
    BuildingExpandConfigure expansion;
    expansion.expandCount = 2;
    expansion.expandStuff = {{1001, 5}, {1003, 2}};
    struct Case {
        const char* box;
        unsigned material;
        int enough;
        int shortOf;
        // Opens the box and answers the material's card.
        std::function<engine::Node*()> open;
    };
    const Case cases[] = {
        {"bag upgrade", 1001, 2, 0,
         [this] {
             auto* box = scene->normalBoxes->createBox<UpgradeHouseBoxView>();
             box->showBox();
             return at(box->getPanel(), "upgrade/common/item1");
         }},
        {"warehouse", 1002, 2, 1,
         [this] {
             auto* box = scene->normalBoxes->createBox<GoodsBoxView>();
             box->showBox();
             return at(box->getPanel(), "contentPanel/item1");
         }},
        {"tower expansion", 1001, 5, 2,
         [this, &expansion] {
             auto* box = scene->topBoxes->createBox<UnLockFloorBoxView>();
             box->showBox(&expansion);
             return at(box->getList(), "item1001");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const auto cardPixels = [this, &c](int held) {
            holding(c.material, held);
            engine::Node* card = c.open();
            EXPECT_NE(card, nullptr) << ::testing::PrintToString(logLines);
            if (card == nullptr) {
                return std::vector<std::array<int, 3>>{};
            }
            advance(1.0f);
            auto pixels = boxes_test::framePixels(worldRect(card));
            closeAllBoxes();
            advance(0.5f);
            return pixels;
        };
        const auto enough = cardPixels(c.enough);
        const auto shortOf = cardPixels(c.shortOf);
        ASSERT_EQ(enough.size(), shortOf.size());
        ASSERT_GT(enough.size(), 1000u);
        for (const auto& [name, differing] : boxes_test::seenDifferences(enough, shortOf)) {
            std::printf("%s, %s: %zu of %zu pixels differ\n", c.box, name, differing,
                        enough.size());
            EXPECT_GE(differing, boxes_test::kTellApart) << name;
        }
    }
}

}  // namespace
