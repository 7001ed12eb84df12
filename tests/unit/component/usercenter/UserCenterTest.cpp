/*
 * Tests the user center in both directions over a recording bridge. Events from the host go in
 * through requestFromHost() and come out as calls on a single listener, with their text taken from
 * the event's data. In the other direction, yes-or-no questions read the host's prepared answers,
 * and login and logout requests are checked as recorded messages. The user center is a singleton,
 * so the fixture detaches the listener before and after each test.
 */
#include "../bridge/RecordingTransport.h"
#include "component/usercenter/UserCenter.h"

namespace {

// Flattens each callback into one string, so a single vector shows which one ran, with what text
// and in what order.
class RecordingListener : public QN::UserCenterListener {
  public:
    void onInited(bool success) override {
        calls.push_back(std::string("inited:") + (success ? "1" : "0"));
    }
    void onLogin(const std::string& uid) override { calls.push_back("login:" + uid); }
    void onLoginCancel() override { calls.push_back("cancel"); }
    void onLogout() override { calls.push_back("logout"); }
    void onLoginError(const std::string& m) override { calls.push_back("loginError:" + m); }
    void onLogoutError(const std::string& m) override { calls.push_back("logoutError:" + m); }
    std::vector<std::string> calls;
};

// The data is pasted in without quotes, so it must be JSON itself. The state is fixed at 0; an
// event with another state has to be written out in full.
std::string hostEvent(const std::string& name, const std::string& data, int id = 4) {
    return R"({"eventName":")" + name + R"(","state":0,"data":)" + data + R"(,"invokeId":)" +
           std::to_string(id) + "}";
}

}  // namespace

class UserCenterTest : public BridgeTest {
  protected:
    void SetUp() override {
        // The base goes first so that the recording host is in place before the launch, which may
        // already use the bridge.
        BridgeTest::SetUp();
        QN::UserCenter::getInstance()->setListener(nullptr);
        QN::UserCenter::getInstance()->applicationDidFinishLaunching();
    }
    void TearDown() override {
        // The listeners are local objects of the tests, so the singleton must not carry their
        // address into the next test.
        QN::UserCenter::getInstance()->setListener(nullptr);
        BridgeTest::TearDown();
    }
};

TEST_F(UserCenterTest, HostEventsReachTheListenerAndAreNeverAnswered) {
    struct Case {
        std::string message;
        const char* call;
    };
    // Only the exact text "true" counts as inited, and a missing uid arrives as an empty one. In
    // the last case the state is 1: the login is still reported, but its data is ignored, so "x"
    // does not get through.
    const Case cases[] = {
        {hostEvent("userCenterOnInited", R"({"isSuccess":"true"})"), "inited:1"},
        {hostEvent("userCenterOnInited", R"({"isSuccess":"TRUE"})"), "inited:0"},
        {hostEvent("userCenterOnLogin", R"({"uid":"player-7"})"), "login:player-7"},
        {hostEvent("userCenterOnLogin", "{}"), "login:"},
        {hostEvent("userCenterOnLoginCancel", "{}"), "cancel"},
        {hostEvent("userCenterOnLogout", "{}"), "logout"},
        {hostEvent("userCenterOnLoginError", R"({"msg":"no network"})"), "loginError:no network"},
        {hostEvent("userCenterOnLogoutError", R"({"msg":"busy"})"), "logoutError:busy"},
        {R"({"eventName":"userCenterOnLogin","state":1,"data":{"uid":"x"},"invokeId":1})",
         "login:"},
    };
    RecordingListener listener;
    QN::UserCenter::getInstance()->setListener(&listener);
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison also proves that one event makes exactly one
        // call.
        listener.calls.clear();
        requestFromHost(c.message);
        EXPECT_EQ(listener.calls, std::vector<std::string>{c.call}) << c.message;
    }
    // The events carry invoke ids, yet nothing is sent back for them.
    EXPECT_TRUE(host->answers.empty());
}

TEST_F(UserCenterTest, EventsBeforeAListenerDoNothing) {
    // An event without a listener is dropped, not queued: attaching one afterwards delivers
    // nothing.
    requestFromHost(hostEvent("userCenterOnLogin", R"({"uid":"early"})"));
    RecordingListener listener;
    QN::UserCenter::getInstance()->setListener(&listener);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_TRUE(host->answers.empty());
}

TEST_F(UserCenterTest, SyncQuestionsNeedTheExactTextTrue) {
    struct Case {
        const char* answer;  // nullptr: the host returns no string
        bool expected;
    };
    const Case cases[] = {{"true", true}, {"TRUE", false}, {"True", false},
                          {"1", false},   {"", false},     {nullptr, false}};
    auto* center = QN::UserCenter::getInstance();
    for (const auto& c : cases) {
        // Without this, the null case would be served the answer of the case before it.
        host->syncAnswers.clear();
        if (c.answer != nullptr) {
            host->syncAnswers["userCenterIsLogin"] = c.answer;
            host->syncAnswers["userCenterIsSupport"] = c.answer;
        }
        EXPECT_EQ(center->isLogin(), c.expected) << (c.answer ? c.answer : "null");
        EXPECT_EQ(center->isSupport(), c.expected) << (c.answer ? c.answer : "null");
    }
}

TEST_F(UserCenterTest, LoginAndLogoutAreFireAndForget) {
    QN::UserCenter::getInstance()->showLogin();
    QN::UserCenter::getInstance()->loginout();
    ASSERT_EQ(host->async.size(), 2u);
    // An invoke id of 0 goes with a call that has no callback; the pending count at the end
    // confirms that no answer is awaited.
    EXPECT_EQ(host->async[0],
              R"({"eventName":"userCenterShowLogin","state":0, "data":{}, "invokeId":0})");
    EXPECT_EQ(parse(host->async[1])["eventName"].GetString(), std::string("userCenterLogout"));
    EXPECT_EQ(NativeInvoker::getInstance()->getPendingCallbackCount(), 0u);
}
