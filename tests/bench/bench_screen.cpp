// Frame time of the main screen against plain SDL drawing of the same pictures, and the cost of
// a game second as the tower grows.
//
// The building scene of a tower of 30, 300 or 1000 floors (hall, factories at work with goods
// on their floors and residents walking, rough floors on top), scrolled to the ground floor,
// with the top bar, menu and truck. An engine frame is a stepped director frame (actions,
// timers, walking residents) plus the scene's drawing, whole (as a scrolled frame is: every
// pixel drawn again, into the kept frame, then copied to the view). The plain frame draws, with
// SDL alone, exactly the pictures and fills the engine hands SDL in that frame, as its renderer
// lists them (gathered between frames, untimed, with those hidden under opaque ones above them
// left out as the engine leaves them out): each copy of a picture or of its piece (a
// nine-slice's nine), at its place and size, tinted and faded as shown, from copies of the
// pictures scaled to those sizes once beforehand; each colour layer as a filled rectangle; each
// rotated copy and triangle fan as such; under the same clips. Both render into the same frame,
// interleaved: a headless 480 x 800 software frame, and a 480 x 800 window with OpenGL (Mesa)
// on an X server of the benchmark's own, where each side ends by reading a pixel back so that
// the graphics driver has finished its work. The counters give their medians, 99th
// percentiles and ratios; the engine time should not grow with the floors off screen. Beside
// them, with no target: the engine drawing every picture (none left out as hidden), and the
// engine drawing only what changed since the last frame, as it does when nothing scrolls.
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>
#include "BenchSupport.h"
#include "EveryDrawFrame.h"
#include "TowerScene.h"
#include "XServer.h"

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
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/View.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Layout.h"
#include "models/Models.h"
#include "views/BuildingSceneView.h"
#include "views/ResourceManager.h"

using namespace engine;

namespace {

// What the engine's renderer keeps for the frame now: the black it starts with and every copy
// and fill in view, hidden or not, from a visit of the scene with a renderer that draws nothing.
struct Kept {
    std::vector<Renderer::Draw> draws;
    std::vector<Renderer::ClipState> clips;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

Kept keptDraws(Node* scene) {
    View* view = Stage::getInstance()->getView();
    const Size frame = view->getFrameSize();
    Renderer look(view->getRenderer(), view->getDesignToFrame(), static_cast<int>(frame.width),
                  static_cast<int>(frame.height), view->isSoftware());
    look.clear({0, 0, 0, 255});
    scene->visit(look, DrawState{});
    look.markHidden();
    Kept kept;
    for (const Renderer::Draw& d : look.getKept()) {
        if (!d.hidden) {
            kept.draws.push_back(d);
            kept.clips.push_back(look.getClipOf(d));
        }
    }
    for (const Renderer::Vertex& v : look.getKeptVertices()) {
        kept.vertices.push_back(
            {{v.at.x, v.at.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {v.uv.x, v.uv.y}});
    }
    kept.indices = look.getKeptIndices();
    look.discard();
    return kept;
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

// Plain SDL's own copies of the pictures (or of their pieces) at the sizes they are drawn, each
// scaled once (linear filtering) the first time it is asked for, outside the timed frames: the
// plain side then only copies pixels, as a hand-written game that prepared its art for the
// screen would.
class ScaledOnce {
  public:
    explicit ScaledOnce(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ScaledOnce() {
        for (auto& [key, texture] : made_) {
            SDL_DestroyTexture(texture);
        }
    }
    SDL_Texture* get(Texture* picture, const TextureRect& src, int w, int h) {
        const Key key{picture, src.x, src.y, src.w, src.h, w, h};
        auto found = made_.find(key);
        if (found != made_.end()) {
            return found->second;
        }
        SDL_Surface* source = picture->copyPixels();
        if (source == nullptr) {
            return nullptr;
        }
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        const SDL_Rect part{src.x, src.y, src.w, src.h};
        if (SDL_SoftStretchLinear(source, &part, scaled, nullptr) != 0) {
            SDL_BlitScaled(source, &part, scaled, nullptr);
        }
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, scaled);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(scaled);
        SDL_FreeSurface(source);
        made_[key] = texture;
        return texture;
    }

  private:
    using Key = std::tuple<Texture*, int, int, int, int, int, int>;
    SDL_Renderer* renderer_;
    std::map<Key, SDL_Texture*> made_;
};

// The plain frame: each kept draw with SDL's own calls, from the black fill the frame starts
// with on.
void drawPlain(SDL_Renderer* sdl, const Kept& kept, const std::vector<SDL_Texture*>& textures) {
    const Renderer::ClipState* clip = nullptr;
    for (std::size_t i = 0; i < kept.draws.size(); ++i) {
        const Renderer::Draw& d = kept.draws[i];
        const Renderer::ClipState& c = kept.clips[i];
        if (clip == nullptr || c.on != clip->on || c.x != clip->x || c.y != clip->y ||
            c.w != clip->w || c.h != clip->h) {
            const SDL_Rect r{c.x, c.y, c.w, c.h};
            SDL_RenderSetClipRect(sdl, c.on ? &r : nullptr);
            clip = &c;
        }
        SDL_Texture* texture = textures[i];
        const SDL_FRect dst{d.x, d.y, d.w, d.h};
        const SDL_Rect src{d.src.x, d.src.y, d.src.w, d.src.h};
        if (texture != nullptr) {
            SDL_SetTextureColorMod(texture, d.color.r, d.color.g, d.color.b);
            SDL_SetTextureAlphaMod(texture, d.color.a);
        }
        switch (d.kind) {
            case Renderer::Draw::Kind::Copy:
                SDL_RenderCopyF(sdl, texture, d.scaledW > 0 ? nullptr : &src, &dst);
                break;
            case Renderer::Draw::Kind::CopyEx:
                SDL_RenderCopyExF(sdl, texture, &src, &dst, d.angle, nullptr,
                                  d.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
                break;
            case Renderer::Draw::Kind::Fill:
                SDL_SetRenderDrawBlendMode(sdl, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(sdl, d.color.r, d.color.g, d.color.b, d.color.a);
                SDL_RenderFillRectF(sdl, &dst);
                break;
            case Renderer::Draw::Kind::Triangles:
                if (texture != nullptr) {
                    SDL_SetTextureColorMod(texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(texture, 255);
                } else {
                    SDL_SetRenderDrawBlendMode(sdl,
                                               d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                }
                SDL_RenderGeometry(sdl, texture, kept.vertices.data() + d.first,
                                   static_cast<int>(d.vertices), kept.indices.data() + d.firstIndex,
                                   static_cast<int>(d.indices));
                break;
        }
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_RenderFlush(sdl);
}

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

// Waits until the graphics driver has drawn all it was handed (reading a pixel back does); the
// software renderer has drawn it already.
void finish(SDL_Renderer* sdl, bool openGL) {
    SDL_RenderFlush(sdl);
    if (openGL) {
        Uint32 pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
}

void mainScreenAgainstPlainSDL(benchmark::State& state, bool openGL) {
    const int floors = static_cast<int>(state.range(0));
    std::unique_ptr<View> window;
    if (openGL) {
        if (!bench::haveDisplay() || SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            return state.SkipWithError("no X server (Xvfb) to open a window on");
        }
        window = View::createWindow("frame", 480, 800);
        if (window == nullptr || window->isSoftware()) {
            return state.SkipWithError("no OpenGL renderer");
        }
    }
    BuildingSceneView* scene = bench::buildTower(floors, std::move(window));
    if (scene == nullptr) {
        state.SkipWithError("the building scene cannot be built");
        return;
    }
    Stage* stage = Stage::getInstance();
    SDL_Renderer* sdl = stage->getView()->getRenderer();
    ScaledOnce scaledOnce(sdl);

    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    std::vector<double> engineTimes;
    std::vector<double> plainTimes;
    std::vector<double> everyTimes;
    std::vector<double> partialTimes;
    std::size_t drawn = 0;
    unsigned hidden = 0;
    std::vector<SDL_Texture*> textures;
    for (auto _ : state) {
        const Kept kept = keptDraws(scene);
        drawn = kept.draws.size();
        textures.clear();
        for (const Renderer::Draw& d : kept.draws) {
            SDL_Texture* texture = nullptr;
            if (d.texture != nullptr) {
                texture = d.kind == Renderer::Draw::Kind::Copy && d.scaledW > 0
                              ? scaledOnce.get(d.texture, d.src, d.scaledW, d.scaledH)
                              : d.texture->getSDLTexture(sdl);
            }
            textures.push_back(texture);
        }
        Stage::setPartialRedraw(false);
        auto t0 = Clock::now();
        Director::getInstance()->step(1);
        stage->drawFrame();
        finish(sdl, openGL);
        auto t1 = Clock::now();
        SDL_SetRenderTarget(sdl, nullptr);
        drawPlain(sdl, kept, textures);
        finish(sdl, openGL);
        auto t2 = Clock::now();
        hidden = stage->getLastFrameCounts().hidden;
        engineTimes.push_back(ms(t1 - t0));
        plainTimes.push_back(ms(t2 - t1));
        everyTimes.push_back(bench::everyDrawFrameMs([&] { finish(sdl, openGL); }));
        Stage::setPartialRedraw(true);
        stage->drawFrame();   // the kept frame is the last one again
        stage->settleKept();  // (its pixels too, when that frame went straight to the window)
        auto t3 = Clock::now();
        Director::getInstance()->step(1);
        stage->drawFrame();
        finish(sdl, openGL);
        partialTimes.push_back(ms(Clock::now() - t3));
    }
    Stage::setPartialRedraw(true);
    const double e = percentile(engineTimes, 0.5);
    const double p = percentile(plainTimes, 0.5);
    const double e99 = percentile(engineTimes, 0.99);
    const double p99 = percentile(plainTimes, 0.99);
    const double every = percentile(everyTimes, 0.5);
    const double partial = percentile(partialTimes, 0.5);
    state.counters["engine_ms"] = e;
    state.counters["plain_ms"] = p;
    state.counters["engine_p99_ms"] = e99;
    state.counters["plain_p99_ms"] = p99;
    state.counters["partial_ms"] = partial;
    state.counters["ratio"] = p > 0 ? e / p : 0;
    state.counters["ratio_p99"] = p99 > 0 ? e99 / p99 : 0;
    state.counters["ratio_every_draw"] = p > 0 ? every / p : 0;
    state.counters["ratio_partial"] = p > 0 ? partial / p : 0;
    state.counters["pictures"] = static_cast<double>(drawn);
    state.counters["hidden"] = static_cast<double>(hidden);
    if (!openGL) {
        state.counters["resident_MiB"] = residentMiB();
        state.counters["peak_MiB"] = peakMiB();
    }
    bench::tearDownTower();
    if (openGL) {
        Stage::getInstance()->setView(nullptr);
    }
}

void BM_MainScreenAgainstPlainSDL(benchmark::State& state) {
    mainScreenAgainstPlainSDL(state, false);
}

void BM_MainScreenAgainstPlainSDL_GL(benchmark::State& state) {
    mainScreenAgainstPlainSDL(state, true);
}

// One game second of the building scene, headless and not drawn: 60 director frames (the
// schedules, the actions, the residents' and workers' poses, the views' updates), on a tower
// whose every floor above the hall is a factory with goods lying on its floor. The peer is the
// same second on a tower of 30 such floors, so the ratio is what the floors out of view cost.
void BM_GameSecond(benchmark::State& state) {
    const int floors = static_cast<int>(state.range(0));
    bench::TowerLife life;
    life.lastFactory = floors;
    if (bench::buildTower(floors, nullptr, life) == nullptr) {
        return state.SkipWithError("the building scene cannot be built");
    }
    for (auto _ : state) {
        Director::getInstance()->step(60);
    }
    bench::tearDownTower();
}

}  // namespace

BENCHMARK(BM_DragOverTower)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond)->Apply(bench::quick);

BENCHMARK(BM_MainScreenAgainstPlainSDL)
    ->Arg(30)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::timed(b, 2.0); });
BENCHMARK(BM_MainScreenAgainstPlainSDL_GL)
    ->Arg(30)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::timed(b, 2.0); });
BENCHMARK(BM_GameSecond)->Arg(30)->Arg(1000)->Unit(benchmark::kMillisecond)->Apply(bench::quick);

namespace {
[[maybe_unused]] const bool kRatios =
    bench::compare("drag over 300 floors / over 30 floors (touch dispatch)", "BM_DragOverTower/300",
                   "BM_DragOverTower/30", 1.1) &&
    bench::ratioCounter("frame at 30 floors, software (engine / plain SDL, same draws), p50",
                        "BM_MainScreenAgainstPlainSDL/30", "ratio", 1.0) &&
    bench::ratioCounter("frame at 30 floors, software (engine / plain SDL, same draws), p99",
                        "BM_MainScreenAgainstPlainSDL/30", "ratio_p99", 1.0) &&
    bench::ratioCounter("frame at 300 floors, software (engine / plain SDL, same draws), p50",
                        "BM_MainScreenAgainstPlainSDL/300", "ratio", 1.0) &&
    bench::ratioCounter("frame at 300 floors, software (engine / plain SDL, same draws), p99",
                        "BM_MainScreenAgainstPlainSDL/300", "ratio_p99", 1.0) &&
    bench::ratioCounter("frame at 1000 floors, software (engine / plain SDL, same draws), p50",
                        "BM_MainScreenAgainstPlainSDL/1000", "ratio", 1.0) &&
    bench::ratioCounter("frame at 1000 floors, software (engine / plain SDL, same draws), p99",
                        "BM_MainScreenAgainstPlainSDL/1000", "ratio_p99", 1.0) &&
    bench::ratioCounter("frame at 30 floors, software, drawing every picture, none left out",
                        "BM_MainScreenAgainstPlainSDL/30", "ratio_every_draw", 0) &&
    bench::ratioCounter("frame at 30 floors, software, drawing only what changed",
                        "BM_MainScreenAgainstPlainSDL/30", "ratio_partial", 0) &&
    bench::ratioCounter("frame at 1000 floors, software, drawing every picture, none left out",
                        "BM_MainScreenAgainstPlainSDL/1000", "ratio_every_draw", 0) &&
    bench::ratioCounter("frame at 1000 floors, software, drawing only what changed",
                        "BM_MainScreenAgainstPlainSDL/1000", "ratio_partial", 0) &&
    bench::ratioCounter("frame at 30 floors, OpenGL (engine / plain SDL, same draws), p50",
                        "BM_MainScreenAgainstPlainSDL_GL/30", "ratio", 1.0) &&
    bench::ratioCounter("frame at 30 floors, OpenGL (engine / plain SDL, same draws), p99",
                        "BM_MainScreenAgainstPlainSDL_GL/30", "ratio_p99", 1.0) &&
    bench::ratioCounter("frame at 300 floors, OpenGL (engine / plain SDL, same draws), p50",
                        "BM_MainScreenAgainstPlainSDL_GL/300", "ratio", 1.0) &&
    bench::ratioCounter("frame at 300 floors, OpenGL (engine / plain SDL, same draws), p99",
                        "BM_MainScreenAgainstPlainSDL_GL/300", "ratio_p99", 1.0) &&
    bench::ratioCounter("frame at 1000 floors, OpenGL (engine / plain SDL, same draws), p50",
                        "BM_MainScreenAgainstPlainSDL_GL/1000", "ratio", 1.0) &&
    bench::ratioCounter("frame at 1000 floors, OpenGL (engine / plain SDL, same draws), p99",
                        "BM_MainScreenAgainstPlainSDL_GL/1000", "ratio_p99", 1.0) &&
    bench::ratioCounter("frame at 30 floors, OpenGL, drawing every picture, none left out",
                        "BM_MainScreenAgainstPlainSDL_GL/30", "ratio_every_draw", 0) &&
    bench::ratioCounter("frame at 30 floors, OpenGL, drawing only what changed",
                        "BM_MainScreenAgainstPlainSDL_GL/30", "ratio_partial", 0) &&
    bench::ratioCounter("frame at 1000 floors, OpenGL, drawing every picture, none left out",
                        "BM_MainScreenAgainstPlainSDL_GL/1000", "ratio_every_draw", 0) &&
    bench::ratioCounter("frame at 1000 floors, OpenGL, drawing only what changed",
                        "BM_MainScreenAgainstPlainSDL_GL/1000", "ratio_partial", 0) &&
    bench::compare("a game second at 1000 floors / at 30 floors", "BM_GameSecond/1000",
                   "BM_GameSecond/30", 1.3) &&
    bench::figure("memory held with the 30-floor scene (resident)",
                  "BM_MainScreenAgainstPlainSDL/30", "resident_MiB", "MiB") &&
    bench::figure("memory held with the 1000-floor scene (resident)",
                  "BM_MainScreenAgainstPlainSDL/1000", "resident_MiB", "MiB") &&
    bench::figure("peak memory, process up to the 30-floor scene",
                  "BM_MainScreenAgainstPlainSDL/30", "peak_MiB", "MiB") &&
    bench::figure("peak memory, process up to the 1000-floor scene",
                  "BM_MainScreenAgainstPlainSDL/1000", "peak_MiB", "MiB");
}  // namespace
