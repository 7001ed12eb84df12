/*
 * Checks the commander client and WeakClient against an HTTP server in a child process. Each test
 * sets the server's reply, triggers a request, turns the main loop until the answer has been
 * handled, and then compares the logged request and the state on the client's side. The reply has
 * to be set before the request goes out, because the server holds one current reply and no queue
 * of them.
 */
#include "../../unit/component/bridge/RecordingTransport.h"
#include "LocalServer.h"
#include "component/bridge/PlatFormInfo.h"
#include "component/commander/CommanderClient.h"
#include "component/market/MarketChannelConfMgr.h"

namespace {

rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d;
}

}  // namespace

class CommanderTest : public BridgeTest {
  protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // Fixed values, because the login test compares the request body as one whole string; a
        // value that varied by machine would break it.
        PlatFormInfo::getInstance()->setInfo("other_id", "abc");
        QN::MarketChannelConfMgr::getInstance()->setConfig("market.channel.name", "it-market");
    }
    // Waits for the server to have `count` requests and for their answers to be handled.
    bool waitForRequests(std::size_t count) {
        // A logged request proves only that the server received it. The second wait makes sure
        // that the client's callback has run too, and && skips it if the requests never came.
        return runUntil([&] { return server.requests().size() >= count; }) && answersDelivered();
    }
    LocalServer server;
};

TEST_F(CommanderTest, LoginTakesTheUidAndPaymentsAreReported) {
    ASSERT_TRUE(server.ok());
    auto* weak = WeakClient::getInstance();
    // A payment before any login answer sends nothing.
    weak->onPaySuccess(3, 6.0f, 0);

    server.reply(200, R"({"__state":200,"uid":77})");
    weak->initWithBaseUrl(server.url() + "/action", "1.4.2");
    ASSERT_TRUE(waitForRequests(1));
    auto login = parsed(server.requests()[0]);
    EXPECT_STREQ(login["method"].GetString(), "POST");
    EXPECT_STREQ(login["path"].GetString(), "/action");
    // Compared as text, so member order counts: the command's own fields first, __action last.
    EXPECT_EQ(std::string(login["body"].GetString()),
              R"(cmd={"deviceId":"900150983cd24fb0d6963f7d28e17f72","market":"it-market",)"
              R"("version":"1.4.2","os":"android","__action":"user.userLogin"})");
    EXPECT_EQ(weak->getUserId(), 77);
    EXPECT_TRUE(logged(R"(commander client: {"__state":200,"uid":77})"));

    server.reply(200, R"({"__state":200})");
    weak->onPaySuccess(3, 6.0f, 0);
    ASSERT_TRUE(waitForRequests(2));
    // The uid is the 77 from the login answer. Index 1 also shows that the early payment was not
    // sent, since the login stands at index 0.
    EXPECT_EQ(std::string(parsed(server.requests()[1])["body"].GetString()),
              R"(cmd={"payFor":3,"price":6.0,"channel":"dev","market":"it-market","uid":77,)"
              R"("__action":"pay.paySuccess"})");
}

TEST_F(CommanderTest, AnswersWithoutAStateAre401AndOtherStatesPassThrough) {
    ASSERT_TRUE(server.ok());
    struct Case {
        int httpStatus;
        const char* body;
        int status;
        bool hasDocument;
    };
    // The state in the body decides, not the HTTP status: __state 500 gives 500 under HTTP 200 and
    // HTTP 500 alike. A string "200" or a bare array counts as no state.
    const Case cases[] = {
        {200, R"({"__state":200,"uid":5})", 200, true},
        {200, R"({"__state":500,"msg":"down"})", 500, true},
        {500, R"({"__state":500})", 500, true},
        {200, "", 401, false},
        {200, "<html>", 401, false},
        {200, R"({"uid":5})", 401, false},
        {200, R"({"__state":"200"})", 401, false},
        {200, "[200]", 401, false},
    };
    auto client = CommanderClient::create(server.url() + "/action");
    // The server's log grows over the whole loop, so the count waited for is a running total.
    std::size_t sent = 0;
    for (const auto& c : cases) {
        server.reply(c.httpStatus, c.body);
        // No case expects -1, so it marks a callback that has not run.
        int status = -1;
        bool hasDocument = false;
        rapidjson::Document command;
        command.SetObject();
        client->request("test.echo", command, [&](int s, const rapidjson::Document* answer) {
            status = s;
            hasDocument = answer != nullptr;
        });
        ASSERT_TRUE(waitForRequests(++sent));
        ASSERT_NE(status, -1);
        EXPECT_EQ(status, c.status) << c.body;
        EXPECT_EQ(hasDocument, c.hasDocument) << c.body;
    }
    EXPECT_TRUE(logged("commander: not found __state field."));
}

TEST_F(CommanderTest, AFailedLoginLeavesTheUserIdAtZero) {
    ASSERT_TRUE(server.ok());
    // The uid is there to show that it is ignored when the state is not 200.
    server.reply(200, R"({"__state":500,"uid":9})");
    WeakClient::getInstance()->initWithBaseUrl(server.url() + "/action", "1.0");
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(WeakClient::getInstance()->getUserId(), 0);
    // Not logged in: payment reports are dropped.
    WeakClient::getInstance()->onPaySuccess(1, 1.0f, 0);
    // A dropped report gives nothing to wait for. Once this later request is answered, a report
    // that had gone out would be in the log as well.
    ASSERT_TRUE(answersDelivered());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CommanderTest, AnUnreachableServiceIs401) {
    int status = -1;
    rapidjson::Document command;
    command.SetObject();
    const testsupport::ClosedPort closed;
    // -2 would mean that a document came with the failure, so the single check for 401 also proves
    // that the pointer was null.
    CommanderClient::create("http://127.0.0.1:" + std::to_string(closed.port()) + "/action")
        ->request("user.userLogin", command,
                  [&](int s, const rapidjson::Document* answer) { status = answer ? -2 : s; });
    ASSERT_TRUE(runUntil([&] { return status != -1; }));
    EXPECT_EQ(status, 401);
}
