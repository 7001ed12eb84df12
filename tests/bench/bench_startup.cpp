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
//
// Memory: the resident memory of the game in its window (every process of its group, as the
// system counts it), two seconds after its building scene is on the stage, against the sum of
// a bare SDL window showing the same first picture (first_frame_peer, kept open) and a bare JVM
// (the same java with the same flags the launcher gives it, running a class that does nothing),
// each measured two seconds after it said it was up. The sum is what any game made of a JVM
// host and an SDL window cannot do without.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "XServer.h"

namespace {

constexpr const char* kMarker = "first frame presented";
constexpr const char* kSceneMarker = "building scene built";

// The resident memory of every process in process group `group`, in MiB.
double groupResidentMiB(pid_t group) {
    double pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid pgrp ...: the command may hold spaces, so read after its ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long parent = 0;
        long pgrp = 0;
        rest >> state >> parent >> pgrp;
        if (pgrp != group) {
            continue;
        }
        std::ifstream statm(entry.path() / "statm");
        double size = 0;
        double resident = 0;
        if (statm >> size >> resident) {
            pages += resident;
        }
    }
    return pages * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}
constexpr int kWidth = 480;
constexpr int kHeight = 800;

// Seconds from the fork of `argv` to the line holding `marker` on its standard output or error,
// or -1 when it ended or 20 s passed without one (`output` then holds what it said). Then, when
// `memory` is given, it is set to the program's resident memory `settle` seconds later. The
// program and everything it started are killed once the line is read (and the memory taken).
double timeToMarker(const std::vector<std::string>& argv, std::string& output,
                    const char* marker = kMarker, double* memory = nullptr, double settle = 0) {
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
        if (output.find(marker, searchFrom) != std::string::npos) {
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    if (memory != nullptr && seconds >= 0) {
        // Its output is read on meanwhile, so that it never waits on a full pipe.
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(settle));
        while (std::chrono::steady_clock::now() < until) {
            pollfd readable{fds[0], POLLIN, 0};
            char buffer[4096];
            if (poll(&readable, 1, 50) > 0 && read(fds[0], buffer, sizeof buffer) <= 0) {
                break;
            }
        }
        *memory = groupResidentMiB(pid);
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

void BM_WindowMemory(benchmark::State& state) {
    const std::string launcher = BZ_BINARY_DIR "/bin/bazaarium";
    const std::string peer = BZ_BINARY_DIR "/tests/bench/first_frame_peer";
    const std::string picture = BZ_BINARY_DIR "/res/start_up.png";
    if (access(launcher.c_str(), X_OK) != 0 || access(peer.c_str(), X_OK) != 0) {
        return state.SkipWithError("the launcher or the bare SDL program is not built");
    }
    if (!bench::haveDisplay()) {
        return state.SkipWithError("no X server (Xvfb) to open windows on");
    }
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::vector<std::string> window = {peer, std::to_string(kWidth), std::to_string(kHeight),
                                             picture, "stay"};
    const std::vector<std::string> jvm = {BZ_JAVA, "-XX:-UsePerfData", "-cp", BZ_BARE_JVM_CLASSES,
                                          "BareJvm"};
    const double settle = bench::smoke() ? 0.1 : 2.0;
    const int rounds = bench::smoke() ? 1 : 3;
    std::vector<double> game;
    std::vector<double> bareWindow;
    std::vector<double> bareJvm;
    std::string output;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            char folder[] = "/tmp/bz-bench-memory-XXXXXX";
            if (mkdtemp(folder) == nullptr) {
                return state.SkipWithError("no temporary folder");
            }
            double g = 0;
            double w = 0;
            double j = 0;
            const bool shown = timeToMarker({launcher, "--log-startup", "--frame-size", size,
                                             "--writable-dir", folder},
                                            output, kSceneMarker, &g, settle) >= 0;
            std::filesystem::remove_all(folder);
            if (!shown) {
                std::fprintf(stderr, "bench_startup: the game showed no building scene:\n%s\n",
                             output.c_str());
                return state.SkipWithError("the game showed no building scene");
            }
            if (timeToMarker(window, output, kMarker, &w, settle) < 0 ||
                timeToMarker(jvm, output, "bare jvm ready", &j, settle) < 0) {
                std::fprintf(stderr, "bench_startup: a bare program did not start:\n%s\n",
                             output.c_str());
                return state.SkipWithError("a bare program did not start");
            }
            game.push_back(g);
            bareWindow.push_back(w);
            bareJvm.push_back(j);
        }
    }
    const double g = median(game);
    const double w = median(bareWindow);
    const double j = median(bareJvm);
    state.counters["game_MiB"] = g;
    state.counters["window_MiB"] = w;
    state.counters["jvm_MiB"] = j;
    state.counters["ratio"] = w + j > 0 ? g / (w + j) : 0;
}
BENCHMARK(BM_WindowMemory)->Iterations(1)->Unit(benchmark::kSecond);

[[maybe_unused]] const bool kRatios =
    bench::ratioCounter("cold start to the first frame in a window (game / bare SDL)",
                        "BM_ColdStartToFirstFrame", "ratio", 1.3) &&
    bench::ratioCounter("cold start against bare SDL presenting black alone",
                        "BM_ColdStartToFirstFrame", "ratio_black", 0) &&
    bench::figure("game: exec to the first frame, median", "BM_ColdStartToFirstFrame", "game_ms",
                  "ms") &&
    bench::figure("bare SDL, the same first frame: exec to it, median", "BM_ColdStartToFirstFrame",
                  "bare_ms", "ms") &&
    bench::figure("bare SDL, black alone: exec to it, median", "BM_ColdStartToFirstFrame",
                  "black_ms", "ms") &&
    bench::ratioCounter("resident memory of the game in a window (game / bare window + bare JVM)",
                        "BM_WindowMemory", "ratio", 1.2) &&
    bench::figure("game in a window, building scene shown", "BM_WindowMemory", "game_MiB", "MiB") &&
    bench::figure("bare SDL window with the first picture", "BM_WindowMemory", "window_MiB",
                  "MiB") &&
    bench::figure("bare JVM", "BM_WindowMemory", "jvm_MiB", "MiB");

}  // namespace
