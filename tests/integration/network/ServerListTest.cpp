/*
 * Runs GameServerListProvider against a live nginx and compares what its callbacks deliver with
 * the JSON files a test has just written. The fixture points the process-wide file and settings
 * singletons at a temporary folder, then works out the served folder from the market channel name.
 * Tests publish a file there, make a request and turn the run loop until the callback fires,
 * because the answers arrive asynchronously. The last test needs no request: it stores a chosen
 * server and reads it back from the settings.
 */
#include <gtest/gtest.h>

#include "Peers.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/serverlist/GameServerListProvider.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"

namespace {

class ServerListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs against an nginx
        // that did not start.
        ASSERT_TRUE(nginx_.ok());
        engine::FileUtils::getInstance()->setWritablePath(writable_.path());
        engine::UserDefault::getInstance()->reload();
        channelDir_ =
            nginx_.root() + QN::MarketChannelConfMgr::getInstance()->getMarketChannelName() + "/";
    }
    void publish(const std::string& name, const std::string& text) {
        testsupport::writeFile(channelDir_ + name, text);
    }

    struct ServerAnswer {
        int calls = 0;
        bool ok = false;
        GameServer server;
    };
    // Runs one request to its end. The callback writes into the local answer by reference, so the
    // provider and the answer both stay alive while the loop runs. On a timeout calls stays 0 and
    // ok stays false.
    ServerAnswer ask(const std::function<void(GameServerListProvider&,
                                              GameServerListProvider::ServerCallback)>& call) {
        ServerAnswer answer;
        GameServerListProvider provider(nginx_.url());
        call(provider, [&answer](bool ok, const GameServer& server) {
            ++answer.calls;
            answer.ok = ok;
            answer.server = server;
        });
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void.
        EXPECT_TRUE(peers::runUntil([&] { return answer.calls > 0; }));
        // A late second answer would arrive within a few frames.
        peers::runUntil([] { return false; }, 0.2);
        return answer;
    }

    peers::Nginx nginx_;
    testsupport::TempDir writable_;
    std::string channelDir_;
};

// In the second case "east" is converted, the 7 stops the conversion, and "late" is not reached:
// the callback gets false together with the one server already read. A missing "servers" key
// counts as success with an empty list, whereas text that is not JSON fails.
TEST_F(ServerListTest, ListConvertsUntilTheFirstNonObject) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<std::string> names;
    } cases[] = {
        {R"({"servers":[{"id":1,"name":"east","host":"10.0.0.1","port":3010,"state":"busy"},
                         {"id":2,"name":"west","host":"10.0.0.2","port":3011,"state":"down"}]})",
         true,
         {"east", "west"}},
        {R"({"servers":[{"id":1,"name":"east"},7,{"id":3,"name":"late"}]})", false, {"east"}},
        {R"({"other":1})", true, {}},
        {"not json", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        publish("serverlist.json", c.text);
        int calls = 0;
        bool ok = false;
        std::vector<std::string> names;
        GameServerListProvider provider(nginx_.url());
        provider.getGameServerList([&](bool success, const std::vector<GameServer>& servers) {
            ++calls;
            ok = success;
            for (const auto& s : servers) {
                names.push_back(s.name);
            }
        });
        ASSERT_TRUE(peers::runUntil([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(ServerListTest, OneServerByIdWithItsStateAndDefaults) {
    publish("server-4.json", R"({"id":4,"name":"north","host":"10.0.0.4","state":"crowded"})");
    const ServerAnswer answer = ask([](GameServerListProvider& provider, auto callback) {
        provider.getGameServer(4, callback);
    });
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.ok);
    // The file has no port, which gives -1. The state 5 is also what a server that was never
    // chosen shows.
    EXPECT_EQ(answer.server.toString(),
              "id : 4, name : north, host : 10.0.0.4, port : -1, state : 5");
    EXPECT_NE(nginx_.accessLog().find("GET /dev/server-4.json"), std::string::npos);
}

TEST_F(ServerListTest, RecommendedServerFailuresAnswerOnce) {
    struct Case {
        const char* text;  // nullptr: no file (404)
    } cases[] = {{nullptr}, {"[1,2]"}, {"{broken"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "404");
        // Removes what the previous case published; otherwise the 404 case would depend on its
        // place in the table. A file that is not there is no problem, as the result is ignored.
        std::remove((channelDir_ + "recommand.json").c_str());
        if (c.text != nullptr) {
            publish("recommand.json", c.text);
        }
        const ServerAnswer answer = ask([](GameServerListProvider& provider, auto callback) {
            provider.getRecommandGameServer(callback);
        });
        EXPECT_EQ(answer.calls, 1);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.server.id, -1);
    }
    publish("recommand.json",
            R"({"id":9,"name":"best","host":"10.0.0.9","port":3019,"state":"normal"})");
    const ServerAnswer answer = ask([](GameServerListProvider& provider, auto callback) {
        provider.getRecommandGameServer(callback);
    });
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.server.port, 3019);
    EXPECT_EQ(answer.server.state, GameServer::NORMAL);
}

TEST_F(ServerListTest, ChosenServerIsKeptInTheDeviceSettings) {
    GameServerListProvider provider(nginx_.url());
    const GameServer never = provider.getLastChooseServer();
    EXPECT_EQ(never.toString(), "id : -1, name : , host : , port : -1, state : 5");
    GameServer chosen;
    chosen.id = 3;
    chosen.name = "south";
    chosen.host = "10.0.0.3";
    chosen.port = 3013;
    chosen.state = GameServer::BUSY;
    provider.saveChooseServer(chosen);
    // Reloading the settings and asking through a new provider shows that the choice was stored,
    // not just remembered by the first provider.
    engine::UserDefault::getInstance()->reload();
    const GameServer kept = GameServerListProvider(nginx_.url()).getLastChooseServer();
    EXPECT_EQ(kept.toString(), "id : 3, name : south, host : 10.0.0.3, port : 3013, state : 5");
}

}  // namespace
