/*
 * Joins a list of table lines with the results of a benchmark run, by benchmark name. compare(),
 * ratioCounter() and figure() append to one shared list, which must be filled before main()
 * reaches printTable(). main() runs the benchmarks through a reporter that stores times and
 * counters under shortened names, and printTable() looks those names up once the runs are over.
 * smoke() switches the work sizes, the measuring settings and the printed verdict together.
 */
#include "BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace bench {

namespace {

// Pair divides the times of two benchmarks. Counter and Figure both read a counter from one
// benchmark and differ in printing: a ratio with an optional target, or a plain value with its
// unit.
enum class Kind { Pair, Counter, Figure };

struct Line {
    Kind kind;
    std::string label;
    std::string subject;  // benchmark name
    std::string other;    // peer benchmark or counter name
    double target = 0;
    std::string unit;
};

// A function-local static is built on first use, so static initialisers in other source files can
// register lines whatever order they run in.
std::vector<Line>& lines() {
    static std::vector<Line> all;
    return all;
}

// A run's name without the measuring settings ("/min_time:2.000", "/iterations:1",
// "/repeats:5"), which differ between a full and a smoke run.
std::string plainName(const std::string& name) {
    // Splits at slashes and joins the kept parts again: "BM_X/64/min_time:0.100/repeats:5" becomes
    // "BM_X/64", the name that compare() is given.
    std::string out;
    std::size_t from = 0;
    while (from <= name.size()) {
        std::size_t to = name.find('/', from);
        if (to == std::string::npos) {
            to = name.size();
        }
        const std::string part = name.substr(from, to - from);
        if (part.rfind("min_time:", 0) != 0 && part.rfind("iterations:", 0) != 0 &&
            part.rfind("repeats:", 0) != 0) {
            if (!out.empty()) {
                out += '/';
            }
            out += part;
        }
        // Steps over the slash. After the last part this is size() + 1, which ends the loop.
        from = to + 1;
    }
    return out;
}

struct Result {
    double secondsPerIteration = 0;
    benchmark::UserCounters counters;
};

// The console reporter, keeping every run's time and counters for the closing table.
class Collecting : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                // A failed run stores no result, so its table line reads "not run", and the flag
                // turns the exit code of main() into 1.
                failed = true;
                continue;
            }
            if (run.run_type == Run::RT_Aggregate) {
                // Of repeated runs, the median stands for the benchmark.
                if (run.aggregate_name == "median") {
                    // Aggregates share the plain name of their repetitions, so the median replaces
                    // the single times stored under it.
                    Result& r = results[plainName(run.run_name.str())];
                    // The adjusted time is per iteration in the run's own unit; dividing by the
                    // units per second gives seconds, so 250 ns / 1e9 is 2.5e-7. Plain runs below
                    // already accumulate in seconds.
                    r.secondsPerIteration =
                        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                    r.counters = run.counters;
                }
                continue;
            }
            // Without iterations there is no time per iteration, and the division below would be
            // by zero.
            if (run.iterations == 0) {
                continue;
            }
            Result& r = results[plainName(run.run_name.str())];
            r.secondsPerIteration = run.real_accumulated_time / static_cast<double>(run.iterations);
            r.counters = run.counters;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Result> results;
    bool failed = false;  // a benchmark could not set up its work (SkipWithError)
};

const Result* find(const std::map<std::string, Result>& results, const std::string& name) {
    auto it = results.find(name);
    return it == results.end() ? nullptr : &it->second;
}

// Returns -1 for a missing benchmark or counter, which printTable() shows as "not run".
double counter(const Result* r, const std::string& name) {
    if (r == nullptr) {
        return -1;
    }
    auto it = r->counters.find(name);
    return it == r->counters.end() ? -1 : static_cast<double>(it->second);
}

void printTable(const std::map<std::string, Result>& results) {
    if (lines().empty()) {
        return;
    }
    std::printf("\n%s\n", smoke() ? "ratios (smoke run: one tiny pass, not a measurement)"
                                  : "ratios (subject / peer, same run)");
    for (const Line& line : lines()) {
        double value = -1;
        if (line.kind == Kind::Pair) {
            const Result* s = find(results, line.subject);
            const Result* p = find(results, line.other);
            // A missing side or a zero peer time leaves value at -1. Otherwise 3 us over 2 us
            // gives 1.5, meaning the subject is slower.
            if (s != nullptr && p != nullptr && p->secondsPerIteration > 0) {
                value = s->secondsPerIteration / p->secondsPerIteration;
            }
        } else {
            value = counter(find(results, line.subject), line.other);
        }
        if (value < 0) {
            std::printf("  %-58s  not run\n", line.label.c_str());
        } else if (line.kind == Kind::Figure) {
            std::printf("  %-58s  %10.2f %s\n", line.label.c_str(), value, line.unit.c_str());
        } else if (line.target <= 0) {
            std::printf("  %-58s  %6.2fx  (no target)\n", line.label.c_str(), value);
        } else {
            // With a target of 1.10, a ratio of 1.05 reads "within" and 1.20 reads "OVER". The
            // verdict is printed text and leaves the exit code alone.
            std::printf("  %-58s  %6.2fx  target <= %.2fx  %s\n", line.label.c_str(), value,
                        line.target, smoke() ? "-" : (value <= line.target ? "within" : "OVER"));
        }
    }
    std::fflush(stdout);
}

}  // namespace

bool smoke() {
    // Presence alone counts, so even a value of "0" turns smoke mode on. The variable is read
    // once, at the first call.
    static const bool on = std::getenv("BZ_BENCH_SMOKE") != nullptr;
    return on;
}

long long size(long long full, long long tiny) {
    return smoke() ? tiny : full;
}

// The seconds are the total over the repetitions: 0.5 becomes five runs of at least 0.1 s.
// plainName() strips the name parts these settings add.
void timed(benchmark::internal::Benchmark* b, double seconds) {
    if (smoke()) {
        b->Iterations(1);
    } else {
        // Five runs, interleaved at random with the other benchmarks of the program (main()),
        // so that a subject and its peer see the same moments of a busy machine.
        b->MinTime(seconds / 5)->Repetitions(5);
    }
}

// The constant true lets a registration initialise a namespace-scope constant and be chained with
// &&, where a false would skip the calls after it.
bool compare(const std::string& label, const std::string& subject, const std::string& peer,
             double target) {
    lines().push_back({Kind::Pair, label, subject, peer, target, {}});
    return true;
}

bool ratioCounter(const std::string& label, const std::string& name, const std::string& counter,
                  double target) {
    lines().push_back({Kind::Counter, label, name, counter, target, {}});
    return true;
}

bool figure(const std::string& label, const std::string& name, const std::string& counter,
            const std::string& unit) {
    lines().push_back({Kind::Figure, label, name, counter, 0, unit});
    return true;
}

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    // args keeps a pointer into this string, so it must outlive the parsing in Initialize().
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (!smoke()) {
        // Placed right after the program name, so the same flag on the command line is parsed
        // later and wins. This needs argv[0] to exist.
        args.insert(args.begin() + 1, interleave.data());
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Collecting reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printTable(reporter.results);
    // Times never fail a run; a benchmark that could not do its work does.
    return reporter.failed ? 1 : 0;
}

}  // namespace bench

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
