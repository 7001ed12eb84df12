#include <algorithm>
#include <chrono>
#include <ctime>
#include <initializer_list>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "Peers.h"
#include "PomeloProtocol.h"
#include "component/core/Settings.h"
#include "component/longconn/LongConn.h"
#include "component/updater/VersionManager.h"
#include "component/utils/CommonUtils.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/Log.h"

namespace {

struct Answer {
    // A count instead of a flag, so that a test can show that a request was answered exactly once.
    int calls = 0;
    int status = 0;
    std::string message;
    std::string body;  // compact JSON, empty without a body
    bool onMainThread = false;
};

// Allocates the document with new, in the form that LongConnRequest::create takes; the tests never
// delete it.
rapidjson::Document* json(const std::string& text) {
    auto* document = new rapidjson::Document();
    JsonUtils::parseFromString(*document, text);
    return document;
}

// Log lines as they come, from whichever thread: the network thread logs too.
class LogLines {
  public:
    LogLines() {
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogLines() { engine::setLogSink(nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    // Whether a line holds every one of `parts`.
    bool has(std::initializer_list<const char*> parts) {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) {
            return std::all_of(parts.begin(), parts.end(), [&](const char* part) {
                return line.find(part) != std::string::npos;
            });
        });
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class Listener : public LongConnectionListener {
  public:
    void onConnected(bool ok, LongConn*) override { connected.push_back(ok); }
    void onDisconnected(LongConn*) override { ++lost; }
    // One entry per call, so a comparison with {true} checks both the result and that it was
    // reported once.
    std::vector<bool> connected;
    int lost = 0;
};

class PushRecorder : public ServerPushObserver {
  public:
    void onServerPush(const std::string& route, rapidjson::Document* document) override {
        routes.push_back(route);
        // A push without a document is recorded as an empty string, which keeps routes and bodies
        // at the same length.
        bodies.push_back(document != nullptr ? JsonUtils::parseToString(*document) : "");
        onMainThread = std::this_thread::get_id() == main;
    }
    std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> routes;
    std::vector<std::string> bodies;
    bool onMainThread = false;
};

// Records what the outgoing chain finally hands to the wire.
class WireProbe : public MessageFilter {
  public:
    rapidjson::Document* filter(TransType, const std::string&,
                                rapidjson::Document* document) override {
        // Stored as text at this moment, because the document itself travels on. It is returned
        // unchanged, so that recording does not affect what is sent.
        sent.push_back(document != nullptr ? JsonUtils::parseToString(*document) : "");
        return document;
    }
    std::vector<std::string> sent;
};

class LongConnTest : public ::testing::Test {
  protected:
    void SetUp() override { main_ = std::this_thread::get_id(); }
    void TearDown() override {
        // Has to happen here, while listener_, which the connection was given, still exists. A
        // test that made no connection leaves null, which delete accepts.
        delete connection_;
        engine::setLogSink(nullptr);
    }

    void startPeer(bool dispatcherOmitsPort = false, bool useDict = false) {
        peer_ = std::make_unique<peers::PomeloPeer>(
            peers::PomeloPeer::Options{AES_KEY_CONTENT, dispatcherOmitsPort, useDict});
        ASSERT_TRUE(peer_->ok()) << peer_->log();
    }

    // Needs startPeer() first. It overwrites connection_ without deleting it, so a caller that
    // already has a connection must delete that before.
    void connectSecure() {
        connection_ = LongConnFactory::createSecurityLongConn();
        connection_->setListener(&listener_);
        bool done = false, ok = false;
        // On success the session passed to the callback is the connection itself, which is checked
        // along with the result.
        connection_->connect({"127.0.0.1", peer_->connectorPort()},
                             [&](bool success, NetworkSession* session) {
                                 done = true;
                                 ok = success && session == connection_;
                             });
        ASSERT_TRUE(peers::runUntil([&] { return done; }));
        ASSERT_TRUE(ok);
        ASSERT_TRUE(connection_->isConnected());
    }

    // Sends and records the answer into `answer`.
    void send(const std::string& route, const std::string& body, Answer& answer) {
        // An empty body sends a null document and not an empty object. The callback writes to the
        // caller's answer, which must therefore outlive the request and any late answer.
        connection_->request(LongConnRequest::create(
            route, body.empty() ? nullptr : json(body),
            [this, &answer](int status, const std::string& message, rapidjson::Document* doc) {
                ++answer.calls;
                answer.status = status;
                answer.message = message;
                answer.body = doc != nullptr ? JsonUtils::parseToString(*doc) : "";
                answer.onMainThread = std::this_thread::get_id() == main_;
            }));
    }

    // If nothing arrives in time, the answer comes back with calls and status at 0, a status that
    // no test expects.
    Answer ask(const std::string& route, const std::string& body = "") {
        Answer answer;
        send(route, body, answer);
        EXPECT_TRUE(peers::runUntil([&] { return answer.calls > 0; })) << route;
        return answer;
    }

    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document document;
        JsonUtils::parseFromString(document, text);
        return document;
    }

    std::unique_ptr<peers::PomeloPeer> peer_;
    LongConn* connection_ = nullptr;
    Listener listener_;
    std::thread::id main_;
};

TEST_F(LongConnTest, RequestsTravelEncipheredWithSequenceAndMetadata) {
    startPeer();
    connectSecure();
    // ownFilter() hands the probe over to the connection and addFilter() puts it into the outgoing
    // chain; both are needed. The test does not delete it and reads it only while the connection
    // exists.
    auto* probe = new WireProbe();
    connection_->ownFilter(probe);
    connection_->getOutgoingChain().addFilter(probe);
    EXPECT_EQ(listener_.connected, std::vector<bool>{true});

    // The login answer starts the sequence; the login itself carries none.
    const Answer login = ask("connector.auth.login", R"({"name":"ann"})");
    ASSERT_EQ(login.status, 200) << login.message;
    EXPECT_TRUE(login.onMainThread);
    const auto answer = parse(login.body);
    // The answer's seq is the last number used, so the first message after the login carries 42.
    EXPECT_EQ(JsonUtils::getInt(answer, "seq", 0), 41);
    // Refers into answer, so that document needs a name and has to stay alive while got is used.
    // The peer returns under "got" what it received after deciphering.
    const auto& got = answer["got"];
    EXPECT_EQ(JsonUtils::getString(got, "name", ""), "ann");
    EXPECT_FALSE(got.HasMember("__s"));
    EXPECT_EQ(JsonUtils::getInt(got, "__pv", 0), 1);
    auto* versions = VersionManager::getInstance();
    EXPECT_EQ(JsonUtils::getString(got, "__cv", ""),
              QN::CommonUtils::sprintf("%d.%d.%d", versions->getAppVersion(),
                                       versions->getResVersion(), versions->getBuildVersion()));
    // __ct is the sender's clock in seconds. The margin of 60 allows for a slow run between
    // sending and checking.
    EXPECT_LE(std::abs(JsonUtils::getInt(got, "__ct", 0) - static_cast<int>(std::time(nullptr))),
              60);

    // On the wire: only the envelope.
    ASSERT_FALSE(probe->sent.empty());
    // The login is the first message sent after the probe joined the chain, so it is entry 0. The
    // probe sees it already wrapped: two members, one of them v, and no readable trace of the
    // name.
    const auto wire = parse(probe->sent[0]);
    EXPECT_EQ(wire.MemberCount(), 2u);
    EXPECT_EQ(JsonUtils::getInt(wire, "v", 0), 1);
    EXPECT_EQ(probe->sent[0].find("ann"), std::string::npos);

    // A notify and two echoes follow the sequence: 42, 43, 44.
    connection_->request(
        LongConnRequest::create("connector.entry.note", json(R"({"n":7})"), nullptr));
    // The notify has no callback and so no answer to wait for. The echoes follow it on the same
    // connection, and the second one brings back the notes that the peer has collected.
    const Answer first = ask("connector.entry.echo", R"({"k":1})");
    const Answer second = ask("connector.entry.echo");
    ASSERT_EQ(first.status, 200);
    ASSERT_EQ(second.status, 200);
    // The temporary document lives until the end of the whole expression, which is long enough for
    // getInt to read from it.
    EXPECT_EQ(JsonUtils::getInt(parse(first.body)["got"], "__s", 0), 43);
    EXPECT_EQ(JsonUtils::getInt(parse(second.body)["got"], "__s", 0), 44);
    const auto echoed = parse(second.body);
    ASSERT_TRUE(echoed["notes"].IsArray());
    ASSERT_EQ(echoed["notes"].Size(), 1u);
    EXPECT_EQ(JsonUtils::getInt(echoed["notes"][0], "n", 0), 7);
    // A notify uses up a number like a request does, which is why the first echo has 43 and not
    // 42.
    EXPECT_EQ(JsonUtils::getInt(echoed["notes"][0], "__s", 0), 42);

    // A relogin starts the sequence again.
    ASSERT_EQ(ask("connector.auth.relogin").status, 200);
    // The previous echo carried 44; a sequence that merely ran on would give a number close to
    // that instead of 101.
    EXPECT_EQ(JsonUtils::getInt(parse(ask("connector.entry.echo").body)["got"], "__s", 0), 101);
}

TEST_F(LongConnTest, StatusComesFromTheAnswer) {
    startPeer();
    connectSecure();
    // Only a status inside the envelope is passed on. The 500 of the first route is, but the code
    // 500 in the server's own answer ends up as 401.
    struct Case {
        const char* route;
        int status;
        const char* message;
    } cases[] = {
        {"connector.entry.fail", 500, "no such goods"},
        {"connector.entry.plain", 401, ""},    // no envelope: an empty message
        {"connector.entry.nowhere", 401, ""},  // the server's own {"code":500}
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        const Answer answer = ask(c.route);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.message, c.message);
    }
}

TEST_F(LongConnTest, PushesReachTheirObserver) {
    startPeer();
    connectSecure();
    PushRecorder recorder, other;
    EXPECT_EQ(connection_->putServerPushObserver("onTick", &other), nullptr);
    EXPECT_EQ(connection_->putServerPushObserver("onTick", &recorder), &other);
    EXPECT_EQ(connection_->getServerPushObserver("onTick"), &recorder);
    ASSERT_EQ(ask("connector.entry.push", R"({"tick":5})").status, 200);
    ASSERT_TRUE(peers::runUntil([&] { return !recorder.routes.empty(); }));
    EXPECT_EQ(recorder.routes, std::vector<std::string>{"onTick"});
    EXPECT_EQ(recorder.bodies, std::vector<std::string>{R"({"tick":5})"});
    EXPECT_TRUE(recorder.onMainThread);
    EXPECT_TRUE(other.routes.empty());

    // Without an observer the push is skipped with a log line.
    LogLines lines;
    EXPECT_EQ(connection_->removeServerPushObserver("onTick"), &recorder);
    ASSERT_EQ(ask("connector.entry.push", R"({"tick":6})").status, 200);
    ASSERT_TRUE(peers::runUntil([&] {
        return lines.has(
            {"Server push event [onTick] is not observed, skip this server push "
             "message."});
    }));
    EXPECT_EQ(recorder.routes.size(), 1u);
}

TEST_F(LongConnTest, ClosedConnectionAnswers406AtOnce) {
    // Never connected, so the first request tests a connection without any session behind it.
    connection_ = LongConnFactory::createSecurityLongConn();
    Answer answer;
    send("connector.entry.echo", "", answer);
    // Answered without waiting for the request's time-out (15 s).
    EXPECT_TRUE(peers::runUntil([&] { return answer.calls > 0; }, 5));
    EXPECT_EQ(answer.status, 406);

    startPeer();
    // connectSecure() overwrites the pointer, so the unconnected one has to go first.
    delete connection_;
    connectSecure();
    connection_->disconnect();
    EXPECT_FALSE(connection_->isConnected());
    const Answer after = ask("connector.entry.echo");
    EXPECT_EQ(after.status, 406);
    // The listener hears of a disconnect that the client asked for, too, but only while the loop
    // turns.
    EXPECT_TRUE(peers::runUntil([&] { return listener_.lost == 1; }));
}

TEST_F(LongConnTest, SilentHandlerTimesOutAndTheLateAnswerIsDropped) {
    startPeer();
    connectSecure();
    // In milliseconds: the silent request is given up after 0.4 s. The 15000 further down brings
    // back the usual 15 s for the release request.
    connection_->setRequestTimeout(400);
    Answer answer;
    send("connector.entry.silent", "", answer);
    ASSERT_TRUE(peers::runUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.status, 403);
    // The server holds the answer until "release", and sends it before release's own: once
    // that has arrived, so has the late one, and it changed nothing.
    connection_->setRequestTimeout(15000);
    // Succeeds on the same connection, which shows that a request that timed out does not close
    // it.
    const Answer released = ask("connector.entry.release");
    ASSERT_EQ(released.status, 200);
    EXPECT_EQ(JsonUtils::getInt(parse(released.body), "released", 0), 1);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, 403);
}

TEST_F(LongConnTest, LostConnectionAnswersPendingRequests406Once) {
    // The connection is lost in two ways: the peer is stopped while it holds the request, or the
    // kick route makes the running server end the connection itself.
    struct Case {
        const char* name;
        const char* route;
        bool killServer;
    } cases[] = {{"server killed", "connector.entry.silent", true},
                 {"kicked", "connector.entry.kick", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startPeer();
        delete connection_;
        // Reset after the old connection is deleted, so that anything it still reports does not
        // count for the next case.
        listener_ = Listener();
        connectSecure();
        Answer answer;
        send(c.route, "", answer);
        if (c.killServer) {
            // Pending on both sides before the server goes.
            ASSERT_TRUE(peers::runUntil([&] {
                return peer_->log().find("peer: holding a silent request") != std::string::npos;
            }));
            peer_->stop();
        }
        // The answer and the listener's call are separate events, so this waits for both without
        // assuming an order.
        ASSERT_TRUE(peers::runUntil([&] { return answer.calls > 0 && listener_.lost > 0; }));
        // A second answer would come within a few frames.
        peers::runUntil([] { return false; }, 0.3);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.status, 406);
        EXPECT_EQ(listener_.lost, 1);
        EXPECT_FALSE(connection_->isConnected());
    }
}

TEST_F(LongConnTest, DispatcherNamesTheConnector) {
    startPeer();
    bool done = false, ok = false;
    NetworkSession* session = nullptr;
    // Asks the dispatcher for a connector's address, then connects there. The session that comes
    // back belongs to the test, which stores it in connection_ for TearDown to delete.
    LongConnBalancer::connectByDispatcher({"127.0.0.1", peer_->dispatcherPort()}, &listener_,
                                          [&](bool success, NetworkSession* s) {
                                              done = true;
                                              ok = success;
                                              session = s;
                                          });
    ASSERT_TRUE(peers::runUntil([&] { return done; }));
    ASSERT_TRUE(ok);
    connection_ = dynamic_cast<LongConn*>(session);
    ASSERT_NE(connection_, nullptr);
    // The address is that of the connector and not of the dispatcher that was asked first.
    EXPECT_EQ(connection_->getAddress().port, peer_->connectorPort());
    EXPECT_EQ(ask("connector.auth.login").status, 200);
    // Exactly one entry: the visit to the dispatcher is not reported to the listener.
    EXPECT_EQ(listener_.connected, std::vector<bool>{true});
}

TEST_F(LongConnTest, DispatcherAnswerWithoutPortFails) {
    startPeer(true);
    LogLines lines;
    bool done = false, ok = true, noSession = false;
    LongConnBalancer::connectByDispatcher({"127.0.0.1", peer_->dispatcherPort()}, &listener_,
                                          [&](bool success, NetworkSession* s) {
                                              done = true;
                                              ok = success;
                                              noSession = s == nullptr;
                                          });
    ASSERT_TRUE(peers::runUntil([&] { return done; }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(noSession);
    EXPECT_TRUE(lines.has({"dispatcher result is wrong."}));
}

TEST_F(LongConnTest, ConnectFailsWhenRefusedOrUnanswered) {
    peers::SilentServer silent;
    const testsupport::ClosedPort closed;
    // The closed port refuses the connection. The silent one never completes the handshake, so
    // only the connect time-out of 300 ms ends that attempt.
    struct Case {
        const char* name;
        int port;
    } cases[] = {{"refused", closed.port()}, {"never answers", silent.port()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes the connection of the previous round; in the first round this is null.
        delete connection_;
        connection_ = LongConnFactory::createNormalLongConn();
        connection_->setConnectTimeout(300);
        int calls = 0;
        bool ok = true;
        connection_->connect({"127.0.0.1", c.port}, [&](bool success, NetworkSession*) {
            ++calls;
            ok = success;
        });
        ASSERT_TRUE(peers::runUntil([&] { return calls > 0; }));
        // A condition that stays false just turns the loop for 0.5 s. That is longer than the 300
        // ms time-out, so a timer still running after a refusal would show up as a second call.
        peers::runUntil([] { return false; }, 0.5);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(connection_->isConnected());
    }
}

// A pomelo server of our own making for what no real server sends: it answers the handshake
// with `handshake`, then, once the first data package has come, writes `afterData`, and keeps
// the connection until the client closes it. Heartbeats are answered only when asked to.
class ScriptedPomelo {
  public:
    ScriptedPomelo(std::string handshake, std::string afterData, bool answerHeartbeats = true)
        : handshake_(std::move(handshake)),
          afterData_(std::move(afterData)),
          answerHeartbeats_(answerHeartbeats) {
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedPomelo() {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    int port() const { return port_; }

    static std::string package(pomelo::PackageType type, const std::string& body) {
        std::string bytes;
        pomelo::encodePackage(type, body, bytes);
        return bytes;
    }

  private:
    void serve() {
        const int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0) {
            return;
        }
        pomelo::PackageDecoder decoder;
        char buffer[4096];
        bool dataSeen = false;
        ssize_t n = 0;
        while ((n = read(fd, buffer, sizeof(buffer))) > 0) {
            decoder.feed(buffer, static_cast<std::size_t>(n));
            pomelo::Package package;
            while (decoder.next(package) == pomelo::PackageDecoder::Result::Package) {
                std::string reply;
                if (package.type == pomelo::PackageType::Handshake) {
                    reply = this->package(pomelo::PackageType::Handshake, handshake_);
                } else if (package.type == pomelo::PackageType::Heartbeat && answerHeartbeats_) {
                    reply = this->package(pomelo::PackageType::Heartbeat, "");
                } else if (package.type == pomelo::PackageType::Data && !dataSeen) {
                    dataSeen = true;
                    reply = afterData_;
                }
                (void)!write(fd, reply.data(), reply.size());
            }
        }
        close(fd);
    }

    std::string handshake_;
    std::string afterData_;
    bool answerHeartbeats_;
    // Must be declared before listener_, whose initialiser stores the port here. In the reverse
    // order this = 0 would run later and wipe it out.
    int port_ = 0;
    int listener_ = [this] {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one, which getsockname() then
        // reports.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(fd, 4);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        return fd;
    }();
    std::thread thread_;
};

constexpr const char* kAccepted = R"({"code":200,"sys":{"heartbeat":3}})";

// Whatever ends the connection from the server's side closes it on ours: nonsense on the
// stream, and a kick whatever its body says.
TEST_F(LongConnTest, GarbageOrAKickClosesTheConnection) {
    struct Case {
        const char* name;
        std::string afterData;
    } cases[] = {
        {"garbage", std::string("\xff\x00\x00\x01zzzz not pomelo", 19)},
        {"kick with a garbage body",
         ScriptedPomelo::package(pomelo::PackageType::Kick, "\xff\xfe not json")},
        {"kick with a reason",
         ScriptedPomelo::package(pomelo::PackageType::Kick, R"({"reason":"x"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPomelo server(kAccepted, c.afterData);
        delete connection_;
        listener_ = Listener();
        connection_ = LongConnFactory::createNormalLongConn();
        connection_->setListener(&listener_);
        bool connected = false;
        connection_->connect({"127.0.0.1", server.port()},
                             [&](bool success, NetworkSession*) { connected = success; });
        ASSERT_TRUE(peers::runUntil([&] { return connected; }));
        const Answer answer = ask("connector.entry.echo");
        EXPECT_EQ(answer.status, 406);
        EXPECT_TRUE(peers::runUntil([&] { return listener_.lost == 1; }));
        EXPECT_FALSE(connection_->isConnected());
        delete connection_;  // before the server: it waits for the client to close
        connection_ = nullptr;
    }
}

TEST_F(LongConnTest, HandshakeWithoutAUsableHeartbeatIsRefused) {
    struct Case {
        const char* answer;
        const char* reason;
    } cases[] = {
        {R"({"code":200})", "no \"sys\""},
        {R"({"code":200,"sys":{}})", "no usable heartbeat"},
        {R"({"code":200,"sys":{"heartbeat":0}})", "no usable heartbeat"},
        {R"({"code":200,"sys":{"heartbeat":3,"useProto":true}})", "protobuf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ScriptedPomelo server(c.answer, "");
        LogLines lines;
        delete connection_;
        connection_ = LongConnFactory::createNormalLongConn();
        int calls = 0;
        bool ok = true;
        connection_->connect({"127.0.0.1", server.port()}, [&](bool success, NetworkSession*) {
            ++calls;
            ok = success;
        });
        ASSERT_TRUE(peers::runUntil([&] { return calls > 0; }));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(connection_->isConnected());
        EXPECT_TRUE(lines.has({"cannot connect", c.reason})) << c.reason;
        delete connection_;
        connection_ = nullptr;
    }
}

// A server that stops answering heartbeats is given up after twice the interval of silence.
TEST_F(LongConnTest, SilentServerTimesOutAfterTwiceTheHeartbeat) {
    ScriptedPomelo server(R"({"code":200,"sys":{"heartbeat":1}})", "", false);
    connection_ = LongConnFactory::createNormalLongConn();
    connection_->setListener(&listener_);
    bool connected = false;
    connection_->connect({"127.0.0.1", server.port()},
                         [&](bool success, NetworkSession*) { connected = success; });
    ASSERT_TRUE(peers::runUntil([&] { return connected; }));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(peers::runUntil([&] { return listener_.lost == 1; }));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The handshake answer was the last word: 2 s after it, not 3.
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 2.8);
    delete connection_;
    connection_ = nullptr;
}

// Time-outs are wall-clock: frames pumped as fast as they go (game time runs far ahead of the
// clock) do not bring a request's time-out sooner.
TEST_F(LongConnTest, RequestTimeOutRunsOnTheClockNotOnFrames) {
    startPeer();
    connectSecure();
    connection_->setRequestTimeout(1000);
    Answer answer;
    const auto start = std::chrono::steady_clock::now();
    send("connector.entry.silent", "", answer);
    int frames = 0;
    while (answer.calls == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        engine::Director::getInstance()->step();
        ++frames;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(answer.status, 403);
    EXPECT_GE(seconds, 0.99);
    // The frames stood for more game time than the time-out.
    EXPECT_GT(frames, 120);
}

// Against pomelo's connector with and without its route dictionary: requests and pushes work
// either way, and with it both directions travel as route codes.
TEST_F(LongConnTest, RouteDictionaryBothWays) {
    for (const bool useDict : {false, true}) {
        SCOPED_TRACE(useDict ? "dictionary" : "no dictionary");
        delete connection_;
        connection_ = nullptr;
        startPeer(false, useDict);
        connectSecure();
        EXPECT_EQ(ask("connector.auth.login").status, 200);
        const Answer echo = ask("connector.entry.echo", R"({"k":9})");
        ASSERT_EQ(echo.status, 200) << echo.message;
        EXPECT_EQ(JsonUtils::getInt(parse(echo.body)["got"], "k", 0), 9);
        PushRecorder recorder;
        connection_->putServerPushObserver("onTick", &recorder);
        ASSERT_EQ(ask("connector.entry.push", R"({"tick":3})").status, 200);
        ASSERT_TRUE(peers::runUntil([&] { return !recorder.routes.empty(); }));
        EXPECT_EQ(recorder.bodies, std::vector<std::string>{R"({"tick":3})"});
        EXPECT_TRUE(connection_->isConnected());
        const std::string log = peer_->log();
        EXPECT_EQ(log.find("peer: compressed route in ") != std::string::npos, useDict) << log;
        EXPECT_EQ(log.find("peer: compressed route out") != std::string::npos, useDict) << log;
        connection_->removeServerPushObserver("onTick");
    }
}

}  // namespace
