// The hub's post and the timer registry's tick, each next to the plainest code doing the same
// work: a vector walk over the same callbacks, a flat loop over the same timers.
#include "BenchSupport.h"

#include <functional>
#include <vector>

#include "core/NotificationManager.h"
#include "core/TimerManager.h"

namespace {

constexpr int kObservers = 100;
constexpr int kTimers = 1000;
// Timers are rebuilt every so many ticks so their elapsed time stays in the range the game sees.
constexpr int kTicksPerRebuild = 36000;

using UserCallback = NotificationImpl<UserStatus>::NotificationCallback;

UserCallback counting(long long& counter) {
    return [&counter](UserStatus const&, void*, void* payload) {
        counter += fromNotificationWord<long long>(payload);
    };
}

void BM_HubPost100Observers(benchmark::State& state) {
    auto* hub = NotificationManager::getInstance();
    hub->reset();
    long long counter = 0;
    std::vector<int> observers(kObservers);
    for (int& observer : observers) {
        hub->addObserver(UserStatus::CoinChanged, counting(counter), &observer, nullptr,
                         PriorityLevel3);
    }
    for (auto _ : state) {
        hub->post(UserStatus::CoinChanged, nullptr, toNotificationWord(1));
        benchmark::DoNotOptimize(counter);
    }
    hub->reset();
    state.SetItemsProcessed(state.iterations() * kObservers);
}
BENCHMARK(BM_HubPost100Observers)->Apply(bench::quick);

void BM_PlainVectorWalk100Callbacks(benchmark::State& state) {
    long long counter = 0;
    std::vector<UserCallback> callbacks;
    for (int i = 0; i < kObservers; ++i) {
        callbacks.push_back(counting(counter));
    }
    const UserStatus status = UserStatus::CoinChanged;
    for (auto _ : state) {
        void* payload = toNotificationWord(1);
        benchmark::DoNotOptimize(payload);
        for (const UserCallback& callback : callbacks) {
            callback(status, nullptr, payload);
        }
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * kObservers);
}
BENCHMARK(BM_PlainVectorWalk100Callbacks)->Apply(bench::quick);

void fillTimers(TimerManager* timers, long long& fired) {
    timers->resetForTest();
    for (int i = 0; i < kTimers; ++i) {
        timers->alloc([&fired](void*) { ++fired; }, 1.0f, 0.0f, TimerManager::kRepeatForever);
    }
}

void BM_TimerTick1000Timers(benchmark::State& state) {
    auto* timers = TimerManager::getInstance();
    long long fired = 0;
    fillTimers(timers, fired);
    int ticks = 0;
    for (auto _ : state) {
        if (++ticks == kTicksPerRebuild) {
            state.PauseTiming();
            fillTimers(timers, fired);
            ticks = 0;
            state.ResumeTiming();
        }
        timers->onTimer(0.1f);
        benchmark::DoNotOptimize(fired);
    }
    timers->resetForTest();
    state.SetItemsProcessed(state.iterations() * kTimers);
}
BENCHMARK(BM_TimerTick1000Timers)->Apply(bench::quick);

// The same timers as plain values in one array, ticked by the very same single-precision rule
// (elapsed += 0.1; fire when truncate(elapsed / 0.1) is a multiple of truncate(interval / 0.1)):
// what the registry costs beyond the arithmetic every timer needs.
struct PlainTimer {
    float elapsed = 0;
    float delay = 0;
    unsigned ticks = 10;
    unsigned count = 0;
    std::function<void(void*)> callback;
};

void fillPlain(std::vector<PlainTimer>& plain, long long& fired) {
    plain.clear();
    for (int i = 0; i < kTimers; ++i) {
        plain.push_back(PlainTimer{0, 0, 10, 0, [&fired](void*) { ++fired; }});
    }
}

void BM_FlatLoop1000Timers(benchmark::State& state) {
    std::vector<PlainTimer> plain;
    long long fired = 0;
    fillPlain(plain, fired);
    int ticks = 0;
    for (auto _ : state) {
        if (++ticks == kTicksPerRebuild) {
            state.PauseTiming();
            fillPlain(plain, fired);
            ticks = 0;
            state.ResumeTiming();
        }
        for (PlainTimer& timer : plain) {
            timer.elapsed = timer.elapsed + 0.1f;
            if (timer.elapsed < timer.delay) {
                continue;
            }
            if (static_cast<unsigned>(timer.elapsed / 0.1f) % timer.ticks == 0) {
                ++timer.count;
                timer.callback(nullptr);
            }
        }
        benchmark::DoNotOptimize(fired);
    }
    state.SetItemsProcessed(state.iterations() * kTimers);
}
BENCHMARK(BM_FlatLoop1000Timers)->Apply(bench::quick);

[[maybe_unused]] const bool kRatios =
    bench::compare("timer tick (TimerManager / flat loop, 1000 timers)", "BM_TimerTick1000Timers",
                   "BM_FlatLoop1000Timers", 1.5) &&
    bench::compare("hub post (NotificationManager / vector of callbacks, 100)",
                   "BM_HubPost100Observers", "BM_PlainVectorWalk100Callbacks", 0);

}  // namespace
