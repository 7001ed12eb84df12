// The component library's network services against their real servers on this machine, each
// beside the plainest peer doing the same work in the same run:
// - the long connection's round trip to the pomelo echo handler against a minimal Node client
//   on the published pomelo-protocol package (same server, same envelope) and against a plain
//   ping-pong of the same bytes over a loopback TCP socket (the floor no client reaches), in a
//   tight loop and at a 60 fps frame pace; and 1,000 requests in flight on one connection;
// - the updater's download and unpacking of a 20 MB update from nginx against curl + unzip of
//   the same archive, and the peak memory of a game process applying a 100 MB update against
//   curl's and unzip's.
// The ratio is ours / theirs (below 1 means ours is faster). docs/performance.md says why the
// peers are fair.
#include <benchmark/benchmark.h>

#include <netinet/tcp.h>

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
#include "PomeloProtocol.h"
#include "component/core/Settings.h"
#include "component/longconn/LongConn.h"
#include "component/longconn/LongConnFilters.h"
#include "component/updater/Updater.h"
#include "component/updater/VersionManager.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time since a steady-clock point, so setting the system clock during a run cannot
// bend a figure.
double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The GL thread's part of the work: the main-thread queue, drained without waiting for frames.
void turnMainLoop() {
    // The zero step tells the scheduler that no time has passed, however often a waiting loop
    // calls this.
    engine::Director::getInstance()->getScheduler()->update(0.0f);
}

// No frame loop runs here, so the waiting thread has to drain the queue itself for the callbacks
// in it to arrive. The condition is tested before the limit: one that already holds returns true
// without a turn, and one met by the last turn still counts even if that turn ran past the limit.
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

// A null connection means the server did not start; the benchmarks test for it before use.
struct Peer {
    std::unique_ptr<peers::PomeloPeer> server;
    LongConn* connection = nullptr;
};

Peer& peer() {
    static Peer* p = [] {
        auto* result = new Peer();
        result->server = std::make_unique<peers::PomeloPeer>(
            peers::PomeloPeer::Options{AES_KEY_CONTENT, false, false});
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
            // An answer with an error status counts here too, so a wait on the number of answers
            // ends even when requests fail; the failures are a subset of the answers.
            ++*answered;
            if (status != 200) {
                ++*failed;
            }
        }));
}

// Mean round trip in microseconds of `count` echoes one after another, the GL thread turning in
// a tight loop; -1 when one went unanswered.
double tightRoundTrip(LongConn* connection, int count, int* failed) {
    int answered = 0;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        echo(connection, i, &answered, failed);
        if (!spinUntil([&] { return answered == i + 1; }, 10)) {
            return -1;
        }
    }
    return seconds(start) / count * 1e6;
}

// The same at the pace of a 60 fps game: each frame drains the GL thread's queue, then the
// thread sleeps until the next frame is due. A request goes out on the frame after it was made
// and its answer is delivered at the start of a frame.
double framedRoundTrip(LongConn* connection, int count, int* failed) {
    const auto frame = std::chrono::nanoseconds(1000000000 / 60);
    int answered = 0;
    auto next = Clock::now();
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        echo(connection, i, &answered, failed);
        const auto asked = Clock::now();
        while (answered != i + 1) {
            if (seconds(asked) > 10) {
                return -1;
            }
            next += frame;
            std::this_thread::sleep_until(next);
            turnMainLoop();
        }
    }
    return seconds(start) / count * 1e6;
}

// One echo request as our client puts it on the wire, and the server's answer to it, both as
// whole packages (the envelope, the metadata and the same route).
std::pair<std::string, std::string> echoBytes() {
    std::unique_ptr<LongConn> connection(LongConnFactory::createSecurityLongConn());
    auto* body = new rapidjson::Document();
    body->SetObject();
    JsonUtils::addInt(*body, *body, "k", 7);
    const std::string inner = JsonUtils::parseToString(*body);
    rapidjson::Document* sealed =
        connection->getOutgoingChain().doFilter(TRANS_REQUEST, "connector.entry.echo", body);
    pomelo::Message request;
    request.type = pomelo::MessageType::Request;
    request.id = 1;
    request.route = "connector.entry.echo";
    request.body = JsonUtils::parseToString(*sealed);
    delete sealed;
    auto* answer = new rapidjson::Document();
    JsonUtils::parseFromString(*answer, R"({"__state":200,"got":)" + inner + R"(,"notes":[]})");
    PomeloEncryptFilter seal;
    rapidjson::Document* sealedAnswer = seal.filter(TRANS_RESPONSE, "", answer);
    pomelo::Message response;
    response.type = pomelo::MessageType::Response;
    response.id = 1;
    response.body = JsonUtils::parseToString(*sealedAnswer);
    delete sealedAnswer;
    std::string message, requestBytes, responseBytes;
    pomelo::encodeMessage(request, message);
    pomelo::encodePackage(pomelo::PackageType::Data, message, requestBytes);
    pomelo::encodeMessage(response, message);
    pomelo::encodePackage(pomelo::PackageType::Data, message, responseBytes);
    return {requestBytes, responseBytes};
}

bool readAll(int fd, char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const std::string& bytes) {
    return peers::ScriptedServer::send(fd, bytes);
}

// The floor: a plain blocking ping-pong of the same bytes over a loopback TCP socket, a thread
// answering each request with the answer's bytes at once. Mean round trip in microseconds.
double pingPongRoundTrip(const std::string& request, const std::string& response, int count) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener);
        return -1;
    }
    const int one = 1;
    std::thread server([&] {
        const int fd = accept(listener, nullptr, nullptr);
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        std::string buffer(request.size(), '\0');
        while (readAll(fd, buffer.data(), buffer.size()) && writeAll(fd, response)) {
        }
        close(fd);
    });
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    double micros = -1;
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        std::string buffer(response.size(), '\0');
        bool ok = true;
        for (int i = 0; i < 200 && ok; ++i) {  // warm-up
            ok = writeAll(client, request) && readAll(client, buffer.data(), buffer.size());
        }
        const auto start = Clock::now();
        for (int i = 0; i < count && ok; ++i) {
            ok = writeAll(client, request) && readAll(client, buffer.data(), buffer.size());
        }
        if (ok) {
            micros = seconds(start) / count * 1e6;
        }
    }
    close(client);
    server.join();
    close(listener);
    return micros;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_LongConnRoundTripVsNodeClient(benchmark::State& state) {
    Peer& p = peer();
    if (p.connection == nullptr || !p.connection->isConnected()) {
        state.SkipWithError("the pomelo peer did not start");
        return;
    }
    // Rounds of each side take turns, so that all see the same load on the machine; the
    // medians are compared.
    const int kRounds = static_cast<int>(bench::size(7, 1));
    const int kCount = static_cast<int>(bench::size(400, 10));
    const int kFramedCount = static_cast<int>(bench::size(60, 3));
    const std::string command = "NODE_PATH='" + testsupport::buildDir() +
                                "pomelo-peer/node_modules' node '" + testsupport::sourceDir() +
                                "tests/bench/pomelo_client.js' " +
                                std::to_string(p.server->connectorPort()) + " '" + AES_KEY_CONTENT +
                                "' " + std::to_string(kCount) + " 200";
    const auto [requestBytes, responseBytes] = echoBytes();
    for (auto _ : state) {
        int failed = 0;
        tightRoundTrip(p.connection, static_cast<int>(bench::size(200, 5)), &failed);  // warm-up
        std::vector<double> ours, framed, theirs, floor;
        for (int round = 0; round < kRounds; ++round) {
            const double tight = tightRoundTrip(p.connection, kCount, &failed);
            const double paced = framedRoundTrip(p.connection, kFramedCount, &failed);
            if (tight < 0 || paced < 0) {
                state.SkipWithError("an echo went unanswered");
                return;
            }
            ours.push_back(tight);
            framed.push_back(paced);
            std::string output;
            if (testsupport::runCommand(command, &output) != 0) {
                state.SkipWithError("the Node client failed");
                return;
            }
            theirs.push_back(std::atof(output.c_str()));
            const double plain = pingPongRoundTrip(requestBytes, responseBytes, kCount);
            if (plain <= 0) {
                state.SkipWithError("the plain ping-pong failed");
                return;
            }
            floor.push_back(plain);
        }
        const double mine = median(ours), node = median(theirs), plain = median(floor),
                     paced = median(framed);
        state.counters["ours_us"] = mine;
        state.counters["ours_60fps_us"] = paced;
        state.counters["node_us"] = node;
        state.counters["pingpong_us"] = plain;
        state.counters["ratio"] = node > 0 ? mine / node : 0;
        state.counters["ratio_pingpong"] = mine / plain;
        state.counters["failed"] = failed;
        std::printf(
            "long connection round trip (median of %d rounds): ours %.1f us (at 60 fps %.1f us), "
            "node client %.1f us, plain ping-pong of the same %zu + %zu bytes %.1f us; ours / "
            "node %.2f, ours / ping-pong %.2f\n",
            kRounds, mine, paced, node, requestBytes.size(), responseBytes.size(), plain,
            node > 0 ? mine / node : 0.0, mine / plain);
    }
}
BENCHMARK(BM_LongConnRoundTripVsNodeClient)->Iterations(1)->Unit(benchmark::kMillisecond);

// Sends the whole batch before waiting for it, so the figure is throughput with many requests open
// at once, unlike the round trip above.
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
        // Accepts more answers than requests, so a duplicate cannot make the wait miss its mark;
        // the exact count is checked after the settling time. A timeout leaves the count short and
        // the round is marked wrong there.
        spinUntil([&] { return answered >= kCount; }, 30);
        // Taken before the settling time, which would otherwise add 50 ms to each round.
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
    // The rate uses the time summed here, not the library's, which includes the settling: 3 rounds
    // of 1,000 in 1.5 s give 2,000 per second.
    state.counters["requests_per_s"] = benchmark::Counter(
        static_cast<double>(kCount) * static_cast<double>(state.iterations()) / total);
    state.counters["rounds_wrong"] = wrong;
}
BENCHMARK(BM_LongConnThousandInFlight)->Iterations(3)->Unit(benchmark::kMillisecond);

// Keeps the latest state the updater reported, for spinUntil to poll.
class Waiter : public UpdaterListener {
  public:
    void onVersionChecked(Updater*, const VersionUpdateInfo& info) override {
        checked = info.state;
    }
    void onUpdateState(Updater*, const UpdaterProgress& progress) override {
        state = progress.state;
    }
    // -1 stands for no report yet, so the wait for the version check ends at the first value of 0
    // or more.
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
    publishupdate::Options options{changed.path(), channelDir, 1, 0, "", "", false};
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

// Runs `args` to its end, its output to `log`, under GNU time: its peak resident memory in
// MiB, or -1 when it failed. (The resource usage this process would get from waiting for its
// own child counts this process's memory too: on Linux the peak before an exec carries over.)
double peakMiB(const std::vector<std::string>& args, const std::string& log) {
    const std::string peak = log + ".peak";
    std::vector<std::string> line = {"/usr/bin/time", "-f", "%M", "-o", peak};
    line.insert(line.end(), args.begin(), args.end());
    std::string command;
    for (const auto& arg : line) {
        command += "'" + arg + "' ";
    }
    if (testsupport::runCommand(command + ">'" + log + "' 2>&1") != 0) {
        return -1;
    }
    return std::atof(testsupport::readFile(peak).c_str()) / 1024.0;  // KiB
}

// The peak memory of a game process applying a 100 MB update (a fresh process of the
// component library: download streamed to a file, checked, unpacked) against the peak of curl
// downloading the same archive and of unzip unpacking it, each a process of its own.
void BM_UpdaterHundredMegabytesPeakMemoryVsCurlUnzip(benchmark::State& state) {
    peers::Nginx nginx;
    testsupport::TempDir changed, packaged, scratch;
    if (!nginx.ok()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    std::mt19937 random(5);
    const int files = static_cast<int>(bench::size(100, 2));
    for (int f = 0; f < files; ++f) {
        std::string bytes(1 << 20, '\0');
        for (auto& b : bytes) {
            b = static_cast<char>(random());
        }
        testsupport::writeFile(changed.file("pack/file" + std::to_string(f) + ".bin"), bytes);
    }
    testsupport::writeFile(packaged.file("version.json"), R"({"appVersion":1,"resVersion":0})");
    publishupdate::Options options{changed.path(), nginx.root() + "dev/", 1, 1, "", "", false};
    std::string error;
    if (!publishupdate::publish(options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string archiveUrl = nginx.url() + "/dev/data/res-1.zip";
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        testsupport::TempDir writable;
        const std::string log = scratch.file("run.log");
        const double mine = peakMiB(
            {BZ_UPDATER_CHILD, writable.path(), packaged.path(), nginx.url(), "-", "0", "0"}, log);
        const std::string said = testsupport::readFile(log);
        std::filesystem::remove_all(scratch.file("out"));
        const double curl =
            peakMiB({"curl", "-sf", "-o", scratch.file("res.zip"), archiveUrl}, log);
        const double unzip =
            peakMiB({"unzip", "-q", "-o", scratch.file("res.zip"), "-d", scratch.file("out")}, log);
        if (mine < 0 || curl < 0 || unzip < 0) {
            std::printf("peak memory: ours %.1f, curl %.1f, unzip %.1f MiB (-1: failed)\n%s", mine,
                        curl, unzip, said.c_str());
            state.SkipWithError("the update, curl or unzip failed");
            return;
        }
        ours.push_back(mine);
        theirs.push_back(std::max(curl, unzip));
    }
    const double mine = median(ours), peer = median(theirs);
    state.counters["ours_mib"] = mine;
    state.counters["curl_unzip_mib"] = peer;
    state.counters["over_mib"] = mine - peer;
    std::printf(
        "updater %d MB peak memory: ours %.1f MiB, curl + unzip %.1f MiB (the larger of the two), "
        "%.1f MiB over (target: at most 16)\n",
        files, mine, peer, mine - peer);
}
BENCHMARK(BM_UpdaterHundredMegabytesPeakMemoryVsCurlUnzip)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A 2 GiB answer without a length (the server writes until the client stops reading) to a
// GET of the component HTTP client with its default body cap, in a game process of its own:
// refused, and its peak memory against that of curl streaming the same answer to nowhere.
void BM_HttpTwoGigabyteAnswerPeakMemoryVsCurl(benchmark::State& state) {
    const std::uint64_t total = static_cast<std::uint64_t>(bench::size(2048, 64)) << 20;
    peers::ScriptedServer endless([total](int fd, const std::function<bool()>& stopping) {
        if (!peers::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) {
            return;
        }
        const std::string chunk(1 << 20, 'e');
        for (std::uint64_t sent = 0; sent < total && !stopping(); sent += chunk.size()) {
            if (!peers::ScriptedServer::send(fd, chunk)) {
                return;
            }
        }
    });
    testsupport::TempDir scratch;
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const std::string log = scratch.file("run.log");
        const double mine = peakMiB({BZ_UPDATER_CHILD, "get", endless.url() + "/"}, log);
        const std::string said = testsupport::readFile(log);
        const double curl = peakMiB({"curl", "-sf", "-o", "/dev/null", endless.url() + "/"}, log);
        if (mine < 0 || curl < 0) {
            std::printf("peak memory: ours %.1f, curl %.1f MiB (-1: failed)\n%s", mine, curl,
                        said.c_str());
            state.SkipWithError("the refused answer or curl failed");
            return;
        }
        ours.push_back(mine);
        theirs.push_back(curl);
    }
    const double mine = median(ours), peer = median(theirs);
    state.counters["ours_mib"] = mine;
    state.counters["curl_mib"] = peer;
    state.counters["over_mib"] = mine - peer;
    std::printf(
        "HTTP answer of %llu MiB without a length: refused at the 16 MiB cap, peak memory ours "
        "%.1f MiB, curl streaming it all %.1f MiB\n",
        static_cast<unsigned long long>(total >> 20), mine, peer);
}
BENCHMARK(BM_HttpTwoGigabyteAnswerPeakMemoryVsCurl)->Iterations(3)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios =
    bench::ratioCounter(
        "long-connection round trip (ours / Node client on pomelo-protocol), median",
        "BM_LongConnRoundTripVsNodeClient", "ratio", 1.0) &&
    bench::ratioCounter(
        "long-connection round trip (ours / plain ping-pong of the same bytes), median",
        "BM_LongConnRoundTripVsNodeClient", "ratio_pingpong", 0) &&
    bench::figure("long-connection round trip at 60 fps", "BM_LongConnRoundTripVsNodeClient",
                  "ours_60fps_us", "us") &&
    bench::figure("1,000 requests in flight on one connection", "BM_LongConnThousandInFlight",
                  "requests_per_s", "requests/s") &&
    bench::ratioCounter("updater 20 MB download and unpacking (ours / curl + unzip)",
                        "BM_UpdaterTwentyMegabytesVsCurlUnzip", "ratio", 1.3) &&
    bench::figure("updater 100 MB peak memory over curl + unzip's (target: at most 16 MiB)",
                  "BM_UpdaterHundredMegabytesPeakMemoryVsCurlUnzip", "over_mib", "MiB") &&
    bench::figure("2 GiB HTTP answer refused: peak memory over curl's streaming it",
                  "BM_HttpTwoGigabyteAnswerPeakMemoryVsCurl", "over_mib", "MiB");

}  // namespace
