// Frame time of the engine's scene graph against plain SDL drawing of the same pictures.
//
// The scene: 2,000 sprites spread over the screen (a few of them moving) above a 50-floor scroll
// view whose floors are a 480x170 background and six 48x48 sprites each, most of them out of
// view. An engine frame is a stepped director frame (actions) plus the scene's drawing; the
// plain frame draws the same textures at the same places with SDL_RenderCopyEx, skipping
// nothing that is in view. Both render into the same headless software frame, interleaved, and
// the counters report their medians and the ratio. At a frame of 480 pixels the pictures are
// drawn at their own size; at 720 every one is scaled by 1.5, where the engine draws cached
// scaled copies and plain SDL stretches each time. The engine leaves out the sprites that opaque
// ones above them cover (the plain side draws them all); a third frame, the engine drawing
// every sprite, shows what that saves.
#include <SDL.h>
#include "BenchSupport.h"
#include "EveryDrawFrame.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Director.h"
#include "engine/platform/View.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Layout.h"

using namespace engine;

namespace {

Texture* picture(int w, int h, Uint8 r, Uint8 g, Uint8 b, bool round) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            const int dx = 2 * x - w + 1;
            const int dy = 2 * y - h + 1;
            const bool inside = !round || dx * dx + dy * dy <= w * w;
            row[x] = inside ? (0xFF000000u | (Uint32{r} << 16) | (Uint32{g} << 8) | b) : 0;
        }
    }
    SDL_UnlockSurface(s);
    Texture* t = Texture::createWithSurface(s, "bench");
    t->retain();
    return t;
}

struct Drawn {
    Texture* texture;
    SDL_FRect dst;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_SceneAgainstPlainSDL(benchmark::State& state) {
    Stage* stage = Stage::getInstance();
    stage->reset();
    Director::getInstance()->reset();
    stage->install();
    // Frame width from the argument; 480 draws the design 1:1, 720 scales every picture by 1.5.
    const auto frameWidth = static_cast<int>(state.range(0));
    const float k = static_cast<float>(frameWidth) / 480.0f;
    auto view = View::createHeadless(frameWidth, frameWidth * 5 / 3);
    view->setDesignResolutionSize(480, 800, ResolutionPolicy::FixedWidth);
    stage->setView(std::move(view));
    SDL_Renderer* sdl = stage->getView()->getRenderer();

    std::vector<Texture*> small = {
        picture(48, 48, 230, 80, 60, true), picture(48, 48, 60, 160, 230, true),
        picture(48, 48, 240, 210, 60, false), picture(48, 48, 90, 200, 110, true)};
    Texture* floorPicture = picture(480, 170, 120, 100, 80, false);

    Scene* scene = Scene::create();
    std::vector<Drawn> plain;
    // The scroll view first: it is drawn below the sprites.
    ui::ScrollView* scroll = ui::ScrollView::create();
    scroll->setContentSize({480, 800});
    scroll->setInnerContainerSize({480, 50 * 170});
    scene->addChild(scroll);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(24, 456);
    std::uniform_real_distribution<float> up(24, 776);
    for (int floor = 0; floor < 50; ++floor) {
        Sprite* back = Sprite::createWithTexture(floorPicture);
        back->setAnchorPoint({0, 0});
        back->setPosition(0, static_cast<float>(floor) * 170);
        scroll->addChild(back);
        for (int i = 0; i < 6; ++i) {
            Sprite* s = Sprite::createWithTexture(small[static_cast<std::size_t>(i % 4)]);
            s->setPosition(40 + static_cast<float>(i) * 80, static_cast<float>(floor) * 170 + 60);
            back->addChild(s);
        }
    }
    scroll->jumpToBottom();  // floors 1-5 in view
    for (int floor = 0; floor < 5; ++floor) {
        const float top = 800 - static_cast<float>(floor + 1) * 170;
        plain.push_back({floorPicture, {0, top * k, 480 * k, 170 * k}});
        for (int i = 0; i < 6; ++i) {
            plain.push_back({small[static_cast<std::size_t>(i % 4)],
                             {(40 + static_cast<float>(i) * 80 - 24) * k, (top + 170 - 60 - 24) * k,
                              48 * k, 48 * k}});
        }
    }
    for (int i = 0; i < 2000; ++i) {
        Sprite* s = Sprite::createWithTexture(small[static_cast<std::size_t>(i % 4)]);
        const float x = across(random);
        const float y = up(random);
        s->setPosition(x, y);
        if (i % 100 == 0) {
            s->runAction(RepeatForever::create(
                Sequence::create(MoveBy::create(1, {0, 0}), MoveBy::create(1, {0, 0}))));
        }
        scene->addChild(s);
        plain.push_back({small[static_cast<std::size_t>(i % 4)],
                         {(x - 24) * k, (800 - y - 24) * k, 48 * k, 48 * k}});
    }
    stage->runWithScene(scene);
    // Every frame drawn whole, as the plain side draws it (most of these frames change only
    // where the moving sprites are).
    Stage::setPartialRedraw(false);
    stage->drawFrame();  // warm up: textures made

    using Clock = std::chrono::steady_clock;
    std::vector<double> engineTimes;
    std::vector<double> plainTimes;
    std::vector<double> everyTimes;
    unsigned hidden = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        Director::getInstance()->step(1);
        stage->drawFrame();
        auto t1 = Clock::now();
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const Drawn& d : plain) {
            SDL_Texture* texture = d.texture->getSDLTexture(sdl);
            SDL_RenderCopyExF(sdl, texture, nullptr, &d.dst, 0, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(sdl);
        auto t2 = Clock::now();
        hidden = stage->getLastFrameCounts().hidden;
        engineTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        plainTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        everyTimes.push_back(bench::everyDrawFrameMs());
    }
    const double e = median(engineTimes);
    const double p = median(plainTimes);
    state.counters["engine_ms"] = e;
    state.counters["plain_ms"] = p;
    state.counters["ratio"] = p > 0 ? e / p : 0;
    state.counters["ratio_every_draw"] = p > 0 ? median(everyTimes) / p : 0;
    state.counters["hidden"] = static_cast<double>(hidden);
    state.counters["sprites_drawn"] = static_cast<double>(plain.size());

    Stage::setPartialRedraw(true);
    stage->reset();
    Director::getInstance()->reset();
    for (Texture* t : small) {
        t->release();
    }
    floorPicture->release();
}

}  // namespace

BENCHMARK(BM_SceneAgainstPlainSDL)
    ->Arg(480)
    ->Arg(720)
    ->Unit(benchmark::kMillisecond)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::timed(b, 1.0); });

namespace {
[[maybe_unused]] const bool kRatios =
    bench::ratioCounter("2,000 sprites at 1:1 (engine / plain SDL), p50",
                        "BM_SceneAgainstPlainSDL/480", "ratio", 1.0) &&
    bench::ratioCounter("2,000 sprites at 1:1 drawing every sprite, none left out as hidden",
                        "BM_SceneAgainstPlainSDL/480", "ratio_every_draw", 0) &&
    bench::figure("sprites left out as hidden (of 2,035)", "BM_SceneAgainstPlainSDL/480", "hidden",
                  "sprites");
}  // namespace
