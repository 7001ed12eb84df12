#include <SDL.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "core/GameRandom.h"
#include "engine/ui/Layout.h"
#include "views/building/BaseFloorView.h"
#include "views/building/BuildingView.h"

namespace {

using screen_test::ScreenTest;

// Sixteen floors: the hall with two residents walking, factories with goods pulsing on their
// floors and their waiting icons turning, and floor 3 still being built (its countdown).
std::string busyTower() {
    std::string floors = R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001,
        "bed": [{"id": 10003, "state": 0}, {"id": 10004, "state": 0}]})";
    for (int n = 2; n <= 16; ++n) {
        floors +=
            R"(, {"number": )" + std::to_string(n) + R"(, "key": )" + std::to_string(11000 + n - 1);
        if (n == 3) {
            floors += R"(, "left_time": 900, "activated": false})";
        } else {
            floors += R"(, "left_time": 0, "activated": true, "stockedGoods": {")" +
                      std::to_string(n * 10) + R"(": 102, ")" + std::to_string(n * 10 + 1) +
                      R"(": 102}})";
        }
    }
    floors += "]";
    return R"({"app": {"effectAudio": false, "bgAudio": false},
        "user": {"goods": {"102": 5}, "stuff": {}, "achievement": {}, "coin": 12840,
                 "diamond": 236, "letter": 5, "leftTime": 1700000000, "basicallyGoodsCount": 60,
                 "bagLevel": 1, "warehouseLevel": 1, "guideFinish": true, "giftNumber": 0},
        "building": {"resident": {
            "10003": {"id": 10003, "factory": 0, "work": 0, "hall": 1, "bed": 0},
            "10004": {"id": 10004, "factory": 0, "work": 0, "hall": 1, "bed": 1}},
            "floor": )" +
           floors + R"(}, "order": {"generated": []}})";
}

std::uint64_t hashOf(SDL_Surface* frame) {
    std::uint64_t hash = 1469598103934665603ull;
    if (frame == nullptr) {
        return 0;
    }
    for (int y = 0; y < frame->h; ++y) {
        const auto* row = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch;
        for (int x = 0; x < frame->w * 4; ++x) {
            hash = (hash ^ row[x]) * 1099511628211ull;
        }
    }
    SDL_FreeSurface(frame);
    return hash;
}

class OutOfView : public ScreenTest {
  protected:
    struct Life {
        std::vector<std::uint64_t> frames;  // a hash of every frame drawn whole
        bool hallStoodStill = false;        // the hall stood still while the top was shown
        bool hallBackInView = false;
    };

    // Thirty seconds on the busy tower with the same draws: at 2 s the tower jumps to its
    // top (the lower floors leave the view), at 12 s to its middle (some come back, others
    // leave), at 20 s back to the ground floor.
    Life live(bool standStill) {
        Life life;
        std::mt19937 draws(7);
        setRandomSource(
            [&draws](unsigned min, unsigned max) { return bucketDraw(draws, min, max); });
        if (start(busyTower()) == nullptr) {
            setRandomSource(nullptr);
            return life;
        }
        tower()->setOutOfViewStandStill(standStill);
        engine::Stage* stage = engine::Stage::getInstance();
        for (int frame = 0; frame < 30 * 60; ++frame) {
            if (frame == 2 * 60) {
                tower()->getMainScroll()->jumpToPercentVertical(0);
            } else if (frame == 12 * 60) {
                tower()->getMainScroll()->jumpToPercentVertical(50);
            } else if (frame == 20 * 60) {
                tower()->getMainScroll()->jumpToPercentVertical(100);
            } else if (frame == 11 * 60) {
                life.hallStoodStill = tower()->getFloorView(1)->isSuspended();
            }
            step(1);
            stage->drawWholeFrame();
            life.frames.push_back(hashOf(stage->getView()->readPixels()));
        }
        life.hallBackInView = !tower()->getFloorView(1)->isSuspended();
        setRandomSource(nullptr);
        return life;
    }
};

// Floors out of view stand still and catch up when they come back: every frame is the frame of
// a tower whose floors all ran all the time, bit for bit.
TEST_F(OutOfView, FloorsStandStillAndComeBackAsIfTheyHadRun) {
    const Life running = live(false);
    ASSERT_EQ(running.frames.size(), 30u * 60u);
    EXPECT_FALSE(running.hallStoodStill);
    TearDown();
    SetUp();
    const Life still = live(true);
    ASSERT_EQ(still.frames.size(), running.frames.size());
    EXPECT_TRUE(still.hallStoodStill);
    EXPECT_TRUE(still.hallBackInView);
    int differing = 0;
    int first = -1;
    for (std::size_t i = 0; i < still.frames.size(); ++i) {
        if (still.frames[i] != running.frames[i]) {
            ++differing;
            first = first < 0 ? static_cast<int>(i) : first;
        }
    }
    EXPECT_EQ(differing, 0) << "first at frame " << first;
    // The frames moved: the comparison is not of still pictures.
    EXPECT_NE(still.frames[60], still.frames[90]);
    EXPECT_NE(still.frames[25 * 60], still.frames[25 * 60 + 30]);
}

}  // namespace
