// Frame time of the main screen against plain SDL drawing of the same visible pictures.
//
// The building scene of a tower of 30, 100 or 300 floors (hall, factories at work with goods on
// their floors and residents walking, rough floors on top), scrolled to the ground floor, with
// the top bar, menu and truck. An engine frame is a stepped director frame (actions, timers,
// walking residents) plus the scene's drawing. The plain frame draws, with SDL_RenderCopyF,
// one textured quad for every picture the scene shows on screen at that moment: each visible
// sprite, image, button, armature bone and bitmap-font glyph, and each text line, at its place
// and size (the list is gathered between frames, untimed), from copies of the pictures scaled
// to those sizes once beforehand, as the engine keeps its own scaled copies. Both render into
// the same headless 480 x 800 software frame, interleaved; the counters give their medians,
// 99th percentiles and ratios, and the engine time should not grow with the floors off screen.
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>
#include "BenchSupport.h"
#include "TowerScene.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <rapidjson/document.h>

#include "SourceTree.h"
#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/animation/Armature.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/View.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "models/Models.h"
#include "views/BuildingSceneView.h"
#include "views/ResourceManager.h"

using namespace engine;

namespace {

struct Drawn {
    Texture* texture;
    SDL_FRect dst;
};

bool shownOnScreen(Node* node) {
    for (Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible() || n->getDisplayedOpacity() == 0) {
            return false;
        }
    }
    return true;
}

// The node's content box on the frame (y down), or false when it is off the 480 x 800 screen.
bool frameRect(Node* node, Vec2 from, Vec2 to, SDL_FRect& out) {
    const Vec2 a = node->convertToWorldSpace(from);
    const Vec2 b = node->convertToWorldSpace(to);
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    if (x1 <= 0 || x0 >= 480 || y1 <= 0 || y0 >= 800 || x1 - x0 < 0.5f || y1 - y0 < 0.5f) {
        return false;
    }
    out = {x0, 800 - y1, x1 - x0, y1 - y0};
    return true;
}

// One quad per glyph of a bitmap-font line, side by side over its box.
void glyphs(Node* node, std::size_t count, std::vector<Drawn>& list, Texture* stand) {
    const Size size = node->getContentSize();
    SDL_FRect dst;
    const float w = size.width / static_cast<float>(std::max<std::size_t>(count, 1));
    for (std::size_t i = 0; i < count; ++i) {
        if (shownOnScreen(node) && frameRect(node, {w * static_cast<float>(i), 0},
                                             {w * static_cast<float>(i + 1), size.height}, dst)) {
            list.push_back({stand, dst});
        }
    }
}

// One quad per picture the scene shows now.
void gather(Node* node, std::vector<Drawn>& list, Texture* stand) {
    if (!node->isVisible()) {
        return;
    }
    const Size size = node->getContentSize();
    SDL_FRect dst;
    Texture* texture = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        texture = sprite->getTexture();
    } else if (auto* image = dynamic_cast<ui::ImageView*>(node)) {
        texture = image->getTexture();
    } else if (auto* button = dynamic_cast<ui::Button*>(node)) {
        texture = button->getNormalFile().empty()
                      ? nullptr
                      : TextureCache::getInstance()->addImage(button->getNormalFile());
    } else if (auto* armature = dynamic_cast<Armature*>(node)) {
        // One quad per shown bone, the size of a resident's part.
        for (const auto& bone : armature->getBones()) {
            if (bone->isVisible() && bone->getDisplayIndex() >= 0 && shownOnScreen(node)) {
                const Affine t = bone->getArmatureTransform();
                const Vec2 c{t.tx, t.ty};
                if (frameRect(node, c - Vec2{14, 16}, c + Vec2{14, 16}, dst)) {
                    list.push_back({stand, dst});
                }
            }
        }
    } else if (auto* bmText = dynamic_cast<ui::TextBMFont*>(node)) {
        glyphs(node, bmText->getString().size(), list, stand);
    } else if (dynamic_cast<ui::Text*>(node) != nullptr) {
        texture = stand;
    } else if (auto* bm = dynamic_cast<LabelBMFont*>(node)) {
        glyphs(node, bm->getString().size(), list, stand);
    } else if (dynamic_cast<Label*>(node) != nullptr) {
        texture = stand;
    }
    if (texture != nullptr && shownOnScreen(node) &&
        frameRect(node, {0, 0}, {size.width, size.height}, dst)) {
        list.push_back({texture, dst});
    }
    for (Node* child : node->getChildren()) {
        gather(child, list, stand);
    }
}

// The memory the process holds now (resident set, in MiB) and the most it held so far.
double residentMiB() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The value below which `share` of the samples lie (0.5: the median, 0.99: the 99th percentile).
double percentile(std::vector<double> v, double share) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

// Plain SDL's own copies of the pictures at the sizes they are drawn, each scaled once (linear
// filtering) the first time it is asked for, outside the timed frames: the plain side then only
// copies pixels, as a hand-written game that prepared its art for the screen would.
class ScaledOnce {
  public:
    explicit ScaledOnce(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ScaledOnce() {
        for (auto& [key, texture] : made_) {
            SDL_DestroyTexture(texture);
        }
    }
    SDL_Texture* get(Texture* picture, SDL_FRect& dst) {
        const int w = std::max(1, static_cast<int>(dst.w + 0.5f));
        const int h = std::max(1, static_cast<int>(dst.h + 0.5f));
        dst.w = static_cast<float>(w);
        dst.h = static_cast<float>(h);
        if (picture->getPixelsWide() == w && picture->getPixelsHigh() == h) {
            return picture->getSDLTexture(renderer_);
        }
        const Key key{picture, w, h};
        auto found = made_.find(key);
        if (found != made_.end()) {
            return found->second;
        }
        SDL_Surface* source = picture->copyPixels();
        if (source == nullptr) {
            return picture->getSDLTexture(renderer_);
        }
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        if (SDL_SoftStretchLinear(source, nullptr, scaled, nullptr) != 0) {
            SDL_BlitScaled(source, nullptr, scaled, nullptr);
        }
        SDL_FreeSurface(source);
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, scaled);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(scaled);
        made_[key] = texture;
        return texture;
    }

  private:
    using Key = std::tuple<Texture*, int, int>;
    SDL_Renderer* renderer_;
    std::map<Key, SDL_Texture*> made_;
};

// One drag of the tower: a finger down in the middle of the screen, 30 moves of 4 points up and
// down again, and up, dispatched as the window delivers them (no frames in between). The time
// per drag should not depend on the floors the tower has above and below the screen.
void BM_DragOverTower(benchmark::State& state) {
    if (bench::buildTower(static_cast<int>(state.range(0))) == nullptr) {
        return state.SkipWithError("the building scene cannot be built");
    }
    EventDispatcher* touches = Stage::getInstance()->getEventDispatcher();
    for (auto _ : state) {
        Vec2 at{240, 420};
        touches->dispatchTouch(TouchPhase::Began, 0, at);
        for (int i = 0; i < 30; ++i) {
            at.y += i < 15 ? 4.0f : -4.0f;
            touches->dispatchTouch(TouchPhase::Moved, 0, at);
        }
        touches->dispatchTouch(TouchPhase::Ended, 0, at);
    }
    state.counters["listeners"] = static_cast<double>(touches->getListenerCount());
    bench::tearDownTower();
}

void BM_MainScreenAgainstPlainSDL(benchmark::State& state) {
    const int floors = static_cast<int>(state.range(0));
    BuildingSceneView* scene = bench::buildTower(floors);
    if (scene == nullptr) {
        state.SkipWithError("the building scene cannot be built");
        return;
    }
    Stage* stage = Stage::getInstance();
    SDL_Renderer* sdl = stage->getView()->getRenderer();
    Texture* stand = TextureCache::getInstance()->addImage("resident/head/1.png");
    ScaledOnce scaledOnce(sdl);

    using Clock = std::chrono::steady_clock;
    std::vector<double> engineTimes;
    std::vector<double> plainTimes;
    std::size_t drawn = 0;
    std::vector<Drawn> plain;
    std::vector<std::pair<SDL_Texture*, SDL_FRect>> copies;
    for (auto _ : state) {
        plain.clear();
        gather(scene, plain, stand);
        drawn = plain.size();
        copies.clear();
        for (Drawn& d : plain) {
            SDL_Texture* texture = scaledOnce.get(d.texture, d.dst);
            copies.emplace_back(texture, d.dst);
        }
        auto t0 = Clock::now();
        Director::getInstance()->step(1);
        stage->drawFrame();
        auto t1 = Clock::now();
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const auto& [texture, dst] : copies) {
            SDL_RenderCopyF(sdl, texture, nullptr, &dst);
        }
        SDL_RenderFlush(sdl);
        auto t2 = Clock::now();
        engineTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        plainTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double e = percentile(engineTimes, 0.5);
    const double p = percentile(plainTimes, 0.5);
    const double e99 = percentile(engineTimes, 0.99);
    const double p99 = percentile(plainTimes, 0.99);
    state.counters["engine_ms"] = e;
    state.counters["plain_ms"] = p;
    state.counters["engine_p99_ms"] = e99;
    state.counters["plain_p99_ms"] = p99;
    state.counters["ratio"] = p > 0 ? e / p : 0;
    state.counters["ratio_p99"] = p99 > 0 ? e99 / p99 : 0;
    state.counters["pictures"] = static_cast<double>(drawn);
    state.counters["resident_MiB"] = residentMiB();
    state.counters["peak_MiB"] = peakMiB();
    bench::tearDownTower();
}

}  // namespace

BENCHMARK(BM_DragOverTower)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond)->Apply(bench::quick);

BENCHMARK(BM_MainScreenAgainstPlainSDL)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::timed(b, 2.0); });

namespace {
[[maybe_unused]] const bool kRatios =
    bench::compare("drag over 300 floors / over 30 floors (touch dispatch)", "BM_DragOverTower/300",
                   "BM_DragOverTower/30", 1.1) &&
    bench::ratioCounter("frame at 30 floors (engine / plain SDL scaled once), p50",
                        "BM_MainScreenAgainstPlainSDL/30", "ratio", 1.0) &&
    bench::ratioCounter("frame at 30 floors (engine / plain SDL scaled once), p99",
                        "BM_MainScreenAgainstPlainSDL/30", "ratio_p99", 1.0) &&
    bench::ratioCounter("frame at 100 floors (engine / plain SDL scaled once), p50",
                        "BM_MainScreenAgainstPlainSDL/100", "ratio", 1.0) &&
    bench::ratioCounter("frame at 100 floors (engine / plain SDL scaled once), p99",
                        "BM_MainScreenAgainstPlainSDL/100", "ratio_p99", 1.0) &&
    bench::ratioCounter("frame at 300 floors (engine / plain SDL scaled once), p50",
                        "BM_MainScreenAgainstPlainSDL/300", "ratio", 1.0) &&
    bench::ratioCounter("frame at 300 floors (engine / plain SDL scaled once), p99",
                        "BM_MainScreenAgainstPlainSDL/300", "ratio_p99", 1.0) &&
    bench::figure("memory held with the 30-floor scene (resident)",
                  "BM_MainScreenAgainstPlainSDL/30", "resident_MiB", "MiB") &&
    bench::figure("memory held with the 300-floor scene (resident)",
                  "BM_MainScreenAgainstPlainSDL/300", "resident_MiB", "MiB") &&
    bench::figure("peak memory, process up to the 30-floor scene",
                  "BM_MainScreenAgainstPlainSDL/30", "peak_MiB", "MiB") &&
    bench::figure("peak memory, process up to the 300-floor scene",
                  "BM_MainScreenAgainstPlainSDL/300", "peak_MiB", "MiB");
}  // namespace
