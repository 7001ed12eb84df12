/*
 * Turns command-line arguments into simulation options, runs the simulation once and reports the
 * outcome through files, an optional plot and the exit status. Parsing fills one options object
 * and two local settings, the output directory and whether to plot, before anything runs. The
 * result of the run is then rendered as text and written to disk, and the plotting script is
 * started on the written CSV. A dead end is reported last, so such a run still leaves its files
 * behind.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Simulation.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: bz_simulate [--days N] [--profile P] [--strategy S] [--seed N]\n"
                 "                   [--from SAVE] [--out DIR] [--content DIR] [--no-plots]\n"
                 "                   [--look-every-time]\n"
                 "Plays the game headless on a virtual clock and writes run.csv (one row per\n"
                 "simulated hour), summary.md and curves.png into DIR (default: simulation).\n"
                 "  profiles:   engaged (8 x 5 min a day), casual (2 x 3 min), idle (1 x 1 min),\n"
                 "              continuous (never closed)\n"
                 "  strategies: greedy, person (looks every few seconds, keeps no room free),\n"
                 "              random, payer (greedy, and buys the default diamond pack\n"
                 "              once a week)\n"
                 "  --from      a save file to go on from (default: a new player)\n"
                 "  --content   the content tree (default: the source tree's content/)\n"
                 "  --look-every-time  the greedy and person players look even at a tower\n"
                 "              unchanged since a look that tapped nothing (the same run,\n"
                 "              slower: for checking the skipping)\n"
                 "Exit status: 0 the run went through, 1 it met a dead end, 2 bad arguments or\n"
                 "no game to run.\n");
}

// Accepts a decimal only if the whole text is consumed and the result lies within low and high,
// both inclusive. The caller's value is left untouched on failure. For days, "12x" stops at the x
// and is refused, and a number too large for long long is clamped by strtoll and so still exceeds
// 3650.
bool number(const std::string& text, long long low, long long high, long long& value) {
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // Empty text needs its own test: strtoll leaves end on the terminator there and returns 0,
    // which would pass as a seed.
    if (text.empty() || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

bool write(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps the line endings as given, and an existing file is replaced.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    sim::Options options;
    options.contentDir = BZ_CONTENT_DIR;
    std::string out = "simulation";
    bool plots = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--help" || flag == "-h") {
            usage();
            return 0;
        }
        // Flags that take no value must be handled before the check for a following argument, or
        // one in last place would be refused.
        if (flag == "--no-plots") {
            plots = false;
            continue;
        }
        if (flag == "--look-every-time") {
            options.skipUnchangedLooks = false;
            continue;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "bz_simulate: %s needs a value\n", flag.c_str());
            usage();
            return 2;
        }
        // Whatever follows is consumed as the value, even if it looks like a flag: "--days
        // --no-plots" ends as a bad value for --days.
        const std::string& value = args[++i];
        long long n = 0;
        // Each condition tests both the name and the value, so a known flag with an unusable
        // value, such as "--days 0", falls through to the same error as an unknown flag. A
        // repeated flag overwrites the earlier setting.
        if (flag == "--days" && number(value, 1, 3650, n)) {
            options.days = static_cast<int>(n);
        } else if (flag == "--seed" && number(value, 0, 9223372036854775807LL, n)) {
            options.seed = static_cast<std::uint64_t>(n);
        } else if (flag == "--profile" && sim::profileNamed(value)) {
            options.profile = *sim::profileNamed(value);
        } else if (flag == "--strategy" && sim::strategyNamed(value)) {
            options.strategy = *sim::strategyNamed(value);
        } else if (flag == "--from") {
            options.from = value;
        } else if (flag == "--out") {
            out = value;
        } else if (flag == "--content") {
            options.contentDir = value;
        } else {
            std::fprintf(stderr, "bz_simulate: bad %s %s\n", flag.c_str(), value.c_str());
            usage();
            return 2;
        }
    }

    sim::Result result;
    std::string error;
    if (!sim::run(options, result, error)) {
        std::fprintf(stderr, "bz_simulate: %s\n", error.c_str());
        return 2;
    }
    std::error_code made;
    // The error code overload keeps a failure from throwing; a directory that can't be used shows
    // up when the writes below fail.
    std::filesystem::create_directories(out, made);
    const std::filesystem::path dir(out);
    if (!write(dir / "run.csv", sim::toCsv(result)) ||
        !write(dir / "summary.md", sim::toSummary(options, result))) {
        std::fprintf(stderr, "bz_simulate: cannot write into %s\n", out.c_str());
        return 2;
    }
    if (plots) {
        // Debian's interpreter, where matplotlib is installed, before any other on the path.
        const std::string python =
            ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        // BZ_SIMULATOR_PLOT has to be a string literal, since it is joined to its neighbours at
        // compile time.
        const std::string command = python + " '" BZ_SIMULATOR_PLOT "' curves '" +
                                    (dir / "curves.png").string() + "' '" +
                                    (dir / "run.csv").string() + "'";
        // A failed plot only warns and leaves the exit status alone, as the CSV and summary are
        // already written.
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "bz_simulate: the plot was not drawn (python3-matplotlib?)\n");
        }
    }
    // A negative time means no dead end was met. Otherwise it is in seconds: 129600 prints as 1.50
    // days.
    if (result.deadEnd.at >= 0) {
        std::fprintf(stderr, "bz_simulate: dead end at %.2f days: %s\n  %s\n",
                     static_cast<double>(result.deadEnd.at) / 86400.0,
                     result.deadEnd.reason.c_str(), result.deadEnd.state.c_str());
        return 1;
    }
    std::printf("bz_simulate: %d days %s/%s seed %llu: level %d of %d, %d sessions, %s\n",
                options.days, sim::nameOf(options.profile), sim::nameOf(options.strategy),
                static_cast<unsigned long long>(options.seed), result.pacing.topLevel,
                result.pacing.lastLevel, result.sessions, out.c_str());
    return 0;
}
