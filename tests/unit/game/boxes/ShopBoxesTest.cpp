/*
 * Drives the shop, gift, achievement, settings and about boxes as a player would, then reads back
 * their widgets and the state behind them. A test loads or edits the shared models and price
 * tables, creates a box through the scene's top or normal box layer, shows it and advances the
 * clock before reading or clicking. Purchases appear as JSON requests in host->async, so a test
 * clears that queue before it counts them. Double clicks with no frame in between check that an
 * action runs once.
 */
#include <map>
#include <string>
#include <vector>

#include "BoxesFixture.h"
#include "component/market/MarketChannelConfMgr.h"
#include "controllers/CloudController.h"
#include "controllers/SystemController.h"
#include "engine/renderer/Texture.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "models/AchievementInfo.h"
#include "models/AppInfo.h"
#include "views/boxes/AboutBoxView.h"
#include "views/boxes/AchievementBoxView.h"
#include "views/boxes/ChargeBoxView.h"
#include "views/boxes/FavourableGiftBoxView.h"
#include "views/boxes/GoodsConfromBoxView.h"
#include "views/boxes/LackDiamondBoxView.h"
#include "views/boxes/NoviceGiftBoxView.h"
#include "views/boxes/PersonalSetBoxView.h"
#include "views/boxes/ShopPictures.h"

// The shop and information boxes on a 480 x 800 frame: what a confirmation says is lacking and
// what it costs, what its buttons and those of the lack-of-diamonds box run, the diamond shop's
// packs, the achievements in each of their states, the gift packs, the settings' switches and
// the about page.

namespace {

using boxes_test::at;
using boxes_test::textOf;
using controllers_test::clickWidget;

// Names the texture a node draws, or gives a marker text when the node is null, is not an
// ImageView or has no texture. A wrong card then fails as a readable string mismatch rather than a
// crash.
std::string pictureOf(engine::Node* node) {
    auto* image = dynamic_cast<engine::ui::ImageView*>(node);
    return image != nullptr && image->getTexture() != nullptr ? image->getTexture()->getName()
                                                              : "<no picture>";
}

// Adds the design frame to the common box fixture; the achievement and settings fixtures derive
// from it and call its SetUp first.
class ShopBoxesTest : public boxes_test::BoxesTest {
  protected:
    void SetUp() override {
        BoxesTest::SetUp();
        useDesignFrame();
    }

    // The visible cards of a confirmation, left to right.
    static std::vector<engine::Node*> cards(GoodsConfromBoxView* box) {
        std::vector<engine::Node*> out;
        // The hidden template lstPanel/item is a child of the same panel, so visibility is what
        // separates the real cards from it. The order is that of the children, and the position
        // checks in the first test hold it to left to right.
        for (engine::Node* node : at(box->getPanel(), "lstPanel")->getChildren()) {
            if (node->isVisible()) {
                out.push_back(node);
            }
        }
        return out;
    }
};

// Runs one confirmation for each of the three kinds of lack and compares its cards with a table
// row. The k-th of n cards, counted from 0, is expected at (k + 1) / (n + 1) of the panel's width:
// one card at 1/2, two at 1/3 and 2/3, three at 1/4, 1/2 and 3/4.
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
    // The goods are listed as 104, 103, but std::map sorts by id, so the card for 103 with x5
    // comes first and 104 with x2 second.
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

// Covers both ways out of a confirmation with one counter: Cancel must leave it at 0, and OK must
// raise it to 1 although it is clicked twice. Either way the box leaves the layer's list at the
// click, before a further frame runs.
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

// Follows a coin shortage from updateCoinCount to the account. The player has 320 coins and needs
// 500, so 180 are lacking; at 0.05 diamonds a coin that costs 180 * 0.05 = 9. Paying leaves 20 - 9
// = 11 diamonds and 320 + 180 - 500 = 0 coins.
TEST_F(ShopBoxesTest, OkOnACoinLackSpendsTheDiamondsOnce) {
    loadState(controllers_test::playerState(320, 20));
    Models::building->getConfigure()->valueCoins = 0.05f;
    int paid = 0;
    building().updateCoinCount([&paid](void*) { ++paid; }, 500, -1);
    // updateCoinCount opens the confirmation by itself, so the test takes the newest entry of the
    // top layer; the cast gives null for another kind of box.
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

// Buys the default pack at a whole and at a broken price, then tries Cancel. A whole price drops
// its decimals (6 gives ¥6) and a broken one keeps two (6.5 gives ¥6.50). One purchase must run
// the callback once and send one payPay request with the pack's code.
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
        EXPECT_EQ(textOf(at(box->getPanel(), "bg1/lbPayCount")), cost == 6.0f ? "¥6" : "¥6.50");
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

// Puts known prices on the first three packs and matches them with the numbered buttons. A pack
// under 1 hides its own button without moving the others up: btnItem1 is hidden at 0.5 while
// btnItem2 still sells the second pack at 6.5. Buttons with no pack behind them are hidden as
// well.
TEST_F(ShopBoxesTest, DiamondShopSellsEachPackAtItsWholePrice) {
    auto& packs = Configures::pay->diamond;
    ASSERT_GE(packs.size(), 3u);
    // Pointers into the table, in its own order. The trimming below removes entries from the end
    // until three are left, so byKey[0] to byKey[2] stay valid and are the ones used afterwards.
    std::vector<PayPoint*> byKey;
    for (auto& [key, pack] : packs) {
        byKey.push_back(&pack);
    }
    byKey[0]->cost = 0.5f;  // below one: not offered
    byKey[1]->cost = 6.5f;
    byKey[2]->cost = 12;
    while (packs.size() > 3) {
        packs.erase(std::prev(packs.end()));  // a channel with fewer packs than buttons
    }
    auto* shop = scene->normalBoxes->createBox<ChargeBoxView>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(scene->normalBoxes->createBox<ChargeBoxView>(), nullptr);
    shop->showBox();
    advance(0.5f);
    struct Expect {
        const char* button;
        bool shown;
        const char* price;
    };
    const Expect expected[] = {{"btnItem1", false, nullptr},
                               {"btnItem2", true, "¥6.50"},
                               {"btnItem3", true, "¥12"},
                               {"btnItem4", false, nullptr},
                               {"btnItem6", false, nullptr}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.button);
        engine::Node* button = at(shop->getPanel(), e.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isVisible(), e.shown);
        if (e.price != nullptr) {
            EXPECT_EQ(textOf(button->getChildByName("lbPrice")), e.price);
        }
    }
    EXPECT_EQ(textOf(at(shop->getPanel(), "btnItem2/lbDiamond")), std::to_string(byKey[1]->reward));
    EXPECT_NE(shop->getChildByName("btnClose"), nullptr);

    host->async.clear();
    clickWidget(at(shop->getPanel(), "btnItem3"));
    ASSERT_EQ(host->async.size(), 1u);
    auto request = parse(host->async[0]);
    EXPECT_STREQ(request["eventName"].GetString(), "payPay");
    EXPECT_EQ(request["data"]["productId"].GetString(), byKey[2]->code);
    EXPECT_EQ(scene->normalBoxes->size(), 1u);  // the shop stays open for more
}

// Opens the achievement box on three achievements at different stages. They are written into the
// player's JSON and loaded before the box is created, so the first drawing already shows them.
class AchievementBoxTest : public ShopBoxesTest {
  protected:
    // Elevator tasks: the first tier (5) reached; orders: 3 of 10; diamond orders: every one of
    // the eight tiers received.
    void SetUp() override {
        ShopBoxesTest::SetUp();
        std::string state = controllers_test::playerState(0, 10);
        // State 2 is a reward ready to claim, 0 one still in progress and 3 a finished chain, as
        // the expected cards below show. The progress field counts the tiers already received, so
        // 8 with type 3 fills the bar.
        replace(state, R"("achievement": {})", R"("achievement": {
            "1": {"finishedCount": 6, "state": 2, "progress": 0, "type": 1},
            "2": {"finishedCount": 3, "state": 0, "progress": 0, "type": 2},
            "3": {"finishedCount": 1400, "state": 3, "progress": 8, "type": 3}})");
        loadState(state);
        box = scene->normalBoxes->createBox<AchievementBoxView>();
        ASSERT_NE(box, nullptr);
        box->showBox();
        advance(0.5f);
    }
    engine::Node* card(unsigned type) const {
        // Looks the card up by name on each call, so after a redraw it returns the new card rather
        // than one kept from before.
        return box->getList()->getChildByName("achievement" + std::to_string(type));
    }
    static float bar(engine::Node* card) {
        // The bar shows the share of a chain's tiers already received, from 0 to 100, and not the
        // progress towards the next target.
        return dynamic_cast<engine::ui::LoadingBar*>(card->getChildByName("starBar"))->getPercent();
    }
    AchievementBoxView* box = nullptr;
};

// A ready reward (6 of 5) has a bright, touchable button, one in progress (3 of 10) has a dim,
// disabled one, and a finished chain hides the button and shows the completed text beside its last
// target, 1400 of 360. The bar stays at 0 for the first two, since no tier has been received.
TEST_F(AchievementBoxTest, EachStateShowsItsButtonOrTheCompletedMark) {
    EXPECT_EQ(box->getList()->getItems().size(), Models::user->getAchievements().size());
    EXPECT_EQ(box->getList()->getItem(0)->getName(), "achievement1");
    struct Case {
        unsigned type;
        bool button;
        bool bright;
        bool full;
        const char* count;
        const char* badge;
        float percent;
    };
    const Case cases[] = {
        {1, true, true, false, "6/5", "items/arch_1.png", 0},
        {2, true, false, false, "3/10", "items/arch_2.png", 0},
        {3, false, false, true, "1400/360", "items/arch_3.png", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        engine::Node* item = card(c.type);
        ASSERT_NE(item, nullptr);
        auto* get = dynamic_cast<engine::ui::Widget*>(item->getChildByName("btnGet"));
        EXPECT_EQ(get->isVisible(), c.button);
        if (c.button) {
            EXPECT_EQ(get->isBright(), c.bright);
            EXPECT_EQ(get->isEnabled(), c.bright);
            EXPECT_EQ(get->isTouchEnabled(), c.bright);
        }
        EXPECT_EQ(item->getChildByName("lbFull")->isVisible(), c.full);
        if (c.full) {
            EXPECT_EQ(textOf(item->getChildByName("lbFull")), info(InfoKeys::AchievementDone));
        }
        EXPECT_EQ(textOf(item->getChildByName("lb")), c.count);
        EXPECT_EQ(pictureOf(item->getChildByName("img")), c.badge);
        EXPECT_NEAR(bar(item), c.percent, 0.01f);
    }
    EXPECT_EQ(textOf(at(card(1), "btnGet/lbCount")), "5");
}

// Claims the first tier and checks the payment, the redrawn card and the scroll position. The
// player starts with 10 diamonds and the tier pays 5, so 15 is right after two clicks and 20 would
// mean that it was paid twice.
TEST_F(AchievementBoxTest, ClaimingPaysOnceAndRedrawsInPlace) {
    // Scrolled away from the top first, so that a redraw which resets the list would show up in
    // the position compared below.
    box->getList()->jumpToPercentVertical(60);
    const engine::Vec2 scrolled = box->getList()->getInnerContainerPosition();
    engine::Node* get = at(card(1), "btnGet");
    get->retain();  // held like a touch in flight on the old card
    clickWidget(get);
    clickWidget(get);  // the reward is paid: a second tap on the old card pays nothing more
    // Pairs with the retain above. Until here the extra reference keeps the button alive even if
    // the redraw has removed its card.
    get->release();
    EXPECT_EQ(account().getDiamond(), 15);
    EXPECT_EQ(box->getList()->getInnerContainerPosition(), scrolled);
    // The next tier: 6 of 20, in progress, one tier of the chain through.
    engine::Node* next = card(1);
    EXPECT_EQ(textOf(next->getChildByName("lb")), "6/20");
    EXPECT_FALSE(dynamic_cast<engine::ui::Widget*>(next->getChildByName("btnGet"))->isEnabled());
    const std::size_t tiers = Configures::achievement->begin()->second.size();
    EXPECT_NEAR(bar(next), 100.0f / static_cast<float>(tiers), 0.01f);

    // Reaching a target while the box is open offers its reward at once.
    Models::user->updateAchievement(AchievementType::Orders, 7);
    // The 7 orders add to the 3 in the loaded state and meet the target of 10 exactly.
    EXPECT_TRUE(dynamic_cast<engine::ui::Widget*>(at(card(2), "btnGet"))->isEnabled());
}

// Runs the same checks on both gift boxes through their common base. The novice price is set to
// 6.5 and compared with the literal ¥6.50, while the bargain pack is compared with priceText of
// whatever cost its table holds.
TEST_F(ShopBoxesTest, GiftPacksShowTheirOwnNameTagAndPriceAndBuyOnce) {
    Configures::pay->noviceGift->cost = 6.5f;
    struct Case {
        const char* name;
        bool novice;
        const PayPoint* pack;
        InfoKeys title;
        const char* price;
    };
    const Case cases[] = {
        {"novice", true, &*Configures::pay->noviceGift, InfoKeys::NoviceGiftTitle, "¥6.50"},
        {"bargain", false, &*Configures::pay->favourableGift, InfoKeys::FavourableGiftTitle,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiftPackBox* box = nullptr;
        if (c.novice) {
            box = scene->normalBoxes->createBox<NoviceGiftBoxView>();
        } else {
            box = scene->normalBoxes->createBox<FavourableGiftBoxView>();
        }
        ASSERT_NE(box, nullptr);
        box->showBox();
        advance(0.5f);
        engine::Node* panel = box->getPanel();
        EXPECT_EQ(at(panel, "bgGift/labelGift_0")->isVisible(), c.novice);
        EXPECT_EQ(at(panel, "bgGift/labelGift_1")->isVisible(), !c.novice);
        EXPECT_EQ(textOf(at(panel, "bgGift/lbName2")), info(c.title));
        EXPECT_EQ(textOf(at(panel, "bgGift/lbName1")), info(c.title));
        EXPECT_EQ(textOf(at(panel, "bgGift/lbPay")),
                  c.price != nullptr ? c.price : shop::priceText(c.pack->cost));
        EXPECT_EQ(textOf(at(panel, "item/lbCount")), std::to_string(c.pack->reward));
        EXPECT_EQ(box->getChildByName("btnClose"), nullptr);  // no framework close button

        host->async.clear();
        clickWidget(at(panel, "btnBuy"));
        clickWidget(at(panel, "btnBuy"));
        EXPECT_EQ(scene->normalBoxes->size(), 0u);
        ASSERT_EQ(host->async.size(), 1u);
        EXPECT_EQ(parse(host->async[0])["data"]["productId"].GetString(), c.pack->code);
        scene->getLoading()->hide();
        advance(0.1f);
    }
    auto* later = scene->normalBoxes->createBox<NoviceGiftBoxView>();
    later->showBox();
    host->async.clear();
    clickWidget(at(later->getPanel(), "btnCancel"));
    EXPECT_EQ(scene->normalBoxes->size(), 0u);
    EXPECT_TRUE(host->async.empty());
}

class SettingsBoxTest : public ShopBoxesTest {
  protected:
    void SetUp() override {
        ShopBoxesTest::SetUp();
        Controllers::system = new SystemController();
    }
    PersonalSetBoxView* open() {
        auto* box = scene->normalBoxes->createBox<PersonalSetBoxView>();
        // An EXPECT is used because gtest's ASSERT macros need a function that returns void, and
        // this one returns the box.
        EXPECT_NE(box, nullptr);
        box->showBox();
        advance(0.5f);
        return box;
    }
    static engine::ui::CheckBox* switchOf(PersonalSetBoxView* box, const char* name) {
        return dynamic_cast<engine::ui::CheckBox*>(at(box->getPanel(), name));
    }
};

// The two settings start as opposites in both passes, so a switch wired to the wrong setting fails
// at once. With music true, the music switch opens selected and the effect switch clear; after one
// click on each, bgAudio is false and effectAudio is true.
TEST_F(SettingsBoxTest, SwitchesFollowAndChangeTheSavedSettings) {
    for (bool music : {true, false}) {
        SCOPED_TRACE(music);
        Models::app->bgAudio = music;
        Models::app->effectAudio = !music;
        PersonalSetBoxView* box = open();
        EXPECT_EQ(switchOf(box, "cbMusic")->isSelected(), music);
        EXPECT_EQ(switchOf(box, "cbEffect")->isSelected(), !music);

        clickWidget(switchOf(box, "cbMusic"));
        EXPECT_EQ(Models::app->bgAudio, !music);
        EXPECT_EQ(switchOf(box, "cbMusic")->isSelected(), !music);
        clickWidget(switchOf(box, "cbEffect"));
        EXPECT_EQ(Models::app->effectAudio, music);
        EXPECT_TRUE(Models::app->dirty);
        clickWidget(at(box->getPanel(), "btnClose"));
        EXPECT_EQ(scene->normalBoxes->size(), 0u);
        advance(0.1f);
    }
}

// Opens the settings under both channel names. The dev pass sets nothing and relies on dev being
// the name before a push, so it has to come before dianxin.
TEST_F(SettingsBoxTest, OnlyTheDianxinChannelOffersMoreGamesAndTheAboutPage) {
    // The channel is pushed once by the host; the first value stays.
    for (const char* channel : {"dev", "dianxin"}) {
        SCOPED_TRACE(channel);
        const bool offered = std::string(channel) == "dianxin";
        if (offered) {
            QN::MarketChannelConfMgr::getInstance()->setConfig("market.channel.name", channel);
        }
        ASSERT_EQ(QN::MarketChannelConfMgr::getInstance()->getMarketChannelName(), channel);
        PersonalSetBoxView* box = open();
        for (const char* name : {"Button_2", "Button_3", "lb3", "lb5"}) {
            EXPECT_EQ(at(box->getPanel(), name)->isVisible(), offered) << name;
        }
        for (const char* name : {"lbUserid", "gift_name", "lbQQ", "Button_1", "bg_/lb4"}) {
            EXPECT_FALSE(at(box->getPanel(), name)->isVisible()) << name;
        }
        if (offered) {
            host->async.clear();
            clickWidget(at(box->getPanel(), "Button_2"));
            ASSERT_EQ(host->async.size(), 1u);
            EXPECT_STREQ(parse(host->async[0])["eventName"].GetString(), "moreGames");
            clickWidget(at(box->getPanel(), "Button_3"));
            // The about page opens on the same layer as the settings, on top, so it is the last
            // entry. Both have to be closed before the layer's size is 0.
            auto* about = dynamic_cast<AboutBoxView*>(scene->normalBoxes->getBoxes().back().first);
            ASSERT_NE(about, nullptr);
            advance(0.5f);
            // The credits the artwork's licences ask for.
            const std::string credits = textOf(at(about->getPanel(), "lbCredits"));
            EXPECT_NE(credits.find("Twemoji"), std::string::npos) << credits;
            EXPECT_NE(credits.find("game-icons.net"), std::string::npos) << credits;
            EXPECT_NE(credits.find("CC-BY 4.0"), std::string::npos) << credits;
            EXPECT_EQ(textOf(at(about->getPanel(), "bg_/title")), info(InfoKeys::AboutTitle));
            clickWidget(at(about->getPanel(), "btnClose"));
        }
        clickWidget(at(box->getPanel(), "btnClose"));
        EXPECT_EQ(scene->normalBoxes->size(), 0u);
        advance(0.1f);
    }
}

// The cloud rows: the state's lines (long in Chinese or at a larger text size) end short of the
// Link button beside them, so no word runs under it.
TEST_F(SettingsBoxTest, TheCloudStateEndsShortOfTheLinkButton) {
    Controllers::cloud = new CloudController();
    PersonalSetBoxView* box = open();
    engine::Node* state = at(box->getPanel(), "lbCloudState");
    engine::Node* link = at(box->getPanel(), "btnCloud");
    ASSERT_TRUE(state->isVisible() && link->isVisible());
    // Both nodes are found directly under the panel, so their bounding boxes are in the same
    // coordinates and the x values can be compared.
    const engine::Rect stateBox = state->getBoundingBox();
    const engine::Rect linkBox = link->getBoundingBox();
    EXPECT_LT(stateBox.getMaxX(), linkBox.getMinX())
        << "the state reaches x " << stateBox.getMaxX() << ", the button starts at "
        << linkBox.getMinX();
    // Without a least width, a label squeezed to almost nothing would also end short of the button
    // and pass.
    EXPECT_GT(stateBox.size.width, 150) << "room left for the state's words";
    clickWidget(at(box->getPanel(), "btnClose"));
    advance(0.1f);
}

}  // namespace
