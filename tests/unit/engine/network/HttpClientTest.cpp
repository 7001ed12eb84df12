/*
 * Runs HttpClient against real servers on the loopback address: LocalHttpServer with canned
 * replies for plain HTTP, and an openssl child process for TLS. A request is worked on in the
 * background and its callback runs during a Director step, so the tests pump frames until the
 * callbacks have collected what they wait for. The fixture resets the Director before and after
 * each test and gathers log lines, which lets a test count reported failures. Waiting loops have
 * deadlines on the steady clock, so a lost answer fails a test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "LocalHttpServer.h"
#include "Ports.h"
#include "TempDir.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"

namespace {

using engine::Director;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testsupport::LocalHttpServer;

// Runs frames until `done` holds or thirty seconds of real time have passed.
bool stepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the deadline, so a result that came in with the last frame
    // still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // The step delivers finished answers; the short sleep gives the client's worker and the
        // server real time to make progress between frames.
        Director::getInstance()->step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The server calls this on its own thread, so it works on its argument alone and touches no
// fixture state.
LocalHttpServer::Reply answer(const LocalHttpServer::Request& request) {
    LocalHttpServer::Reply reply;
    if (request.path == "/hello") {
        reply.headers = {{"X-Answer", "yes"}, {"Content-Type", "text/plain"}};
        reply.body = "hello";
    } else if (request.path == "/echo") {
        auto header = [&](const char* name) {
            // The server stores header names in lower case, so the names asked for here must be
            // lower case too. A missing header shows as "-", which tells it apart from an empty
            // one.
            auto it = request.headers.find(name);
            return it == request.headers.end() ? std::string("-") : it->second;
        };
        reply.body = request.method + "|" + header("content-type") + "|" + header("x-token") + "|" +
                     request.body;
    } else if (request.path == "/broken") {
        reply.status = 500;
        reply.body = "server trouble";
    } else if (request.path == "/stall") {
        reply.stall = true;
    } else {
        reply.status = 404;
    }
    return reply;
}

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::getInstance()->reset();
        // The sink captures the fixture, so TearDown has to take it away before the fixture is
        // destroyed.
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink({});
        Director::getInstance()->reset();
    }

    LocalHttpServer server{answer};
    std::vector<std::string> logLines;
};

TEST_F(HttpClientTest, AnswersAndFailures) {
    const testsupport::ClosedPort closed;
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.port()) + "/";
    // The length is given because the body contains a zero byte; without it the string would end
    // after "a". The eight bytes are a, zero, b, &, c, =, d and 0xff.
    const std::string binaryBody("a\0b&c=d\xff", 8);
    struct Case {
        const char* name;
        HttpRequest request;
        long status;
        std::string body;
        bool transportError;
    };
    // A reply with status 500 is still an answer, with a body and no transport error, while a
    // failed transport has status 0 and an error text. The order matters: the server handles one
    // connection at a time and stays in "/stall" until it stops, so the cases that need a reply
    // from it come first. The one after it never reaches the server.
    std::vector<Case> cases = {
        {"get",
         {HttpRequest::Method::Get, server.url("/hello"), {}, "", 5.0f},
         200,
         "hello",
         false},
        {"post with body and headers",
         {HttpRequest::Method::Post,
          server.url("/echo"),
          {"Content-Type: application/octet-stream", "X-Token: t0k"},
          binaryBody,
          5.0f},
         200,
         "POST|application/octet-stream|t0k|" + binaryBody,
         false},
        {"get sends no body",
         {HttpRequest::Method::Get, server.url("/echo"), {}, "", 5.0f},
         200,
         "GET|-|-|",
         false},
        {"server error",
         {HttpRequest::Method::Get, server.url("/broken"), {}, "", 5.0f},
         500,
         "server trouble",
         false},
        {"refused connection", {HttpRequest::Method::Get, refused, {}, "", 5.0f}, 0, "", true},
        {"timeout", {HttpRequest::Method::Get, server.url("/stall"), {}, "", 0.3f}, 0, "", true},
        {"not a web address",
         {HttpRequest::Method::Get, "file:///etc/passwd", {}, "", 5.0f},
         0,
         "",
         true},
    };

    HttpClient client;
    std::vector<std::optional<HttpResponse>> responses(cases.size());
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The index is captured by value because the loop changes it; the containers are captured
        // by reference and filled during later frames.
        client.send(cases[i].request, [&, i](const HttpResponse& response) {
            responses[i] = response;
            order.push_back(i);
        });
    }
    // This has to be an ASSERT, since the loop below reads order[i] and dereferences the optional
    // responses.
    ASSERT_TRUE(stepUntil([&] { return order.size() == cases.size(); }));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(order[i], i);  // answers arrive in the order of the requests
        const HttpResponse& response = *responses[i];
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(!response.errorText.empty(), c.transportError) << response.errorText;
        // Having an answer is not enough: the 500 case has no transport error and still does not
        // count as a success.
        EXPECT_EQ(response.succeeded(), c.status == 200 && !c.transportError);
    }
    // Lookup ignores case, as the server sent "X-Answer". A header that is absent gives an empty
    // string.
    EXPECT_EQ(responses[0]->header("x-answer"), "yes");
    EXPECT_EQ(responses[0]->header("Content-Type"), "text/plain");
    EXPECT_EQ(responses[0]->header("X-Missing"), "");
    // The three are the refused connection, the timeout and the file address. The 500 reply adds
    // no line.
    EXPECT_EQ(logLines.size(), 3u);  // one line per transport failure
}

TEST_F(HttpClientTest, AnswersArriveOnlyOnTheMainThreadDuringAFrame) {
    HttpClient client;
    const auto mainThread = std::this_thread::get_id();
    std::optional<std::thread::id> calledOn;
    client.send({HttpRequest::Method::Get, server.url("/hello"), {}, "", 5.0f},
                [&](const HttpResponse&) { calledOn = std::this_thread::get_id(); });

    // Give the worker every chance to deliver early; without a frame nothing may arrive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the server has counted the request, which happens just before it replies. The
    // further 100 ms let the reply reach the client while no frame runs.
    while (server.requestsServed() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(calledOn.has_value());

    ASSERT_TRUE(stepUntil([&] { return calledOn.has_value(); }));
    EXPECT_EQ(*calledOn, mainThread);
}

TEST_F(HttpClientTest, ShutdownAbandonsWorkWithoutWaiting) {
    bool called = false;
    auto client = std::make_unique<HttpClient>();
    client->send({HttpRequest::Method::Get, server.url("/stall"), {}, "", 30.0f},
                 [&](const HttpResponse&) { called = true; });
    client->send({HttpRequest::Method::Get, server.url("/hello"), {}, "", 30.0f},
                 [&](const HttpResponse&) { called = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The server counts a request before it starts to stall, so this ends once the first request
    // is being held.
    while (server.requestsServed() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The count must be exactly 1: the server is stuck in the first request and cannot have taken
    // up the second.
    ASSERT_EQ(server.requestsServed(), 1);
    // The stalled request would hold a waiting shutdown for its whole 30 s.
    const auto shutdown = std::chrono::steady_clock::now();
    // Destroys the client with one request unanswered and another behind it.
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - shutdown, std::chrono::seconds(10));
    // Frames after the destruction would bring out any delivery still queued; neither callback may
    // run.
    Director::getInstance()->step(3);
    EXPECT_FALSE(called);
}

// An HTTPS server on 127.0.0.1 with a certificate made for the test and trusted by nobody.
class LocalTlsServer {
  public:
    // The constructor reports no failure. If a step goes wrong the port stays 0, running() is
    // false and the test's ASSERT catches it.
    LocalTlsServer() {
        // The key is written without a passphrase, so the server can start unattended. The address
        // is listed as a subject alternative name, so that the certificate matches the host in
        // url().
        const std::string make =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
            " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
            dir.file("key.pem") + " -out " + certificate() + " 2>/dev/null";
        if (testsupport::runCommand(make) != 0) {
            return;
        }
        // Port 0: openssl binds a free port itself and names it ("ACCEPT 127.0.0.1:<port>").
        const std::string out = dir.file("server.out");
        if (!server.start({"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", certificate(),
                           "-key", dir.file("key.pem"), "-www"},
                          out)) {
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls the output file until the port shows up, and gives up early if the process has
        // ended.
        while (port == 0 && server.running() && std::chrono::steady_clock::now() < deadline) {
            const std::string text = testsupport::readFile(out);
            const auto at = text.find("ACCEPT 127.0.0.1:");
            const auto end = text.find('\n', at);
            // The line end is required as well, because the file may be read half written: "43" of
            // a port 43567 would otherwise be taken as the whole number. With the newline there,
            // atoi stops at the right place.
            if (at != std::string::npos && end != std::string::npos) {
                port = std::atoi(text.c_str() + at + std::strlen("ACCEPT 127.0.0.1:"));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    LocalTlsServer(const LocalTlsServer&) = delete;
    LocalTlsServer& operator=(const LocalTlsServer&) = delete;

    // The connection is tried last, after the cheap checks have shown that there is a port and a
    // live process.
    bool running() { return port > 0 && server.running() && testsupport::canConnect(port); }
    std::string certificate() const { return dir.file("cert.pem"); }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

    // Declared before the process, so the directory with key and certificate is destroyed after
    // it.
    testsupport::TempDir dir;
    testsupport::ChildProcess server;
    int port = 0;
};

TEST_F(HttpClientTest, HttpsPeersAreVerified) {
    LocalTlsServer tls;
    ASSERT_TRUE(tls.running());
    HttpClient client;
    std::vector<HttpResponse> responses;
    auto collect = [&](const HttpResponse& response) { responses.push_back(response); };

    client.send({HttpRequest::Method::Get, tls.url(), {}, "", 5.0f}, collect);
    ASSERT_TRUE(stepUntil([&] { return responses.size() == 1; }));
    EXPECT_FALSE(responses[0].errorText.empty());  // an unknown issuer is refused
    EXPECT_FALSE(responses[0].succeeded());

    // A self-signed certificate is its own issuer, so the same file can serve as the CA bundle.
    // The setting has to take effect on a client that has already made a request.
    client.setCaBundle(tls.certificate());
    client.send({HttpRequest::Method::Get, tls.url(), {}, "", 5.0f}, collect);
    ASSERT_TRUE(stepUntil([&] { return responses.size() == 2; }));
    EXPECT_EQ(responses[1].statusCode, 200) << responses[1].errorText;
}

}  // namespace
