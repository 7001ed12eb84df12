/*
 * Pins down the message protocol between NativeInvoker and the host: exact text, ids, threads,
 * size limits and the answers given when something fails. Native requests go out through the
 * recording transport and their callbacks wait, keyed by invokeId, until an answer arrives and the
 * director takes a step. Host requests run the other way, through a listener and its Reply into
 * host->answers. The last two tests cover PlatFormInfo and QNJniHelper without the bridge fixture.
 */
#include <thread>

#include "RecordingTransport.h"
#include "component/bridge/PlatFormInfo.h"
#include "component/bridge/QNJniHelper.h"
#include "component/core/IDGenerator.h"

namespace {

NativeInvoker* bridge() {
    return NativeInvoker::getInstance();
}

// The caller must keep the returned document in a variable while a request uses it, since the
// bridge functions take its address.
rapidjson::Document object(const char* json) {
    rapidjson::Document document;
    document.Parse(json);
    return document;
}

}  // namespace

TEST_F(BridgeTest, InvokeIdsCountOnlyRequestsWithACallback) {
    auto ignore = [](const rapidjson::Value*) {};
    bridge()->invokeNativeAsync("a", nullptr, ignore);
    bridge()->invokeNativeAsync("b", nullptr, ignore);
    bridge()->invokeNativeAsync("c", nullptr, nullptr);
    bridge()->invokeNativeAsync("d", nullptr, ignore);
    ASSERT_EQ(host->async.size(), 4u);
    // "a" and "b" take ids 1 and 2. "c" has no callback, so it repeats the current counter, 2,
    // without raising it, and "d" then gets 3.
    const int expected[] = {1, 2, 2, 3};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(parse(host->async[i])["invokeId"].GetInt(), expected[i]) << host->async[i];
    }
    EXPECT_EQ(bridge()->getInvokeCounter(), 3);
    EXPECT_EQ(bridge()->getPendingCallbackCount(), 3u);
}

TEST_F(BridgeTest, MessagesHaveTheExactTextWithItsBlanks) {
    auto ignore = [](const rapidjson::Value*) {};
    bridge()->invokeNativeAsync("p", nullptr, ignore);
    bridge()->invokeNativeAsync("p", nullptr, ignore);
    bridge()->invokeNativeAsync("p", nullptr, ignore);
    bridge()->invokeNativeAsync("x", nullptr, nullptr);
    // The blanks stand before "data" and "invokeId" but not before "state". The id is 3 because
    // three requests with callbacks went before and this one has none.
    EXPECT_EQ(host->async.back(), R"({"eventName":"x","state":0, "data":{}, "invokeId":3})");

    // The blanks inside this source text are gone from the result: data is written out again from
    // the parsed value, not copied.
    auto data = object(R"({ "a" : [1, 2.5, "t"], "b": {} })");
    EXPECT_EQ(NativeInvoker::formatJson("y", &data, 9),
              R"({"eventName":"y","state":0, "data":{"a":[1,2.5,"t"],"b":{}}, "invokeId":9})");
}

TEST_F(BridgeTest, SyncRequestsCarryMinusOneAndNullGivesEmpty) {
    host->syncAnswers["gameVersion"] = "1.2.3";
    EXPECT_EQ(bridge()->invokeNativeSync("gameVersion", nullptr), "1.2.3");
    // The table has no entry for this name, so the transport reports null, which the bridge turns
    // into an empty string.
    EXPECT_EQ(bridge()->invokeNativeSync("unknown", nullptr), "");
    ASSERT_EQ(host->sync.size(), 2u);
    EXPECT_EQ(host->sync[0], R"({"eventName":"gameVersion","state":0, "data":{}, "invokeId":-1})");
    EXPECT_EQ(bridge()->getInvokeCounter(), 0);
}

TEST_F(BridgeTest, AnswerRunsItsCallbackOnceOnTheMainThread) {
    int calls = 0;
    std::thread::id ranOn;
    std::string seen;
    bridge()->invokeNativeAsync("payPay", nullptr, [&](const rapidjson::Value* data) {
        ++calls;
        ranOn = std::this_thread::get_id();
        seen = data != nullptr && data->HasMember("k") ? (*data)["k"].GetString() : "<none>";
    });
    // The host answers from a thread of its own; nothing runs until the main loop turns.
    std::thread javaThread([&] { bridge()->receiveJavaAnswer(answer(1, R"({"k":"v"})")); });
    // Joining first means the answer has fully arrived, so a count of 0 shows that it was queued
    // and not run on the other thread.
    javaThread.join();
    EXPECT_EQ(calls, 0);
    engine::Director::getInstance()->step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(seen, "v");

    // The first answer used up the callback for id 1, so a repeated answer finds nothing to run.
    answerFromHost(answer(1, R"({"k":"again"})"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bridge()->getPendingCallbackCount(), 0u);
}

TEST_F(BridgeTest, AnswersReachOnlyTheirOwnCallbackAndFailuresCarryNoData) {
    struct Case {
        std::string message;
        int id;
        bool expectData;
    };
    std::map<int, int> calls;
    std::map<int, bool> hadData;
    for (int i = 1; i <= 4; ++i) {
        // i is captured by value, since each callback must keep its own number after the loop has
        // moved on. Requests 1 to 4 get the ids 1 to 4 on the fresh bridge.
        bridge()->invokeNativeAsync("e", nullptr, [&, i](const rapidjson::Value* data) {
            ++calls[i];
            hadData[i] = data != nullptr;
        });
    }
    // The answers come out of order, 3 before 2, so a match by position instead of by id would
    // show up in the counts.
    const Case cases[] = {
        {answer(3, "{}"), 3, true},
        {answer(2, R"({"isSuccess":"true"})", 1), 2, false},        // a failed state drops the data
        {R"({"eventName":"e","data":{},"invokeId":4})", 4, false},  // no state: not a success
        {answer(99, "{}"), 99, false},                              // nobody waits for 99
        {"{broken", 0, false},                                      // dropped
    };
    for (const auto& c : cases) {
        answerFromHost(c.message);
    }
    // A key exists only if its callback ran. Request 1 was never answered and is missing, and the
    // answer for 99 added nothing.
    EXPECT_EQ(calls, (std::map<int, int>{{2, 1}, {3, 1}, {4, 1}}));
    EXPECT_TRUE(hadData[3]);
    EXPECT_FALSE(hadData[2]);
    EXPECT_FALSE(hadData[4]);
    EXPECT_TRUE(logged("not a JSON object"));
}

TEST_F(BridgeTest, HostRequestWithoutListenerIsAnsweredWithEmptyObject) {
    requestFromHost(R"({"eventName":"nobodyListens","state":0,"data":{"x":1},"invokeId":17})");
    // The host gets a reply even when no listener exists, under the name and id it sent.
    ASSERT_EQ(host->answers.size(), 1u);
    EXPECT_EQ(host->answers[0],
              R"({"eventName":"nobodyListens","state":0, "data":{}, "invokeId":17})");
}

TEST_F(BridgeTest, ListenerGetsDataAndMayReplyLater) {
    NativeInvoker::Reply saved;
    std::string got;
    bridge()->addAsyncListener("ask", [&](const rapidjson::Value* data, NativeInvoker::Reply r) {
        got = (*data)["q"].GetString();
        // The Reply outlives the listener call and remembers the event name and id 5, so it can be
        // used after the frame is over.
        saved = std::move(r);
    });
    // A second listener for the same name is not taken.
    bridge()->addAsyncListener(
        "ask", [&](const rapidjson::Value*, NativeInvoker::Reply) { got = "second"; });
    requestFromHost(R"({"eventName":"ask","state":0,"data":{"q":"why"},"invokeId":5})");
    EXPECT_EQ(got, "why");
    EXPECT_TRUE(host->answers.empty());
    auto reply = object(R"({"a":"because"})");
    // No step follows: a reply given on the main thread reaches the transport before the call
    // returns.
    saved(&reply);
    ASSERT_EQ(host->answers.size(), 1u);
    EXPECT_EQ(host->answers[0],
              R"({"eventName":"ask","state":0, "data":{"a":"because"}, "invokeId":5})");

    // With its listener gone, the name falls back to the empty answer. Removing a name that was
    // never registered is ignored.
    bridge()->removeAsyncListener("ask");
    bridge()->removeAsyncListener("never-registered");
    requestFromHost(R"({"eventName":"ask","state":0,"data":{},"invokeId":6})");
    EXPECT_EQ(host->answers.back(), R"({"eventName":"ask","state":0, "data":{}, "invokeId":6})");
}

TEST_F(BridgeTest, UnparsableRequestIsAnsweredWithItsTextAsValidJson) {
    const std::string texts[] = {
        "not json", R"({"eventName":"cut)", "say \"hi\" \\ back\nslash\t\x01",
        "[1,2]",  // JSON, but not a message
        "",
    };
    for (const auto& text : texts) {
        host->answers.clear();
        requestFromHost(text);
        ASSERT_EQ(host->answers.size(), 1u) << text;
        auto reply = parse(host->answers[0]);
        ASSERT_FALSE(reply.HasParseError()) << host->answers[0];
        // The text comes back as the event name, so its quotes, backslashes and control characters
        // must be escaped on the way out and parse back to the same bytes.
        EXPECT_EQ(reply["eventName"].GetString(), text);
        EXPECT_EQ(reply["invokeId"].GetInt(), -2);
        EXPECT_TRUE(reply["data"].IsObject());
    }
    // Too long to echo whole, even of control characters that escape six times over: answered
    // with its beginning, cut between characters.
    for (const std::string& text :
         {std::string(9000, '\x01'), "x" + std::string(6000, 'e') + "\xc3\xa9"}) {
        host->answers.clear();
        std::string withWide = text;
        // The two bytes of this character fall on both sides of the limit, the first at index
        // kMaxEchoedBytes - 1 and the second just past it. A plain cut would leave half a
        // character, so the echo must end one byte earlier.
        withWide.insert(NativeInvoker::kMaxEchoedBytes - 1, "\xc3\xa9");
        requestFromHost(withWide);
        ASSERT_EQ(host->answers.size(), 1u);
        EXPECT_LE(host->answers[0].size(), NativeInvoker::kMaxMessageBytes);
        auto reply = parse(host->answers[0]);
        ASSERT_FALSE(reply.HasParseError());
        EXPECT_EQ(reply["eventName"].GetString(),
                  withWide.substr(0, NativeInvoker::kMaxEchoedBytes - 1));
        EXPECT_EQ(reply["invokeId"].GetInt(), -2);
    }
}

TEST_F(BridgeTest, EventNamesFromTheHostAreEscapedInAnswers) {
    // The parsed name holds real quotes and a backslash. Pasted into the answer unescaped, they
    // would end the string early and break the JSON.
    requestFromHost(R"({"eventName":"odd \"name\" \\","state":0,"data":{},"invokeId":2})");
    ASSERT_EQ(host->answers.size(), 1u);
    auto reply = parse(host->answers[0]);
    ASSERT_FALSE(reply.HasParseError()) << host->answers[0];
    EXPECT_STREQ(reply["eventName"].GetString(), "odd \"name\" \\");
}

TEST_F(BridgeTest, OversizedMessagesAreRefusedNeverCut) {
    const std::string big(5000, 'z');
    auto bigData = object(("{\"blob\":\"" + big + "\"}").c_str());

    // Native request: not sent, its callback learns of the failure on the main thread.
    int failures = 0;
    // Counts only calls with null data. The failure is queued like an ordinary answer, so the
    // count stays 0 until the director steps.
    bridge()->invokeNativeAsync("payPay", &bigData,
                                [&](const rapidjson::Value* data) { failures += data == nullptr; });
    EXPECT_TRUE(host->async.empty());
    EXPECT_EQ(failures, 0);
    engine::Director::getInstance()->step();
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(logged("longer than 4095"));

    // A synchronous caller has no callback, so it learns of the refusal from the empty string, and
    // nothing reaches the transport.
    EXPECT_EQ(bridge()->invokeNativeSync("gameVersion", &bigData), "");
    EXPECT_TRUE(host->sync.empty());

    // Native answer: replaced by a failure answer under the same name and id.
    bridge()->invokeAsyncByNativeCallback("ask", 8, &bigData);
    ASSERT_EQ(host->answers.size(), 1u);
    EXPECT_EQ(host->answers[0], R"({"eventName":"ask","state":1, "data":{}, "invokeId":8})");

    // Host request: refused with a failure answer; the listener never sees it.
    bool listened = false;
    bridge()->addAsyncListener(
        "ask", [&](const rapidjson::Value*, NativeInvoker::Reply) { listened = true; });
    requestFromHost(R"({"eventName":"ask","state":0,"data":{"blob":")" + big +
                    R"("},"invokeId":9})");
    EXPECT_FALSE(listened);
    // The name and id are still taken from the refused message, so the host can match the failure
    // to its request 9.
    EXPECT_EQ(host->answers.back(), R"({"eventName":"ask","state":1, "data":{}, "invokeId":9})");

    // Host answer: its callback runs once, as a failure.
    bool hadData = true;
    int calls = 0;
    bridge()->invokeNativeAsync("e", nullptr, [&](const rapidjson::Value* data) {
        ++calls;
        hadData = data != nullptr;
    });
    // The counter still holds the id just given to "e", as no other request with a callback was
    // made in between.
    answerFromHost(answer(bridge()->getInvokeCounter(), "{\"blob\":\"" + big + "\"}"));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(hadData);

    // An unparsable request too long to echo back whole still gets its error answer.
    host->answers.clear();
    requestFromHost(big);
    ASSERT_EQ(host->answers.size(), 1u);
    EXPECT_NE(host->answers[0].find("\"invokeId\":-2"), std::string::npos);

    // Exactly 4095 bytes still goes.
    std::string name(
        4095 - std::string(R"({"eventName":"","state":0, "data":{}, "invokeId":1})").size(), 'n');
    // The fixed text is 51 bytes with a one-digit id, so the name has 4044 letters and the message
    // is exactly 4095 bytes. A two-digit id would push it over the limit.
    bridge()->invokeNativeAsync(name, nullptr, [](const rapidjson::Value*) {});
    ASSERT_FALSE(host->async.empty());
    EXPECT_EQ(host->async.back().size(), 4095u);
}

TEST_F(BridgeTest, HostSyncRequestsHaveNoListenersByDefault) {
    EXPECT_EQ(bridge()->invokeSyncByNative(R"({"eventName":"x","state":0,"data":{},"invokeId":1})"),
              "");
    // An unreadable request and an unknown name look the same to the host, an empty string. With a
    // listener, its return value goes straight back without a step.
    EXPECT_EQ(bridge()->invokeSyncByNative("garbage"), "");
    bridge()->addSyncListener(
        "echo", [](const rapidjson::Value* data) { return std::string((*data)["v"].GetString()); });
    EXPECT_EQ(bridge()->invokeSyncByNative(
                  R"({"eventName":"echo","state":0,"data":{"v":"ok"},"invokeId":1})"),
              "ok");
}

TEST(PlatFormInfoTest, UnknownKeysAreEmptyAndDeviceIdIsTheDigestOfOtherId) {
    EXPECT_EQ(PlatFormInfo::getInstance()->getInfo("no-such-key"), "");
    PlatFormInfo::getInstance()->setInfo("other_id", "");
    EXPECT_EQ(QN::IDGenerator::getDeviceUUID(), "");
    PlatFormInfo::getInstance()->setInfo("other_id", "abc");
    // This is the MD5 digest of "abc" in lower-case hex; the next line checks that asking again
    // gives the same id.
    EXPECT_EQ(QN::IDGenerator::getDeviceUUID(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(QN::IDGenerator::getDeviceUUID(), QN::IDGenerator::getDeviceUUID());
}

namespace {

class ResultTarget : public engine::Ref {
  public:
    void onResult(const std::string& result) { results.push_back(result); }
    std::vector<std::string> results;
};

}  // namespace

TEST(QNJniHelperTest, PendingTargetIsCalledOnceAndLateResultsAreDropped) {
    QNJniHelper::cb("nobody waits");  // nothing pending: nothing happens
    ResultTarget target;
    // Without a VM the Java call itself is skipped, but the reply target is still set.
    engine::setLogSink([](const std::string&) {});
    // onResult belongs to the derived class, so its member pointer needs the explicit cast to the
    // handler type. The call through it is valid because target really is a ResultTarget.
    QNJniHelper::call(&target, static_cast<QNJniHelper::ResultHandler>(&ResultTarget::onResult),
                      "com/example/Nope", "m", {});
    engine::setLogSink({});
    QNJniHelper::cb("first");
    // The first result cleared the pending target, so this one has nowhere to go.
    QNJniHelper::cb("second");
    EXPECT_EQ(target.results, std::vector<std::string>{"first"});
}
