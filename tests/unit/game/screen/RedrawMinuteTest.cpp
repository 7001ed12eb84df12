#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "XDisplay.h"
#include "engine/renderer/Renderer.h"

namespace {

using screen_test::ScreenTest;

// A working tower: the hall with two residents walking, six factories with goods lying on
// their floors, a rough floor on top.
std::string workingTower() {
    std::string floors = R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001,
        "bed": [{"id": 10003, "state": 0}, {"id": 10004, "state": 0}]})";
    for (int n = 2; n <= 7; ++n) {
        floors += R"(, {"number": )" + std::to_string(n) +
                  R"(, "left_time": 0, "activated": true, "key": )" +
                  std::to_string(11000 + n - 1) + R"(, "stockedGoods": {")" +
                  std::to_string(n * 10) + R"(": 102}})";
    }
    floors += R"(, {"number": 8, "left_time": 0, "activated": true, "key": 13001}])";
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

std::vector<Uint32> pixelsOf(SDL_Surface* f) {
    std::vector<Uint32> out;
    if (f == nullptr) {
        return out;
    }
    for (int y = 0; y < f->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(f->pixels) + y * f->pitch);
        out.insert(out.end(), row, row + f->w);
    }
    SDL_FreeSurface(f);
    return out;
}

class RedrawMinute : public ScreenTest {
  protected:
    // A minute of play at 60 frames a second, every frame drawn where it changed and compared
    // with the same frame drawn whole: residents walk, goods pulse, a finger taps a factory,
    // drags the tower up and back down, taps the sky.
    void playAMinute(const char* kind) {
        ASSERT_NE(start(workingTower()), nullptr) << ::testing::PrintToString(logLines);
        engine::Stage* stage = engine::Stage::getInstance();
        engine::View* view = stage->getView();
        const long long framePixels = static_cast<long long>(view->getFrameSize().width) *
                                      static_cast<long long>(view->getFrameSize().height);
        long long redrawn = 0;
        int differing = 0;
        int firstDiffering = -1;
        int still = 0;
        for (int frame = 0; frame < 60 * 60; ++frame) {
            const int second = frame / 60;
            const int inSecond = frame % 60;
            if (second == 5 && inSecond == 0) {
                tap({240, 430});  // the second floor's factory
            } else if (second == 12 || second == 30) {
                // A drag of a second, up the tower at 12 s and back down at 30 s.
                const float dy = second == 12 ? -6.0f : 6.0f;
                const engine::Vec2 from{240, second == 12 ? 600.0f : 240.0f};
                if (inSecond == 0) {
                    touch(engine::TouchPhase::Began, from);
                } else if (inSecond < 59) {
                    touch(engine::TouchPhase::Moved, from + engine::Vec2{0, dy * inSecond});
                } else {
                    touch(engine::TouchPhase::Ended, from + engine::Vec2{0, dy * inSecond});
                }
            } else if (second == 45 && inSecond == 0) {
                tap({60, 760});
            }
            // (A window's stage draws and presents in the frame itself.)
            const std::uint64_t before = stage->getPixelsRedrawn();
            step(1);
            const std::vector<Uint32> partial = pixelsOf(stage->readFrame());
            const auto again = static_cast<long long>(stage->getPixelsRedrawn() - before);
            redrawn += again;
            still += again == 0 ? 1 : 0;
            stage->drawWholeFrame();
            const std::vector<Uint32> whole = pixelsOf(view->readPixels());
            ASSERT_FALSE(whole.empty()) << kind;
            if (partial != whole) {
                ++differing;
                if (firstDiffering < 0) {
                    firstDiffering = frame;
                }
            }
        }
        EXPECT_EQ(differing, 0) << kind << ": first at frame " << firstDiffering;
        // The minute did not draw everything every frame: on average less than half a frame.
        EXPECT_LT(redrawn, framePixels * 60 * 60 / 2) << kind;
        std::printf("%s: %.1f%% of the minute's pixels drawn again, %d still frames of 3600\n",
                    kind, 100.0 * static_cast<double>(redrawn) / (framePixels * 3600.0), still);
    }
};

TEST_F(RedrawMinute, EveryFrameIsTheWholeFrameOnTheSoftwareRenderer) {
    playAMinute("software");
}

TEST_F(RedrawMinute, EveryFrameIsTheWholeFrameOnOpenGL) {
    std::string why;
    auto window = testsupport::openGLWindow(480, 800, &why);
    if (window == nullptr) {
        GTEST_SKIP() << why;
    }
    window->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::FixedWidth);
    engine::Stage::getInstance()->setView(std::move(window));
    playAMinute("OpenGL");
    useScreen(800);  // the window goes before the X server does
}

}  // namespace
