// Thirty simulated days of the engaged profile (greedy player, the shipped content) against
// loading the configuration tables alone, the floor every run pays before it plays a second.
// A run is single-threaded: its time is the time of one core. Target: at most 10 s a run.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "Simulation.h"

namespace {

const std::string kContent = BZ_SOURCE_DIR "/content";

void BM_LoadTables(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        if (!sim::loadTablesOnly(kContent, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMillisecond)->Apply(bench::quick);

void BM_Engaged30Days(benchmark::State& state) {
    sim::Options options;
    options.days = static_cast<int>(bench::size(30, 1));
    options.contentDir = kContent;
    for (auto _ : state) {
        sim::Result result;
        std::string error;
        if (!sim::run(options, result, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.rows.data());
    }
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(options.days * 86400.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["s_per_run"] = benchmark::Counter(
        1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Engaged30Days)->Unit(benchmark::kSecond)->Apply([](benchmark::internal::Benchmark* b) {
    bench::timed(b, 10);
});

[[maybe_unused]] const bool kRatios =
    bench::compare("30 engaged days / loading the tables alone", "BM_Engaged30Days",
                   "BM_LoadTables", 0) &&
    bench::figure("30 engaged days, one core (target <= 10 s)", "BM_Engaged30Days", "s_per_run",
                  "s") &&
    bench::figure("simulated seconds per second", "BM_Engaged30Days", "simulated_s_per_s", "s/s");

}  // namespace
