// An idle game in a real window, against a bare SDL program doing the least a window loop can:
// clear and present at the display's rate. Both run in this process, one after the other, in
// windows of the same size on an X server of the benchmark's own (Xvfb), each for the same
// seconds (10, or a fraction of one in a smoke run); the figure is the process CPU time each
// used. The game's side is the building scene of a 30-floor tower at the ground floor with
// nothing animating in view (an empty hall below rough floors, every gift pack bought, so no
// gift button pulses) and nobody touching it: the
// clocks tick, nothing else moves, so the stage should sleep through the frames in which nothing
// changed. A second figure shows a tower of factories, whose waiting icon in view plays its
// animation all the time: those frames are not still and are all drawn.
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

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

void BM_IdleWindowCpu(benchmark::State& state) {
    if (!bench::haveDisplay() || SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return state.SkipWithError("no X server (Xvfb) to open windows on");
    }
    double game = 0;
    double bare = 0;
    double busy = 0;
    unsigned long long gameFrames = 0;
    unsigned long long busyFrames = 0;
    int bareFrames = 0;
    for (auto _ : state) {
        bare = bareLoopCpu(seconds(), bareFrames);
        game = gameCpu(seconds(), {false, false, 6}, gameFrames);
        busy = gameCpu(seconds(), {false, true, 6}, busyFrames);
    }
    if (game < 0 || bare < 0 || busy < 0) {
        return state.SkipWithError("a window could not be opened");
    }
    state.counters["game_cpu_s"] = game;
    state.counters["bare_cpu_s"] = bare;
    state.counters["animated_cpu_s"] = busy;
    state.counters["frames"] = static_cast<double>(gameFrames);
    state.counters["ratio"] = bare > 0 ? game / bare : 0;
    state.counters["animated_ratio"] = bare > 0 ? busy / bare : 0;
}
BENCHMARK(BM_IdleWindowCpu)->Iterations(1)->Unit(benchmark::kSecond);

[[maybe_unused]] const bool kRatios =
    bench::ratioCounter("idle building scene in a window, CPU (game / bare loop)",
                        "BM_IdleWindowCpu", "ratio", 2.0) &&
    bench::ratioCounter("factories' waiting icon animating in view, CPU (game / bare loop)",
                        "BM_IdleWindowCpu", "animated_ratio", 0);

}  // namespace
