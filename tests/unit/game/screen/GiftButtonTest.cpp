#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "configures/Configures.h"
#include "models/UserInfo.h"
#include "views/boxes/FavourableGiftBoxView.h"
#include "views/boxes/NoviceGiftBoxView.h"

// The top bar's gift button on a ten-floor tower: where it sits among the tower's floor badges
// and the other buttons, the beginner's pack until a gift pack was bought through the payment
// flow, the bargain pack after.

namespace {

using screen_test::floors;
using screen_test::ScreenTest;

std::string tenFloors() {
    std::vector<unsigned> keys{10001};
    while (keys.size() < 10) {
        keys.push_back(13001);
    }
    return floors(keys);
}

// A rectangle grown about its centre (a pulsing button at its largest).
engine::Rect grown(const engine::Rect& r, float scale) {
    const float dw = r.size.width * (scale - 1) / 2;
    const float dh = r.size.height * (scale - 1) / 2;
    return {r.origin.x - dw, r.origin.y - dh, r.size.width + 2 * dw, r.size.height + 2 * dh};
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

// The left column of the top bar (the order button and its mark, the gift button at the top of
// its pulse) never lies over a floor's number badge, wherever the tower is scrolled, and the
// gift button covers none of the bar's other pieces.
TEST_F(ScreenTest, GiftButtonAndFloorBadgesNeverCoverEachOther) {
    ASSERT_NE(startWithFloors(tenFloors()), nullptr);
    engine::Node* gift = named("btnGift");
    ASSERT_TRUE(shown(gift));
    gift->stopAllActions();
    gift->setScale(1);
    const engine::Rect giftRect = grown(worldRect(gift), 1.1f);
    const engine::Rect orderRect = worldRect(named("btnOrder"));
    const engine::Rect orderMark = worldRect(named("btnOrder")->getChildByName("mark"));

    for (const char* other : {"btnOrder", "goods", "show", "mark1", "mark2", "btnMessage",
                              "btnLeft", "btnRight", "btnMenu"}) {
        EXPECT_FALSE(overlap(giftRect, worldRect(named(other)))) << other;
    }

    unsigned badgesSeen = 0;
    for (float percent = 0; percent <= 100; percent += 2.5f) {
        tower()->getMainScroll()->jumpToPercentVertical(percent);
        step(1);
        for (unsigned n = 2; n <= 10; ++n) {
            engine::Node* badge = tower()->getFloorView(n)->getFrontPanel()->getChildByName("bg");
            if (!shown(badge)) {
                continue;
            }
            ++badgesSeen;
            const engine::Rect r = worldRect(badge);
            EXPECT_FALSE(overlap(giftRect, r)) << "floor " << n << " at " << percent << "%";
            EXPECT_FALSE(overlap(orderRect, r)) << "floor " << n << " at " << percent << "%";
            EXPECT_FALSE(overlap(orderMark, r)) << "floor " << n << " at " << percent << "%";
        }
    }
    EXPECT_GT(badgesSeen, 0u);
}

TEST_F(ScreenTest, GiftButtonOffersTheBargainOnceAPackWasBought) {
    ASSERT_NE(startWithFloors(tenFloors()), nullptr);
    ASSERT_TRUE(named("btnGift")->isVisible());
    controllers_test::clickWidget(named("btnGift"));
    auto* novice = dynamic_cast<NoviceGiftBoxView*>(scene->normalBoxes->getBoxes().back().first);
    ASSERT_NE(novice, nullptr);
    advance(0.5f);

    host->async.clear();
    controllers_test::clickWidget(novice->getPanel()->getChildByName("btnBuy"));
    ASSERT_EQ(host->async.size(), 1u);
    const int id = parse(host->async[0])["invokeId"].GetInt();
    answerFromHost(answer(id, R"({"isSuccess":"true"})"));
    EXPECT_EQ(Models::user->getGiftCount(), 1);
    EXPECT_EQ(Models::user->getDiamond(), 100 + Configures::pay->noviceGift->reward);
    advance(0.5f);

    ASSERT_TRUE(named("btnGift")->isVisible());
    controllers_test::clickWidget(named("btnGift"));
    EXPECT_NE(dynamic_cast<FavourableGiftBoxView*>(scene->normalBoxes->getBoxes().back().first),
              nullptr);
}

}  // namespace
