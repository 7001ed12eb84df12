/*
 * Follows a purchase from the game to a host that is replaced by a recording transport. Each pay()
 * sends one JSON message with an invoke id, and the answer fed back under that id reaches the
 * callback given with the purchase. The tests cover the channel name asked for at launch, the
 * exact text sent, what counts as success, and answers that arrive out of order.
 */
#include "../bridge/RecordingTransport.h"
#include "component/pay/Pay.h"

namespace {

// Calls are counted, not just flagged, so a callback that never runs and one that runs twice both
// show up.
struct Result {
    int calls = 0;
    bool success = false;
    std::string message, outerTid;
};

// serverId and extension are left unset on purpose of the text comparison below, where they appear
// as empty strings.
QN::PayInfo sixYuan() {
    QN::PayInfo info;
    info.tradeId = "towerfair2_dev_1700000000";
    info.productId = "diamond_60";
    info.productName = "60 diamonds";
    info.price = 6;
    info.count = 1;
    info.uid = "0123";
    info.roleLevel = 1;
    info.roleBalance = 1.0;
    return info;
}

}  // namespace

using PayTest = BridgeTest;

TEST_F(PayTest, ChannelNameIsDevUntilTheLaunchAsksTheHost) {
    EXPECT_EQ(QN::Pay::getInstance()->getChannelName(), "dev");
    // The answer has to be in place before the launch, because the question is asked synchronously
    // there.
    host->syncAnswers["payChannelName"] = "sandbox";
    QN::Pay::getInstance()->applicationDidFinishLaunching();
    EXPECT_EQ(QN::Pay::getInstance()->getChannelName(), "sandbox");
    // The name was read twice but the host was asked once, so getChannelName() returns a stored
    // value and sends nothing itself.
    ASSERT_EQ(host->sync.size(), 1u);
    EXPECT_EQ(parse(host->sync[0])["eventName"].GetString(), std::string("payChannelName"));
}

TEST_F(PayTest, PurchaseIsSentWithItsFieldsInOrder) {
    // Even without a callback the purchase takes an invoke id. The whole text is compared, uneven
    // spaces included: price is a floating-point field and prints as 6.0, while count prints as 1.
    // The id 1 relies on the counter starting afresh for this test.
    QN::Pay::getInstance()->pay(sixYuan(), nullptr);
    ASSERT_EQ(host->async.size(), 1u);
    EXPECT_EQ(host->async[0],
              R"({"eventName":"payPay","state":0, "data":{"tradeId":"towerfair2_dev_1700000000",)"
              R"("productId":"diamond_60","productName":"60 diamonds","price":6.0,"count":1,)"
              R"("uid":"0123","roleLevel":1,"roleBalance":1.0,"serverId":"","extension":""}, )"
              R"("invokeId":1})");
}

TEST_F(PayTest, OnlyTheExactTextTrueIsASuccess) {
    struct Case {
        const char* answer;
        bool success;
        const char* message;
        const char* outerTid;
    };
    // A JSON boolean true, "True" and "1" are all failures. Missing texts arrive as empty strings,
    // and an array in place of the object is a failure too, yet the callback still runs.
    const Case cases[] = {
        {R"({"isSuccess":"true","msg":"ok","outerTid":"SB-1"})", true, "ok", "SB-1"},
        {R"({"isSuccess":"True","msg":"m","outerTid":"t"})", false, "m", "t"},
        {R"({"isSuccess":"1"})", false, "", ""},
        {R"({"isSuccess":true})", false, "", ""},
        {R"({"msg":"no verdict"})", false, "no verdict", ""},
        {R"({"isSuccess":"false","msg":"declined"})", false, "declined", ""},
        {R"([])", false, "", ""},
    };
    for (const auto& c : cases) {
        Result result;
        QN::Pay::getInstance()->pay(sixYuan(),
                                    [&](bool ok, const std::string& m, const std::string& t) {
                                        ++result.calls;
                                        result.success = ok;
                                        result.message = m;
                                        result.outerTid = t;
                                    });
        // The counter holds the id of the latest call, so it must be read after pay() and before
        // anything else is sent.
        answerFromHost(answer(NativeInvoker::getInstance()->getInvokeCounter(), c.answer));
        EXPECT_EQ(result.calls, 1) << c.answer;
        EXPECT_EQ(result.success, c.success) << c.answer;
        EXPECT_EQ(result.message, c.message) << c.answer;
        EXPECT_EQ(result.outerTid, c.outerTid) << c.answer;
    }
    // A failed state is a failed purchase with empty texts, whatever the data says.
    Result failed;
    QN::Pay::getInstance()->pay(sixYuan(), [&](bool ok, const std::string& m, const std::string&) {
        ++failed.calls;
        failed.success = ok;
        failed.message = m;
    });
    answerFromHost(answer(NativeInvoker::getInstance()->getInvokeCounter(),
                          R"({"isSuccess":"true","msg":"x"})", 3));
    EXPECT_EQ(failed.calls, 1);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.message, "");
}

TEST_F(PayTest, TwoPurchasesGetConsecutiveIdsAndTheirOwnAnswers) {
    Result first, second;
    // Builds a callback tied by reference to one Result, so that Result has to outlive the answer.
    auto into = [](Result& r) {
        return [&r](bool ok, const std::string& m, const std::string& t) {
            ++r.calls;
            r.success = ok;
            r.message = m;
            r.outerTid = t;
        };
    };
    QN::Pay::getInstance()->pay(sixYuan(), into(first));
    QN::Pay::getInstance()->pay(sixYuan(), into(second));
    // The ids are taken from the recorded messages, since the counter knows just the latest one.
    int id1 = parse(host->async[0])["invokeId"].GetInt();
    int id2 = parse(host->async[1])["invokeId"].GetInt();
    EXPECT_EQ(id2, id1 + 1);
    // The second purchase is answered first. If answers were matched by arrival and not by id, "A"
    // and "B" would land in each other's Result.
    answerFromHost(answer(id2, R"({"isSuccess":"true","outerTid":"B"})"));
    answerFromHost(answer(id1, R"({"isSuccess":"false","outerTid":"A"})"));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.outerTid, "A");
    EXPECT_FALSE(first.success);
    EXPECT_EQ(second.outerTid, "B");
    EXPECT_TRUE(second.success);
}
