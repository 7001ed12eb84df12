/*
 * Checks how the advert switch is fetched and applied, with the test playing the host over the
 * recorded transport and a local HTTP server playing the service. The market name and the server's
 * reply are set before init(), because init() first asks the host for the version code and the
 * service request carries that code. Once the answer has been delivered, the tests read the
 * recorded request, the switch value, the chances and the log.
 */
#include "../../unit/component/bridge/RecordingTransport.h"
#include "LocalServer.h"
#include "component/ads/AdsHelper.h"
#include "component/ads/AdsRequest.h"
#include "component/market/MarketChannelConfMgr.h"

namespace {

rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d;
}

}  // namespace

class AdsSwitchTest : public BridgeTest {
  protected:
    // Runs init() against the server: answers the host's "getCode" and waits for the switch
    // request's answer to arrive.
    void initWith(const std::string& versionAnswer) {
        auto* ads = QN::AdsRequest::getInstance();
        ads->setServiceBaseUrl(server.url());
        // Counted before init(), as a test may call this helper several times: without it, a
        // request left from an earlier call would end the wait below at once.
        std::size_t before = server.requests().size();
        ads->init("zorv2");
        ASSERT_FALSE(host->async.empty());
        auto request = parse(host->async.back());
        ASSERT_STREQ(request["eventName"].GetString(), "getCode");
        // The answer carries the invokeId of the recorded request, which ties it to the call that
        // is waiting for the version code.
        answerFromHost(answer(request["invokeId"].GetInt(), versionAnswer));
        ASSERT_TRUE(runUntil([&] { return server.requests().size() > before; }));
        // A request seen by the server does not mean its answer has been handled yet, so this
        // second wait comes before a test reads the switch.
        ASSERT_TRUE(answersDelivered());
    }

    LocalServer server;
};

TEST_F(AdsSwitchTest, RequestCarriesTheQueryKeysAndTheHeader) {
    ASSERT_TRUE(server.ok());
    QN::MarketChannelConfMgr::getInstance()->setConfig("market.channel.name", "it market&x=1");
    server.reply(200, "{}");
    initWith(R"({"versionCode":12})");
    auto request = parsed(server.requests().back());
    EXPECT_STREQ(request["method"].GetString(), "GET");
    EXPECT_STREQ(request["path"].GetString(), "/view/adSwitch.php");
    const auto& query = request["query"];
    EXPECT_EQ(query.MemberCount(), 3u);  // the market's own "&x=1" stays inside its value
    EXPECT_STREQ(query["name"][0].GetString(), "zorv2");
    EXPECT_STREQ(query["market"][0].GetString(), "it market&x=1");
    EXPECT_STREQ(query["version"][0].GetString(), "12");
    EXPECT_STREQ(request["headers"]["Content-Type"].GetString(), "application/json; charset=utf-8");
}

TEST_F(AdsSwitchTest, AnswerSetsTheSwitchAndTheChances) {
    ASSERT_TRUE(server.ok());
    QN::MarketChannelConfMgr::getInstance()->setConfig("market.channel.name", "it-market");
    server.reply(200,
                 R"({"zorv2":{"it-market":12,"other":99},)"
                 R"("rand_android":{"zorv2":{"2":0,"4":80,"0":5,"x":7,"1":100},"else":{"3":1}}})");
    initWith(R"({"versionCode":12})");
    auto* ads = QN::AdsRequest::getInstance();
    EXPECT_EQ(ads->getSwitchValue(), 12);
    // Keys "0" and "x" are dropped. Kind 3 is absent from the "zorv2" section and comes out as 50;
    // the 1 under "else" is not used for it.
    EXPECT_EQ(ads->getChances(), (std::map<int, int>{{1, 100}, {2, 0}, {3, 50}, {4, 80}}));
    EXPECT_TRUE(logged("initRand type=4 value=80"));
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(ads->getIsShowAds());     // 12 >= 12 and kind 1 at 100 %
        EXPECT_FALSE(ads->isShowRandAds(2));  // 0 %: the elevator never offers a video
    }
    // A newer build than the service allows never shows adverts.
    initWith(R"({"versionCode":13})");
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(ads->getIsShowAds());
    }
}

TEST_F(AdsSwitchTest, FailuresKeepTheSwitchOrMarkTheMarketMissing) {
    ASSERT_TRUE(server.ok());
    QN::MarketChannelConfMgr::getInstance()->setConfig("market.channel.name", "it-market");
    struct Case {
        int status;
        const char* body;
        int expectedSwitch;
    };
    // The first two answers hold no usable JSON and leave the switch at 0. The other three parse
    // but give no number for "it-market" (another market, another app, the text "12"), which
    // yields -1.
    const Case cases[] = {
        {200, "not json", 0},
        {500, "", 0},
        {200, R"({"zorv2":{"another-market":5}})", -1},
        {200, R"({"somethingElse":1})", -1},
        {200, R"({"zorv2":{"it-market":"12"}})", -1},
    };
    for (const auto& c : cases) {
        server.reply(c.status, c.body);
        // This host answer has no versionCode, and the version code then reads 10000.
        initWith("{}");
        EXPECT_EQ(QN::AdsRequest::getInstance()->getSwitchValue(), c.expectedSwitch) << c.body;
        EXPECT_EQ(QN::AdsHelper::getInstance()->getVersionCode(), 10000);
    }
}

TEST_F(AdsSwitchTest, IosKeepsItsDefaultWhenNoServiceAnswers) {
    QN::MarketChannelConfMgr::getInstance()->setConfig("market.channel.name", "ios");
    auto* ads = QN::AdsRequest::getInstance();
    // initWith() does not fit here, since it waits for a request to reach the server; with nothing
    // listening on this port, the log line marks the end of the attempt.
    const testsupport::ClosedPort closed;
    ads->setServiceBaseUrl("http://127.0.0.1:" + std::to_string(closed.port()));
    ads->init("zorv2");
    auto request = parse(host->async.back());
    answerFromHost(answer(request["invokeId"].GetInt(), R"({"versionCode":12})"));
    ASSERT_TRUE(runUntil([&] { return logged("ads switch: no usable answer"); }));
    EXPECT_EQ(ads->getSwitchValue(), 100);
    EXPECT_TRUE(ads->getIsShowAds());
}
