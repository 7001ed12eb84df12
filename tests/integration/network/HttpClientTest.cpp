/*
 * Exercises the HTTP client over real sockets, against nginx and small scripted servers on the
 * local machine, and checks how each response is reported. A test builds a request, hands it to
 * the one shared client and turns the run loop until the response callback has copied the result
 * into an `Outcome`. Without that loop no callback arrives, since delivery happens on the main
 * thread while the transfers run on a worker. Filters are state of the shared client, so the
 * fixture clears them after each test.
 */
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "Peers.h"
#include "component/http/QNHttpClient.h"
#include "component/http/QNHttpUtils.h"
#include "engine/network/HttpTransport.h"

namespace {

using Failure = engine::HttpOutcome::Failure;

// Holds the connection without a byte until the client goes or the server stops.
void holdUntilGone(int fd, const std::function<bool()>& stopping) {
    // The 50 ms poll lets the loop notice `stopping` even when the peer is quiet. Bytes that do
    // arrive are read and dropped; a `recv` of 0 (closed) or below (error) ends the hold.
    while (!stopping()) {
        pollfd entry{fd, POLLIN, 0};
        char byte;
        if (poll(&entry, 1, 50) > 0 && recv(fd, &byte, 1, 0) <= 0) {
            return;
        }
    }
}

// What one response said, copied out inside the callback so that tests need not keep the response
// object. The defaults mean that nothing was delivered: `code` 0 differs from the -1 the client
// reports when there was no status.
struct Outcome {
    bool delivered = false;
    Failure failure = Failure::None;
    std::uint64_t bodyBytes = 0;
    bool onMainThread = false;
    bool succeeded = false;
    long code = 0;
    std::string body;
    std::string header;
    std::string error;
};

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(nginx_.ok());
        // SetUp runs on the thread that also runs the test body and its run loop, so this is the
        // thread callbacks are expected on.
        main_ = std::this_thread::get_id();
    }
    void TearDown() override {
        // The client outlives the fixture; a filter left set would go on blocking or hiding the
        // requests of later tests.
        auto* client = QNHttpClient::getInstance();
        client->setSendFilter(nullptr);
        client->setResponseFilter(nullptr);
    }

    // Sends a request and records its response into `outcome`.
    void send(QNHttpRequest::Type type, const std::string& url, Outcome& outcome,
              const std::function<void(QNHttpRequest*)>& setUp = nullptr) {
        // The callback writes through the `outcome` reference, so the caller's object has to stay
        // in place until the run loop has delivered the response.
        auto* request = new QNHttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        // Runs after the type and address are set and before the request is sent, so a test can
        // add data, limits or a tag in time.
        if (setUp) {
            setUp(request);
        }
        request->setResponseCallback([this, &outcome](QNHttpClient*, QNHttpResponse* response) {
            outcome.delivered = true;
            outcome.onMainThread = std::this_thread::get_id() == main_;
            outcome.succeeded = response->isSucceed();
            outcome.code = response->getResponseCode();
            outcome.body = response->getResponseData();
            outcome.header = response->getResponseHeader();
            outcome.error = response->getErrorBuffer();
            outcome.failure = response->getFailure();
            outcome.bodyBytes = response->getBodyBytes();
        });
        QNHttpClient::getInstance()->send(request);
        // Gives up the reference that came with `new`. The client has the request by now, and the
        // test must not use the pointer any more.
        request->release();
    }

    Outcome fetch(QNHttpRequest::Type type, const std::string& url,
                  const std::function<void(QNHttpRequest*)>& setUp = nullptr) {
        Outcome outcome;
        send(type, url, outcome, setUp);
        // A response that never comes is recorded as a failure, and the caller gets the defaults
        // of `Outcome`.
        EXPECT_TRUE(peers::runUntil([&] { return outcome.delivered; }));
        return outcome;
    }

    peers::Nginx nginx_;
    std::thread::id main_;
};

TEST_F(HttpClientTest, OnlyStatus200Succeeds) {
    testsupport::writeFile(nginx_.root() + "hello.json", "{\"a\":1}");
    struct Case {
        const char* path;
        bool succeeded;
        long code;
    } cases[] = {{"/hello.json", true, 200}, {"/created", false, 201}, {"/missing", false, 404}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome outcome = fetch(QNHttpRequest::Type::GET, nginx_.url() + c.path);
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_EQ(outcome.succeeded, c.succeeded);
        EXPECT_EQ(outcome.code, c.code);
        // The status line is kept in the header text for failed responses as well.
        EXPECT_NE(outcome.header.find("HTTP/1.1 " + std::to_string(c.code)), std::string::npos);
    }
    // Data arrived with the 201, and still the response failed.
    EXPECT_EQ(fetch(QNHttpRequest::Type::GET, nginx_.url() + "/created").body, "{}");
}

TEST_F(HttpClientTest, MethodsCarryTheirBodies) {
    // The echo answers with method, content type and body, separated by spaces. DELETE is given
    // the same data as the others, but both of its fields come back empty, which leaves the two
    // trailing spaces. "a=1&b" shows that the data goes out as it is, even with a key that has no
    // value.
    struct Case {
        QNHttpRequest::Type type;
        const char* expected;
    } cases[] = {{QNHttpRequest::Type::POST, "POST application/x-www-form-urlencoded a=1&b"},
                 {QNHttpRequest::Type::PUT, "PUT application/x-www-form-urlencoded a=1&b"},
                 {QNHttpRequest::Type::DELETE, "DELETE  "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const Outcome outcome = fetch(c.type, nginx_.url() + "/echo", [](QNHttpRequest* request) {
            request->setRequestData(std::string("a=1&b"));
        });
        EXPECT_TRUE(outcome.succeeded) << outcome.error;
        EXPECT_EQ(outcome.body, c.expected);
    }
}

TEST_F(HttpClientTest, FormFieldsGoInNameOrder) {
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. It is 5: 00, 01, 'z', 'i', 'p'.
    const std::string binary("\x00\x01zip", 5);
    const Outcome outcome =
        fetch(QNHttpRequest::Type::POST, nginx_.url() + "/echo", [&](QNHttpRequest* request) {
            request->addFormField("zeta", "last");
            // With `true` the field is sent as a file part, which shows as `filename="data"` next
            // to its name.
            request->addFormField("file", binary, true);
            request->addFormField("alpha", "first");
            request->setHeaders({"X-Trace: 7"});
        });
    ASSERT_TRUE(outcome.succeeded) << outcome.error;
    // `rfind` with position 0 matches only at the start of the body.
    EXPECT_EQ(outcome.body.rfind("POST multipart/form-data; boundary=", 0), 0u);
    const auto alpha = outcome.body.find("name=\"alpha\"");
    const auto file = outcome.body.find("name=\"file\"; filename=\"data\"");
    const auto zeta = outcome.body.find("name=\"zeta\"");
    // `npos` is the largest value, so a missing field could pass the comparisons below: without
    // "zeta", `file < zeta` would still hold. Each position is therefore checked first.
    ASSERT_NE(alpha, std::string::npos);
    ASSERT_NE(file, std::string::npos);
    ASSERT_NE(zeta, std::string::npos);
    // Added as zeta, file, alpha, the fields must arrive as alpha, file, zeta.
    EXPECT_LT(alpha, file);
    EXPECT_LT(file, zeta);
    EXPECT_NE(outcome.body.find("Content-Type: text/html\r\n\r\nfirst"), std::string::npos);
    EXPECT_NE(outcome.body.find(binary), std::string::npos);
}

// The request without a receiver goes first. As requests run one after another, it must have been
// transferred once "two" is delivered, so the access log can be read without a further wait. Its
// file does not exist, but nginx logs the request all the same.
TEST_F(HttpClientTest, RequestsRunInOrderAndUnreceivedOnesStillGo) {
    testsupport::writeFile(nginx_.root() + "one.txt", "1");
    testsupport::writeFile(nginx_.root() + "two.txt", "2");
    std::vector<std::string> order;
    // No receiver at all: transferred, nothing called.
    auto* silent = new QNHttpRequest();
    silent->setRequestType(QNHttpRequest::Type::GET);
    silent->setUrl(nginx_.url() + "/unreceived.txt");
    QNHttpClient::getInstance()->send(silent);
    silent->release();
    for (const char* name : {"one", "two"}) {
        auto* request = new QNHttpRequest();
        request->setRequestType(QNHttpRequest::Type::GET);
        request->setUrl(nginx_.url() + "/" + name + ".txt");
        request->setResponseCallback([&order](QNHttpClient*, QNHttpResponse* response) {
            order.push_back(response->getResponseData());
        });
        QNHttpClient::getInstance()->send(request);
        request->release();
    }
    ASSERT_TRUE(peers::runUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2"}));
    EXPECT_NE(nginx_.accessLog().find("GET /unreceived.txt"), std::string::npos);
}

// A request of unknown type is the exception to the rule that only status 200 succeeds: it is
// delivered as a success with an empty body and code -1, and nothing reaches the server.
TEST_F(HttpClientTest, UnknownTypeSucceedsAtOnceWithoutSending) {
    const Outcome outcome = fetch(QNHttpRequest::Type::UNKNOWN, nginx_.url() + "/never");
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.body, "");
    EXPECT_EQ(outcome.code, -1);
    EXPECT_EQ(nginx_.accessLog().find("/never"), std::string::npos);
}

// The send filter keeps a request from going out; the response filter lets it go out and then
// drops the answer. The differing query strings tell the three requests apart in the access log.
TEST_F(HttpClientTest, FiltersStopSendingAndDelivery) {
    testsupport::writeFile(nginx_.root() + "f.txt", "f");
    auto* client = QNHttpClient::getInstance();
    client->setSendFilter(
        [](QNHttpRequest* request, QNHttpClient*) { return request->getTag() != "blocked"; });
    client->setResponseFilter(
        [](QNHttpRequest* request, QNHttpResponse*) { return request->getTag() != "hidden"; });
    Outcome blocked, hidden, shown;
    send(QNHttpRequest::Type::GET, nginx_.url() + "/f.txt?blocked", blocked,
         [](QNHttpRequest* r) { r->setTag("blocked"); });
    send(QNHttpRequest::Type::GET, nginx_.url() + "/f.txt?hidden", hidden,
         [](QNHttpRequest* r) { r->setTag("hidden"); });
    // Sent last on purpose: its delivery shows that the two before it have been dealt with, so
    // their missing callbacks are final and not merely late.
    send(QNHttpRequest::Type::GET, nginx_.url() + "/f.txt?shown", shown);
    ASSERT_TRUE(peers::runUntil([&] { return shown.delivered; }));
    EXPECT_FALSE(blocked.delivered);
    EXPECT_FALSE(hidden.delivered);
    EXPECT_EQ(nginx_.accessLog().find("blocked"), std::string::npos);
    EXPECT_NE(nginx_.accessLog().find("hidden"), std::string::npos);
}

// The progress callback is a target object plus a member function, hence a class derived from
// `engine::Ref`. It must be created on the main thread, because `main` is taken at construction.
class ProgressProbe : public engine::Ref {
  public:
    void onProgress(double total, double received) {
        // Once false it stays false, so a single report from another thread is enough to fail the
        // test.
        onMainThread = onMainThread && std::this_thread::get_id() == main;
        reports.emplace_back(total, received);
    }
    std::thread::id main = std::this_thread::get_id();
    bool onMainThread = true;
    std::vector<std::pair<double, double>> reports;
};

TEST_F(HttpClientTest, ProgressIsReportedOnTheMainThread) {
    testsupport::writeFile(nginx_.root() + "big.bin", std::string(3 << 20, 'x'));
    auto* probe = new ProgressProbe();
    const Outcome outcome =
        fetch(QNHttpRequest::Type::GET, nginx_.url() + "/big.bin", [probe](QNHttpRequest* r) {
            r->setProgressCallback(probe, qnhttpprogress_selector(ProgressProbe::onProgress));
        });
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.body.size(), 3u << 20);
    // Fatal, because `back()` on an empty vector is undefined.
    ASSERT_FALSE(probe->reports.empty());
    EXPECT_TRUE(probe->onMainThread);
    // The last report must show the full size as both total and received: 3 MiB, or 3145728 bytes.
    EXPECT_EQ(probe->reports.back(), std::make_pair(3.0 * (1 << 20), 3.0 * (1 << 20)));
    // Released only after the reports have been read, since they live in the probe.
    probe->release();
}

TEST_F(HttpClientTest, SilentServerTimesOutAfterTheRequestsTimeOut) {
    peers::SilentServer silent;
    const auto start = std::chrono::steady_clock::now();
    Outcome outcome;
    send(QNHttpRequest::Type::GET, silent.url() + "/x", outcome, [](QNHttpRequest* request) {
        // Both limits start at 5 seconds; only the transfer limit is cut to 1, so the wait
        // measured below belongs to this request's own setting.
        EXPECT_EQ(request->getConnectTimeout(), 5);
        EXPECT_EQ(request->getTransferTimeout(), 5);
        request->setTransferTimeout(1);
    });
    // The run loop waits far longer than the time-out: a slow machine still notices it.
    ASSERT_TRUE(peers::runUntil([&] { return outcome.delivered; }));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.code, -1);
    EXPECT_FALSE(outcome.error.empty());
    // The lower bound sits a little under the 1 second limit to allow for timer rounding. There is
    // no upper bound, since a busy machine may deliver late.
    EXPECT_GE(seconds, 0.9);
}

// What the client refuses to take: bodies over the request's cap (announced or not), redirect
// loops, redirects and addresses outside http and https.
TEST_F(HttpClientTest, BodiesAreCappedAndRedirectsBounded) {
    // 2 GiB announced by its length (a sparse file: nothing is written to disk).
    { std::ofstream(nginx_.root() + "huge.bin").put('x'); }
    // 2 GiB is 2147483648, one more than a signed 32-bit number holds, so the announced length
    // also tests the width of the size arithmetic. The `ull` keeps the shift itself from
    // overflowing an `int`.
    std::filesystem::resize_file(nginx_.root() + "huge.bin", 2ull << 30);
    // No length at all: bytes until the client stops reading (64 MiB at most).
    peers::ScriptedServer endless([](int fd, const std::function<bool()>& stopping) {
        // Without a Content-Length the body lasts until the connection closes, so the client can
        // apply its cap only by counting what arrives.
        if (!peers::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) {
            return;
        }
        const std::string chunk(1 << 16, 'e');
        // 1024 chunks of 64 KiB make the 64 MiB limit, which ends the server even if the client
        // never stops reading. Normally a failed send ends it much earlier.
        for (int i = 0; i < 1024 && !stopping(); ++i) {
            if (!peers::ScriptedServer::send(fd, chunk)) {
                return;
            }
        }
    });
    // `code` is the last status received, also when the client itself gave up: 302 for a refused
    // redirect, 200 for a body cut off, -1 when nothing was requested. The single redirect is
    // followed to a 201, which is no success but no transport failure either.
    struct Case {
        const char* name;
        std::string url;
        Failure failure;
        long code;
    } cases[] = {
        {"announced 2 GiB", nginx_.url() + "/huge.bin", Failure::TooLarge, 200},
        {"endless body", endless.url() + "/", Failure::TooLarge, 200},
        {"redirect loop", nginx_.url() + "/loop", Failure::TooManyRedirects, 302},
        {"redirect to a file", nginx_.url() + "/tofile", Failure::Refused, 302},
        {"file address", "file:///etc/passwd", Failure::Refused, -1},
        {"one redirect", nginx_.url() + "/hop", Failure::None, 201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = fetch(QNHttpRequest::Type::GET, c.url, [](QNHttpRequest* request) {
            request->setMaxBodyBytes(1 << 20);
        });
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.failure, c.failure) << outcome.error;
        EXPECT_EQ(outcome.code, c.code);
        // The bytes taken must not pass the 1 MiB cap, not even by the part of a chunk that
        // crosses it.
        EXPECT_LE(outcome.bodyBytes, 1u << 20);
        // An error text is there exactly when the transport failed; a response that failed by its
        // status alone has none.
        EXPECT_EQ(outcome.failure == Failure::None, outcome.error.empty()) << outcome.error;
    }
    // The refused address must not have turned into a request to nginx either.
    EXPECT_EQ(nginx_.accessLog().find("passwd"), std::string::npos);
}

// A body written to a file as it arrives; the file is gone again when the response failed.
TEST_F(HttpClientTest, BodiesStreamToAFile) {
    const std::string bytes(3 << 20, 'b');
    testsupport::writeFile(nginx_.root() + "big.bin", bytes);
    testsupport::TempDir dir;
    // The body is 3 MiB: a 4 MiB cap lets it through and a 1 MiB cap stops it. The middle case
    // fails by its status, not by its size.
    struct Case {
        const char* path;
        std::uint64_t cap;
        bool succeeded;
    } cases[] = {{"/big.bin", 4 << 20, true},
                 {"/missing.bin", 4 << 20, false},
                 {"/big.bin", 1 << 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.cap));
        // The cases share one path, so the file left by the first success is still there when the
        // second starts. Its failure must remove that one too, not just leave a new file
        // unwritten.
        const std::string file = dir.file("body.bin");
        const Outcome outcome =
            fetch(QNHttpRequest::Type::GET, nginx_.url() + c.path, [&](QNHttpRequest* request) {
                request->setResponseFile(file);
                request->setMaxBodyBytes(c.cap);
            });
        EXPECT_EQ(outcome.succeeded, c.succeeded) << outcome.error;
        // With a response file set, the body in memory stays empty even on success; the size is
        // known from `bodyBytes`.
        EXPECT_TRUE(outcome.body.empty());
        EXPECT_EQ(std::filesystem::exists(file), c.succeeded);
        if (c.succeeded) {
            EXPECT_EQ(outcome.bodyBytes, bytes.size());
            // Compared inside EXPECT_TRUE so that a mismatch does not print 3 MiB of data.
            EXPECT_TRUE(testsupport::readFile(file) == bytes);
        }
    }
}

// A stall limit instead of a cap on the whole transfer: bytes arriving slowly but steadily for
// longer than the limit complete; a server that stops sending fails after the limit.
TEST_F(HttpClientTest, SlowButSteadyCompletesAndAStallTimesOut) {
    // 12 pieces of 100 bytes, 250 ms apart, take about 3 seconds: each gap is well under the 1
    // second stall limit, while the whole is well over it.
    constexpr int kPieces = 12;
    const auto trickle = [](bool stall) {
        // `stall` is captured by value because the handler runs after the call to `trickle` has
        // returned.
        return [stall](int fd, const std::function<bool()>& stopping) {
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kPieces * 100) + "\r\n\r\n";
            if (!peers::ScriptedServer::send(fd, head)) {
                return;
            }
            for (int i = 0; i < kPieces && !stopping(); ++i) {
                // Stops after 6 pieces, with 600 of the 1200 announced bytes sent, and keeps the
                // connection open. Closing it would end the transfer at once, and the stall limit
                // would not be tested.
                if (stall && i == kPieces / 2) {
                    holdUntilGone(fd, stopping);
                    return;
                }
                if (!peers::ScriptedServer::send(fd, std::string(100, 's'))) {
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        };
    };
    peers::ScriptedServer steady(trickle(false));
    peers::ScriptedServer stalling(trickle(true));
    struct Case {
        const char* name;
        std::string url;
        bool succeeded;
        Failure failure;
    } cases[] = {{"steady", steady.url() + "/", true, Failure::None},
                 {"stalling", stalling.url() + "/", false, Failure::TimedOut}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = fetch(QNHttpRequest::Type::GET, c.url, [](QNHttpRequest* request) {
            // 0 turns off the limit on the whole transfer, so only the stall limit can end it.
            request->setTransferTimeout(0);
            request->setStallTimeout(1);
        });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(outcome.succeeded, c.succeeded) << outcome.error;
        EXPECT_EQ(outcome.failure, c.failure) << outcome.error;
        if (c.succeeded) {
            EXPECT_EQ(outcome.body, std::string(kPieces * 100, 's'));
            EXPECT_GT(seconds, 1.0);  // longer than the stall limit: no cap on the whole
        }
    }
}

TEST_F(HttpClientTest, RefusedConnectionFailsWithLibcurlText) {
    // No listener means no status line, so the code stays -1 and the error text is all that tells
    // the caller why.
    const testsupport::ClosedPort closed;
    const Outcome outcome =
        fetch(QNHttpRequest::Type::GET, "http://127.0.0.1:" + std::to_string(closed.port()));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.code, -1);
    EXPECT_FALSE(outcome.error.empty());
}

TEST_F(HttpClientTest, ParseResponseToJsonDoc) {
    testsupport::writeFile(nginx_.root() + "good.json", "{\"k\":3}");
    testsupport::writeFile(nginx_.root() + "bad.json", "not json");
    // Parsing gives false for a body that is not JSON and for a 404, and, as checked after the
    // loop, for a null response.
    struct Case {
        const char* path;
        bool parsed;
    } cases[] = {{"/good.json", true}, {"/bad.json", false}, {"/missing.json", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        bool done = false, parsed = false;
        auto* request = new QNHttpRequest();
        request->setRequestType(QNHttpRequest::Type::GET);
        request->setUrl(nginx_.url() + c.path);
        request->setResponseCallback([&](QNHttpClient*, QNHttpResponse* response) {
            rapidjson::Document document;
            // Parsed inside the callback, while the response is at hand; only the flag leaves it.
            parsed = QNHttpUtils::parseResponseToJsonDoc(response, document);
            done = true;
        });
        QNHttpClient::getInstance()->send(request);
        request->release();
        ASSERT_TRUE(peers::runUntil([&] { return done; }));
        EXPECT_EQ(parsed, c.parsed);
    }
    rapidjson::Document document;
    EXPECT_FALSE(QNHttpUtils::parseResponseToJsonDoc(nullptr, document));
}

// The first fetch makes sure that a worker exists to be stopped. The last one shows that quitting
// is not final: the next send starts a worker again, which also leaves the shared client usable
// for other tests.
TEST_F(HttpClientTest, WorkerEndsOnQuitAndStartsAgainOnTheNextSend) {
    testsupport::writeFile(nginx_.root() + "q.txt", "q");
    EXPECT_TRUE(fetch(QNHttpRequest::Type::GET, nginx_.url() + "/q.txt").succeeded);
    ASSERT_TRUE(QNHttpClient::isWorkerRunning());
    QNHttpClientComponent::getInstance()->applicationWillExit();
    // The exit call does not promise that the worker has ended when it returns, so its end is
    // waited for, up to 30 seconds.
    EXPECT_TRUE(peers::waitFor([] { return !QNHttpClient::isWorkerRunning(); }, 30));
    EXPECT_TRUE(fetch(QNHttpRequest::Type::GET, nginx_.url() + "/q.txt").succeeded);
}

}  // namespace
