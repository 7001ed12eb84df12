// The component library's network services against their real servers on this machine, each
// beside the plainest peer doing the same work in the same run:
// - the long connection's round trip to the pomelo echo handler against a minimal Node client
//   on the published pomelo-protocol package (same server, same envelope), and 1,000 requests
//   in flight on one connection;
// - the updater's download and unpacking of a 20 MB update from nginx against curl + unzip of
//   the same archive.
// The ratio is ours / theirs (below 1 means ours is faster). docs/performance.md says why the
// peers are fair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "../../tools/publishupdate/UpdatePublisher.h"
#include "../integration/network/Peers.h"
#include "BenchSupport.h"
#include "component/core/Settings.h"
#include "component/longconn/LongConn.h"
#include "component/updater/Updater.h"
#include "component/updater/VersionManager.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The GL thread's part of the work: the main-thread queue, drained without waiting for frames.
void turnMainLoop() {
    engine::Director::getInstance()->getScheduler()->update(0.0f);
}

bool spinUntil(const std::function<bool()>& done, double limit) {
    const auto start = Clock::now();
    while (!done()) {
        if (seconds(start) > limit) {
            return false;
        }
        turnMainLoop();
        std::this_thread::yield();  // the servers share this machine
    }
    return true;
}

struct Peer {
    std::unique_ptr<peers::PomeloPeer> server;
    LongConn* connection = nullptr;
};

Peer& peer() {
    static Peer* p = [] {
        auto* result = new Peer();
        result->server =
            std::make_unique<peers::PomeloPeer>(peers::PomeloPeer::Options{AES_KEY_CONTENT, false, false});
        // The peer lives as long as the program; its servers and its folder go with it.
        std::atexit([] { peer().server.reset(); });
        if (!result->server->ok()) {
            return result;
        }
        result->connection = LongConnFactory::createSecurityLongConn();
        bool done = false;
        result->connection->connect({"127.0.0.1", result->server->connectorPort()},
                                    [&done](bool, NetworkSession*) { done = true; });
        spinUntil([&] { return done; }, 10);
        return result;
    }();
    return *p;
}

// One enciphered echo request; the answer is counted into `answered`.
void echo(LongConn* connection, int k, int* answered, int* failed) {
    auto* body = new rapidjson::Document();
    body->SetObject();
    JsonUtils::addInt(*body, *body, "k", k);
    connection->request(LongConnRequest::create(
        "connector.entry.echo", body,
        [answered, failed](int status, const std::string&, rapidjson::Document*) {
            ++*answered;
            if (status != 200) {
                ++*failed;
            }
        }));
}

void BM_LongConnRoundTripVsNodeClient(benchmark::State& state) {
    Peer& p = peer();
    if (p.connection == nullptr || !p.connection->isConnected()) {
        state.SkipWithError("the pomelo peer did not start");
        return;
    }
    // Rounds of ours and theirs take turns, so that both see the same load on the machine; the
    // medians are compared.
    const int kRounds = static_cast<int>(bench::size(7, 1));
    const int kCount = static_cast<int>(bench::size(400, 10));
    const std::string command = "NODE_PATH='" + testsupport::buildDir() +
                                "pomelo-peer/node_modules' node '" + testsupport::sourceDir() +
                                "tests/bench/pomelo_client.js' " +
                                std::to_string(p.server->connectorPort()) + " '" + AES_KEY_CONTENT +
                                "' " + std::to_string(kCount) + " 200";
    for (auto _ : state) {
        int answered = 0, failed = 0;
        for (int i = 0; i < static_cast<int>(bench::size(200, 5)); ++i) {  // warm-up
            echo(p.connection, i, &answered, &failed);
            spinUntil([&] { return answered == i + 1; }, 10);
        }
        std::vector<double> ours, theirs;
        for (int round = 0; round < kRounds; ++round) {
            answered = 0;
            const auto start = Clock::now();
            for (int i = 0; i < kCount; ++i) {
                echo(p.connection, i, &answered, &failed);
                if (!spinUntil([&] { return answered == i + 1; }, 10)) {
                    state.SkipWithError("an echo went unanswered");
                    return;
                }
            }
            ours.push_back(seconds(start) / kCount * 1e6);
            std::string output;
            if (testsupport::runCommand(command, &output) != 0) {
                state.SkipWithError("the Node client failed");
                return;
            }
            theirs.push_back(std::atof(output.c_str()));
        }
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        const double mine = ours[kRounds / 2], node = theirs[kRounds / 2];
        state.counters["ours_us"] = mine;
        state.counters["node_us"] = node;
        state.counters["ratio"] = node > 0 ? mine / node : 0;
        state.counters["failed"] = failed;
        std::printf(
            "long connection round trip (median of %d rounds): ours %.1f us, node client "
            "%.1f us, ratio %.2f\n",
            kRounds, mine, node, node > 0 ? mine / node : 0.0);
    }
}
BENCHMARK(BM_LongConnRoundTripVsNodeClient)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongConnThousandInFlight(benchmark::State& state) {
    Peer& p = peer();
    if (p.connection == nullptr || !p.connection->isConnected()) {
        state.SkipWithError("the pomelo peer did not start");
        return;
    }
    const int kCount = static_cast<int>(bench::size(1000, 20));
    int wrong = 0;
    double total = 0;
    for (auto _ : state) {
        int answered = 0, failed = 0;
        const auto start = Clock::now();
        for (int i = 0; i < kCount; ++i) {
            echo(p.connection, i, &answered, &failed);
        }
        spinUntil([&] { return answered >= kCount; }, 30);
        total += seconds(start);
        // Nothing answers twice: a little longer and the count must stay.
        const auto settle = Clock::now();
        while (seconds(settle) < 0.05) {
            turnMainLoop();
        }
        if (answered != kCount || failed != 0) {
            ++wrong;
        }
    }
    state.counters["requests_per_s"] = benchmark::Counter(
        static_cast<double>(kCount) * static_cast<double>(state.iterations()) / total);
    state.counters["rounds_wrong"] = wrong;
}
BENCHMARK(BM_LongConnThousandInFlight)->Iterations(3)->Unit(benchmark::kMillisecond);

class Waiter : public UpdaterListener {
  public:
    void onVersionChecked(Updater*, const VersionUpdateInfo& info) override {
        checked = info.state;
    }
    void onUpdateState(Updater*, const UpdaterProgress& progress) override {
        state = progress.state;
    }
    int checked = -1;
    int state = UpdaterProgress::IDLE;
};

void BM_UpdaterTwentyMegabytesVsCurlUnzip(benchmark::State& state) {
    namespace fs = std::filesystem;
    peers::Nginx nginx;
    testsupport::TempDir writable, changed, scratch;
    if (!nginx.ok()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    // 20 files of 1 MiB that do not compress: a 20 MB archive.
    std::mt19937 random(3);
    for (int f = 0; f < static_cast<int>(bench::size(20, 1)); ++f) {
        std::string bytes(1 << 20, '\0');
        for (auto& b : bytes) {
            b = static_cast<char>(random());
        }
        testsupport::writeFile(changed.file("pack/file" + std::to_string(f) + ".bin"), bytes);
    }
    engine::setLogSink([](const std::string&) {});
    auto* files = engine::FileUtils::getInstance();
    files->setWritablePath(writable.path());
    engine::UserDefault::getInstance()->reload();
    VersionManager::getInstance()->init("version.json");  // 0.0 without a packaged file
    const std::string channelDir = nginx.root() + "dev/";
    publishupdate::Options options{changed.path(), channelDir, 1, 0, "", ""};
    std::string error;
    if (!publishupdate::publish(options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string archiveUrl = nginx.url() + "/dev/data/res-1.zip";
    double ours = 0, theirs = 0;
    int rounds = 0;
    for (auto _ : state) {
        Updater* updater = Updater::createInstance(nginx.url(), "bench-res", 30);
        Waiter waiter;
        updater->setListener(&waiter);
        VersionManager::getInstance()->updateResVersion(0);
        updater->cleanUpdatedFiles();
        auto start = Clock::now();
        updater->checkVersionState();
        spinUntil([&] { return waiter.checked >= 0; }, 30);
        updater->performUpdate();
        spinUntil(
            [&] {
                return waiter.state == UpdaterProgress::COMPLETE ||
                       waiter.state == UpdaterProgress::FAILED;
            },
            60);
        ours += seconds(start);
        const bool ok = waiter.state == UpdaterProgress::COMPLETE;
        delete updater;
        if (!ok) {
            state.SkipWithError("the update failed");
            break;
        }
        fs::remove_all(scratch.file("out"));
        start = Clock::now();
        const int status = testsupport::runCommand(
            "curl -sf -o '" + scratch.file("res.zip") + "' '" + archiveUrl + "' && unzip -q -o '" +
            scratch.file("res.zip") + "' -d '" + scratch.file("out") + "'");
        theirs += seconds(start);
        if (status != 0) {
            state.SkipWithError("curl + unzip failed");
            break;
        }
        ++rounds;
    }
    engine::setLogSink(nullptr);
    if (rounds > 0) {
        state.counters["ours_ms"] = ours / rounds * 1e3;
        state.counters["curl_unzip_ms"] = theirs / rounds * 1e3;
        state.counters["ratio"] = ours / theirs;
        std::printf("updater 20 MB: ours %.1f ms, curl + unzip %.1f ms, ratio %.2f\n",
                    ours / rounds * 1e3, theirs / rounds * 1e3, ours / theirs);
    }
}
BENCHMARK(BM_UpdaterTwentyMegabytesVsCurlUnzip)->Iterations(3)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios =
    bench::ratioCounter(
        "long-connection round trip (ours / Node client on pomelo-protocol), median",
        "BM_LongConnRoundTripVsNodeClient", "ratio", 1.0) &&
    bench::figure("1,000 requests in flight on one connection", "BM_LongConnThousandInFlight",
                  "requests_per_s", "requests/s") &&
    bench::ratioCounter("updater 20 MB download and unpacking (ours / curl + unzip)",
                        "BM_UpdaterTwentyMegabytesVsCurlUnzip", "ratio", 1.3);

}  // namespace
