#pragma once

// What every benchmark program shares: a smoke mode for the test suite, and a closing table of
// ratios, each a measured subject over its peer doing the same work in the same run, next to
// the target it should stay within.
#include <benchmark/benchmark.h>

#include <string>

namespace bench {

// True when BZ_BENCH_SMOKE is set: every benchmark runs once at a tiny size, so that the test
// suite proves they build and run. Nothing is timed against anything then.
bool smoke();

// `full` normally, `tiny` in smoke mode.
long long size(long long full, long long tiny);

// Applies the measuring time to a benchmark: `seconds` at least, or one iteration in smoke mode.
void timed(benchmark::internal::Benchmark* b, double seconds);
inline void quick(benchmark::internal::Benchmark* b) {
    timed(b, 0.5);
}

// The real time per iteration of benchmark `subject` over that of `peer` (full names as Google
// Benchmark prints them, with their arguments), printed under `label` with its target (0: none).
bool compare(const std::string& label, const std::string& subject, const std::string& peer,
             double target);
// A ratio that benchmark `name` measured itself, interleaving both sides, and reported in its
// counter `counter`.
bool ratioCounter(const std::string& label, const std::string& name, const std::string& counter,
                  double target);
// A figure printed in the closing table as it stands (no peer, no target).
bool figure(const std::string& label, const std::string& name, const std::string& counter,
            const std::string& unit);

// Runs the benchmarks named on the command line (Google Benchmark's flags) and prints the table.
// Returns 1 when a benchmark could not set up its work, whatever the times.
int main(int argc, char** argv);

}  // namespace bench
