// The cloud save's round trip — one upload of a 16 KiB save and its download, through nginx
// and the two service processes to PostgreSQL and back — by the game's cloud client (the
// component HTTP client on libcurl, answers handed to the main thread) against libcurl itself
// doing the same PUT and GET, with the same bodies, headers and TLS checks against the same
// nginx, one fresh connection per exchange as the client makes. Interleaved round by round;
// p50 and p99 of each, and the ratio of the medians (ours / libcurl's). docs/performance.md says
// why the peer is fair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../integration/cloud/CloudStack.h"
#include "BenchSupport.h"
#include "component/cloud/CloudClient.h"
#include "component/crypto/Base64.h"
#include "engine/base/Director.h"
#include "engine/network/CurlSetup.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void turnMainLoop() {
    engine::Director::getInstance()->getScheduler()->update(0.0f);
}

std::size_t ignore(char*, std::size_t size, std::size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(size * count, ' ');
    return size * count;
}

// One exchange by libcurl itself; its status, 0 when none.
long plainCurl(const engine::curlsetup::Curl& curl, const std::string& method,
               const std::string& url, const std::string& ca, const std::string& auth,
               const std::string& body) {
    CURL* handle = curl.easy_init();
    curl_slist* headers = nullptr;
    headers = curl.slist_append(headers, "Accept: application/json");
    headers = curl.slist_append(headers, ("Authorization: Bearer " + auth).c_str());
    if (method != "GET") {
        headers = curl.slist_append(headers, "Content-Type: application/json");
    }
    std::string sink;
    engine::curlsetup::applyCommonOptions(curl, handle);
    curl.easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl.easy_setopt(handle, CURLOPT_CAINFO, ca.c_str());
    curl.easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl.easy_setopt(handle, CURLOPT_WRITEFUNCTION, ignore);
    curl.easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    if (method == "PUT") {
        curl.easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT");
        curl.easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
        curl.easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    long status = 0;
    if (curl.easy_perform(handle) == CURLE_OK) {
        curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    }
    curl.slist_free_all(headers);
    curl.easy_cleanup(handle);
    return status;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values.empty()
               ? 0
               : values[std::min(values.size() - 1, static_cast<std::size_t>(values.size() * p))];
}

void BM_CloudRoundTripVsCurl(benchmark::State& state) {
    // The per-address rate limit would throttle one address's hundreds of exchanges a second;
    // both sides meet the same nginx without it.
    cloudtest::CloudStack stack({"--rate", "100000r/s", "--burst", "100000"});
    if (!stack.ok()) {
        state.SkipWithError(("the cloud service did not start: " + stack.why()).c_str());
        return;
    }
    const engine::curlsetup::Curl* curl = engine::curlsetup::library();
    if (curl == nullptr) {
        state.SkipWithError("libcurl cannot be loaded");
        return;
    }
    QN::CloudClient client({stack.url(), stack.caFile()});
    std::optional<QN::CloudCredentials> who;
    client.createAccount([&](const QN::CloudResult& r, const QN::CloudCredentials& c) {
        who = r.ok() ? c : QN::CloudCredentials{};
    });
    const auto waitFor = [](const std::function<bool()>& done) {
        const auto start = Clock::now();
        while (!done()) {
            if (millisecondsSince(start) > 60000) {
                return false;
            }
            turnMainLoop();
            std::this_thread::yield();
        }
        return true;
    };
    if (!waitFor([&] { return who.has_value(); }) || !who->valid()) {
        state.SkipWithError("no account");
        return;
    }
    std::string save(16 * 1024, '\0');
    for (std::size_t i = 0; i < save.size(); ++i) {
        save[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    const QN::CloudSummary summary{20, 12345, 67, 1767225600};
    const std::string path = stack.url() + "/v1/accounts/" + who->account + "/save";
    const std::string auth = who->device + "." + who->secret;
    const std::string data = Base64::encode(reinterpret_cast<const unsigned char*>(save.data()),
                                            static_cast<int>(save.size()));
    const std::string sha = QN::CloudClient::sha256Hex(save);

    const int rounds = static_cast<int>(bench::size(200, 2));
    std::vector<double> ours;
    std::vector<double> theirs;
    int version = 0;
    bool failed = false;
    for (auto _ : state) {
        for (int round = 0; round < rounds && !failed; ++round) {
            // Ours: upload, then download, each answered on the main thread.
            auto start = Clock::now();
            std::optional<int> made;
            client.upload(*who, save, version, summary, QN::CloudClient::newUploadId(),
                          [&](const QN::CloudResult& r, const int& v) { made = r.ok() ? v : -1; });
            std::optional<bool> got;
            bool ok = waitFor([&] { return made.has_value(); }) && *made > 0;
            if (ok) {
                version = *made;
                client.download(*who, false, [&](const QN::CloudResult& r, const QN::CloudSave& s) {
                    got = r.ok() && s.bytes == save;
                });
                ok = waitFor([&] { return got.has_value(); }) && *got;
            }
            ours.push_back(millisecondsSince(start));
            // libcurl's: the same PUT and GET.
            start = Clock::now();
            const std::string body = "{\"uploadId\":\"" + QN::CloudClient::newUploadId() +
                                     "\",\"basedOn\":" + std::to_string(version) +
                                     ",\"summary\":{\"level\":20,\"coins\":12345,\"diamonds\":67,"
                                     "\"time\":1767225600},\"data\":\"" +
                                     data + "\",\"sha256\":\"" + sha + "\"}";
            ok = ok && plainCurl(*curl, "PUT", path, stack.caFile(), auth, body) == 200 &&
                 plainCurl(*curl, "GET", path, stack.caFile(), auth, "") == 200;
            theirs.push_back(millisecondsSince(start));
            ++version;  // the peer's upload made one
            failed = !ok;
        }
    }
    if (failed) {
        state.SkipWithError("a round trip failed");
        return;
    }
    const double ourMedian = percentile(ours, 0.5);
    const double theirMedian = percentile(theirs, 0.5);
    state.counters["ours_p50_ms"] = ourMedian;
    state.counters["ours_p99_ms"] = percentile(ours, 0.99);
    state.counters["curl_p50_ms"] = theirMedian;
    state.counters["curl_p99_ms"] = percentile(theirs, 0.99);
    state.counters["ratio"] = theirMedian > 0 ? ourMedian / theirMedian : 0;
    state.counters["ratio_p99"] =
        percentile(theirs, 0.99) > 0 ? percentile(ours, 0.99) / percentile(theirs, 0.99) : 0;
    std::printf(
        "cloud round trip (16 KiB up and down, %d rounds): ours p50 %.2f ms p99 %.2f ms, "
        "libcurl p50 %.2f ms p99 %.2f ms\n",
        rounds, ourMedian, percentile(ours, 0.99), theirMedian, percentile(theirs, 0.99));
}
BENCHMARK(BM_CloudRoundTripVsCurl)->Iterations(1)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios =
    bench::ratioCounter("cloud save round trip, p50 (ours / libcurl's PUT and GET)",
                        "BM_CloudRoundTripVsCurl", "ratio", 1.5) &&
    bench::ratioCounter("cloud save round trip, p99 (ours / libcurl's PUT and GET)",
                        "BM_CloudRoundTripVsCurl", "ratio_p99", 1.5);

}  // namespace
