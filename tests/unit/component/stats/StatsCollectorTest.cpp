/*
 * Checks what the statistics collector writes to the analytics log, where each line is a JSON
 * object with a time, a call name and an argument array. The fixture resets the components and
 * points the writable path at a temporary folder, so a test sees its own calls alone. After
 * calling the collector, a test reads the log back as pairs of call and arguments and compares
 * them in order.
 */
#include <sstream>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "../FreshComponents.h"
#include "TempDir.h"
#include "component/stats/StatsCollector.h"
#include "component/stats/TalkingDataKit.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

struct Line {
    std::string call;
    std::string arguments;  // compact JSON of the argument array
};

class StatsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The collector remembers its account between calls, so without a reset one test's account
        // would carry over into the next.
        testsupport::resetComponents();
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
    }

    // The analytics log as (call, arguments) pairs.
    std::vector<Line> lines() const {
        std::vector<Line> result;
        std::istringstream in(testsupport::readFile(analytics::logPath()));
        std::string text;
        while (std::getline(in, text)) {
            // The line is parsed to prove that it is valid JSON and to get the call name. The
            // arguments are cut from the raw text instead, so that number forms such as 25.0 and
            // the order of keys stay part of the comparison.
            rapidjson::Document document;
            document.Parse(text.c_str());
            EXPECT_FALSE(document.HasParseError()) << text;
            EXPECT_TRUE(document["time"].IsInt64());
            // The 12 is the length of the searched text, quotes and colon included. The cut works
            // only while "arguments" is the last member of the line.
            std::string arguments = text.substr(text.find("\"arguments\":") + 12);
            arguments.pop_back();  // the closing brace of the line
            result.push_back({document["call"].GetString(), arguments});
        }
        return result;
    }

    testsupport::TempDir dir;
    // Fetched when the fixture is built, before SetUp() runs, so the reset has to leave this same
    // instance in use.
    QN::StatsCollector* stats = QN::StatsCollector::getInstance();
};

}  // namespace

TEST_F(StatsTest, ReportsBecomeTheKitCallsWithTheirArguments) {
    // The collector is given the total and the kit gets the price of one: 100 for 4 items is
    // logged as 25.0.
    stats->buyItemByVMoney("speed-up", 4, 100);
    // A lone number is sent as text under the key "param", so 3 becomes "3" and 2.5 becomes "2.5".
    // An event without parameters sends null.
    stats->event("floor", 3);
    stats->event("ads", "placement", "elevator");
    stats->event("price", 2.5);
    stats->event("plain");
    // The kit call puts price and currency before the amount. Currency purchases go under a fixed
    // name, items under their own, and the final 0 of the item purchase does not reach the log.
    stats->readyBuyVMoneyByTrueMoney("o1", 60, "sandbox", "CNY", 6);
    stats->readyBuyItemByTrueMoney("o2", "pack", 2, "sandbox", "CNY", 12, 0);
    stats->finishBill("o1");
    stats->onReward(5, "video");
    stats->startSceneLevel("m");
    stats->finishSceneLevel("m");
    stats->failSceneLevel("m");  // reports nothing
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"TDCCItem::onPurchase", R"(["speed-up",4,25.0])"},
        {"TDCCTalkingDataGA::onEvent", R"(["floor",{"param":"3"}])"},
        {"TDCCTalkingDataGA::onEvent", R"(["ads",{"placement":"elevator"}])"},
        {"TDCCTalkingDataGA::onEvent", R"(["price",{"param":"2.5"}])"},
        {"TDCCTalkingDataGA::onEvent", R"(["plain",null])"},
        {"TDCCVirtualCurrency::onChargeRequest", R"(["o1","虚拟币",6.0,"CNY",60.0,"sandbox"])"},
        {"TDCCVirtualCurrency::onChargeRequest", R"(["o2","pack",12.0,"CNY",2.0,"sandbox"])"},
        {"TDCCVirtualCurrency::onChargeSuccess", R"(["o1"])"},
        {"TDCCVirtualCurrency::onReward", R"([5.0,"video"])"},
        {"TDCCMission::onBegin", R"(["m"])"},
        {"TDCCMission::onCompleted", R"(["m"])"},
    };
    auto got = lines();
    // Stops the test on a different count, because the loop indexes both lists by the same i.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].call, expected[i].first) << i;
        EXPECT_EQ(got[i].arguments, expected[i].second) << i;
    }
}

TEST_F(StatsTest, TheFirstAccountIsKeptAndLevelNeedsAnAccount) {
    stats->setLevel(3);  // no account yet: ignored
    stats->setUserInfo("device-a", QN::GendarMale, 0, "");
    // The second call does not replace "device-a", but its age and gender are still applied:
    // setAccount appears once and setAge twice. The age 0 of the first call is passed on as it is.
    stats->setUserInfo("device-b", QN::GendarFemale, 30, "");
    stats->setLevel(4);
    std::vector<std::string> calls;
    std::string accounts;
    for (const auto& line : lines()) {
        calls.push_back(line.call + line.arguments);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{
                         R"(TDCCAccount::setAccount["device-a"])", R"(TDCCAccount::setAge[0])",
                         R"(TDCCAccount::setGender[1])", R"(TDCCAccount::setAccountType[11])",
                         R"(TDCCAccount::setAge[30])", R"(TDCCAccount::setGender[2])",
                         R"(TDCCAccount::setAccountType[11])", R"(TDCCAccount::setLevel[4])"}));
}

TEST_F(StatsTest, EventByStringTakesStringsAndNumbers) {
    // Numbers are cut towards zero before they become text: 2.9 gives "2" and -3.7 gives "-3". The
    // array and the boolean are dropped, and the keys come out sorted.
    stats->eventByString("json", R"({"a":"b","n":7,"f":2.9,"neg":-3.7,"skip":[1],"t":true})");
    std::vector<std::string> logLines;
    engine::setLogSink([&](const std::string& line) { logLines.push_back(line); });
    stats->eventByString("bad", "not json");
    // Valid JSON that is not an object is treated like unreadable text: one log line and no kit
    // call, which is why a single entry is expected below.
    stats->eventByString("bad", "[1]");
    engine::setLogSink({});
    auto got = lines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].arguments, R"(["json",{"a":"b","f":"2","n":"7","neg":"-3"}])");
    EXPECT_EQ(logLines,
              (std::vector<std::string>{"stats collector event json param parse failed.",
                                        "stats collector event json param parse failed."}));
}
