// Cold start to the first frame in a window: the desktop game started the way a player starts
// it (bin/bazaarium, the Java host loading the native library) against a bare SDL program
// (first_frame_peer) that opens a window of the same size with the same renderer kind and
// presents the frame the game shows first: its start-up picture stretched over the window. The
// same program presenting black alone is shown beside it, as the least a window program does.
// All are started alike, taking turns, on an X server of the benchmark's own; each run is timed
// from the fork to the moment its line saying that the first frame has been presented reaches us
// (the game's --log-startup line, the peer's own line, both written after the present returned).
// Medians are compared. Every game run gets a fresh writable folder, so that each is a first
// start with no save and no settings left by the one before.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "XServer.h"

namespace {

constexpr const char* kMarker = "first frame presented";
constexpr int kWidth = 480;
constexpr int kHeight = 800;

// Seconds from the fork of `argv` to the line holding kMarker on its standard output or error,
// or -1 when it ended or 20 s passed without one (`output` then holds what it said). The
// program and everything it started are killed once the line is read.
double timeToMarker(const std::vector<std::string>& argv, std::string& output) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    double seconds = -1;
    output.clear();
    const auto deadline = start + std::chrono::seconds(20);
    while (seconds < 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{fds[0], POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;  // it ended without a first frame
        }
        const std::size_t searchFrom = output.size() > 64 ? output.size() - 64 : 0;
        output.append(buffer, static_cast<std::size_t>(got));
        if (output.find(kMarker, searchFrom) != std::string::npos) {
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void BM_ColdStartToFirstFrame(benchmark::State& state) {
    const std::string launcher = BZ_BINARY_DIR "/bin/bazaarium";
    const std::string peer = BZ_BINARY_DIR "/tests/bench/first_frame_peer";
    const std::string picture = BZ_BINARY_DIR "/res/start_up.png";
    if (access(launcher.c_str(), X_OK) != 0 || access(peer.c_str(), X_OK) != 0) {
        return state.SkipWithError("the launcher or the bare SDL program is not built");
    }
    if (access(picture.c_str(), R_OK) != 0) {
        return state.SkipWithError("the start-up picture is not in the built resources");
    }
    if (!bench::haveDisplay()) {
        return state.SkipWithError("no X server (Xvfb) to open windows on");
    }
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::vector<std::string> same = {peer, std::to_string(kWidth), std::to_string(kHeight),
                                           picture};
    const std::vector<std::string> black = {peer, std::to_string(kWidth), std::to_string(kHeight)};
    const int rounds = bench::smoke() ? 1 : 9;
    std::vector<double> game;
    std::vector<double> plain;
    std::vector<double> empty;
    std::string output;
    for (auto _ : state) {
        // One start of each first, not counted: the files both read are in the page cache after.
        for (int round = -1; round < rounds; ++round) {
            char folder[] = "/tmp/bz-bench-startup-XXXXXX";
            if (mkdtemp(folder) == nullptr) {
                return state.SkipWithError("no temporary folder");
            }
            const double g = timeToMarker(
                {launcher, "--log-startup", "--frame-size", size, "--writable-dir", folder},
                output);
            std::filesystem::remove_all(folder);
            if (g < 0) {
                std::fprintf(stderr, "bench_startup: the game showed no first frame:\n%s\n",
                             output.c_str());
                return state.SkipWithError("the game presented no first frame");
            }
            const double b = timeToMarker(same, output);
            const double e = b < 0 ? -1 : timeToMarker(black, output);
            if (b < 0 || e < 0) {
                std::fprintf(stderr, "bench_startup: the bare program showed no frame:\n%s\n",
                             output.c_str());
                return state.SkipWithError("the bare SDL program presented no frame");
            }
            if (round >= 0) {
                game.push_back(g);
                plain.push_back(b);
                empty.push_back(e);
            }
        }
    }
    const double g = median(game);
    const double b = median(plain);
    const double e = median(empty);
    state.counters["game_ms"] = g * 1000;
    state.counters["bare_ms"] = b * 1000;
    state.counters["black_ms"] = e * 1000;
    state.counters["ratio"] = b > 0 ? g / b : 0;
    state.counters["ratio_black"] = e > 0 ? g / e : 0;
}
BENCHMARK(BM_ColdStartToFirstFrame)->Iterations(1)->Unit(benchmark::kSecond);

[[maybe_unused]] const bool kRatios =
    bench::ratioCounter("cold start to the first frame in a window (game / bare SDL)",
                        "BM_ColdStartToFirstFrame", "ratio", 1.5) &&
    bench::ratioCounter("cold start against bare SDL presenting black alone",
                        "BM_ColdStartToFirstFrame", "ratio_black", 0) &&
    bench::figure("game: exec to the first frame, median", "BM_ColdStartToFirstFrame", "game_ms",
                  "ms") &&
    bench::figure("bare SDL, the same first frame: exec to it, median", "BM_ColdStartToFirstFrame",
                  "bare_ms", "ms") &&
    bench::figure("bare SDL, black alone: exec to it, median", "BM_ColdStartToFirstFrame",
                  "black_ms", "ms");

}  // namespace
