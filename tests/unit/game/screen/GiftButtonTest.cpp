#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "configures/Configures.h"
#include "models/UserInfo.h"
#include "views/boxes/FavourableGiftBoxView.h"
#include "views/boxes/NoviceGiftBoxView.h"

// The top bar's gift button on a ten-floor tower: the beginner's pack until a gift pack was
// bought through the payment flow, the bargain pack after.

namespace {

using screen_test::floors;
using screen_test::ScreenTest;

TEST_F(ScreenTest, GiftButtonOffersTheBargainOnceAPackWasBought) {
    std::vector<unsigned> keys{10001};
    while (keys.size() < 10) {
        keys.push_back(13001);
    }
    ASSERT_NE(startWithFloors(floors(keys)), nullptr);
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
