// An idle game in a real window, against a bare SDL program doing the least a window loop can:
// clear and present at the display's rate. All sides run in this process, taking turns, in
// windows of the same size on an X server of the benchmark's own (Xvfb), each for the same
// seconds (10, or a fraction of one in a smoke run), three rounds; the figure is the median
// process CPU time each used. The game's side is the building scene of a mid-game 30-floor
// tower at the ground floor, nobody touching it: residents walk in the hall, goods lie pulsing
// on the factories' floors, the gift button pulses. The stage draws only where the picture
// changed and presents only then. Beside it, with no target: the same against a bare program
// that draws and presents only when an event arrives (none does: it sleeps), and a still tower
// (an empty hall below rough floors, every gift pack bought: nothing moves in view).
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TowerScene.h"
#include "XServer.h"
#include "engine/base/Director.h"
#include "engine/platform/View.h"
#include "engine/scene/Stage.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 800;
constexpr double kFrame = 1.0 / 60.0;

double seconds() {
    return bench::smoke() ? 0.3 : 10.0;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The bare program: a window and its renderer (the same kind the game asks for), cleared and
// presented once per frame, sleeping out the rest of each frame as the game's loop does.
double bareLoopCpu(double duration, int& frames) {
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth, kHeight, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        return -1;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    const double cpu0 = cpuSeconds();
    const double end = now() + duration;
    frames = 0;
    SDL_Event event;
    while (now() < end) {
        const double start = now();
        while (SDL_PollEvent(&event) != 0) {
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        ++frames;
        const double left = kFrame - (now() - start);
        if (left > 0.001) {
            SDL_WaitEventTimeout(nullptr, static_cast<int>(left * 1000.0));
        }
    }
    const double used = cpuSeconds() - cpu0;
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return used;
}

// The bare program that draws only when something happens: a window presented once, then
// asleep until an event arrives or the time is up; an event (none comes) would draw again.
double eventLoopCpu(double duration) {
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth, kHeight, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        return -1;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    const double cpu0 = cpuSeconds();
    const double end = now() + duration;
    bool draw = true;
    SDL_Event event;
    while (now() < end) {
        if (draw) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            draw = false;
        }
        const int left = static_cast<int>((end - now()) * 1000.0);
        if (left > 0 && SDL_WaitEventTimeout(&event, left) != 0) {
            draw = event.type == SDL_WINDOWEVENT || event.type == SDL_MOUSEBUTTONDOWN;
        }
    }
    const double used = cpuSeconds() - cpu0;
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return used;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The game's window loop on the building scene, ended after `duration` seconds.
double gameCpu(double duration, bench::TowerLife life, unsigned long long& frames) {
    using namespace engine;
    if (bench::buildTower(30, View::createWindow("idle", kWidth, kHeight), life) == nullptr) {
        return -1;
    }
    Director* director = Director::getInstance();
    director->advance(2);  // settled: nothing is rolling in any more
    const double end = now() + duration;
    static int target = 0;
    director->getScheduler()->schedule(
        [end](float) {
            if (now() >= end) {
                Stage::getInstance()->end();
            }
        },
        &target, 0.0f, false, "bench_idle_end");
    const unsigned long long frames0 = director->getTotalFrames();
    const double cpu0 = cpuSeconds();
    Stage::getInstance()->runLoop();
    const double used = cpuSeconds() - cpu0;
    frames = director->getTotalFrames() - frames0;
    director->getScheduler()->unscheduleAllForTarget(&target);
    bench::tearDownTower();
    Stage::getInstance()->setView(nullptr);
    return used;
}

// The mid-game tower: residents walking in the hall, goods pulsing on the factories' floors
// (floors 2 to 40) beside their turning waiting icons, the gift button pulsing (none taken).
constexpr bench::TowerLife kAnimating{true, true, 40, 0};
// Nothing moves in view: no residents, rough floors, and all six gift packs of a 30-floor
// tower taken, so that no gift button pulses.
constexpr bench::TowerLife kStill{false, false, 40, 6};

void BM_IdleWindowCpu(benchmark::State& state) {
    if (!bench::haveDisplay() || SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return state.SkipWithError("no X server (Xvfb) to open windows on");
    }
    std::vector<double> game;
    std::vector<double> bare;
    std::vector<double> sleeping;
    std::vector<double> still;
    unsigned long long gameFrames = 0;
    unsigned long long stillFrames = 0;
    int bareFrames = 0;
    for (auto _ : state) {
        for (int round = 0; round < (bench::smoke() ? 1 : 3); ++round) {
            bare.push_back(bareLoopCpu(seconds(), bareFrames));
            game.push_back(gameCpu(seconds(), kAnimating, gameFrames));
            sleeping.push_back(eventLoopCpu(seconds()));
            still.push_back(gameCpu(seconds(), kStill, stillFrames));
        }
    }
    for (const auto* side : {&game, &bare, &sleeping, &still}) {
        if (std::any_of(side->begin(), side->end(), [](double v) { return v < 0; })) {
            return state.SkipWithError("a window could not be opened");
        }
    }
    const double g = median(game);
    const double b = median(bare);
    const double e = median(sleeping);
    const double s = median(still);
    state.counters["game_cpu_s"] = g;
    state.counters["bare_cpu_s"] = b;
    state.counters["event_loop_cpu_s"] = e;
    state.counters["still_cpu_s"] = s;
    state.counters["frames"] = static_cast<double>(gameFrames);
    state.counters["ratio"] = b > 0 ? g / b : 0;
    state.counters["ratio_event_loop"] = e > 0 ? g / e : 0;
    state.counters["still_ratio"] = b > 0 ? s / b : 0;
}
BENCHMARK(BM_IdleWindowCpu)->Iterations(1)->Unit(benchmark::kSecond);

[[maybe_unused]] const bool kRatios =
    bench::ratioCounter(
        "mid-game tower animating in a window, CPU (game / bare clear-present loop)",
        "BM_IdleWindowCpu", "ratio", 2.0) &&
    bench::ratioCounter("the same against a bare loop that draws only on events",
                        "BM_IdleWindowCpu", "ratio_event_loop", 0) &&
    bench::ratioCounter("still tower (nothing moves in view), CPU (game / bare clear-present loop)",
                        "BM_IdleWindowCpu", "still_ratio", 0) &&
    bench::figure("mid-game tower animating, CPU seconds over 10 s", "BM_IdleWindowCpu",
                  "game_cpu_s", "s") &&
    bench::figure("bare clear-present loop, CPU seconds over 10 s", "BM_IdleWindowCpu",
                  "bare_cpu_s", "s") &&
    bench::figure("bare event-driven loop, CPU seconds over 10 s", "BM_IdleWindowCpu",
                  "event_loop_cpu_s", "s");

}  // namespace
