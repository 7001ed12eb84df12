/*
 * Checks what QN::AdsHelper sends to the host and what it makes of the answers. A request's
 * message lands in host->async; the tests read its invokeId there and answer under that id through
 * answerFromHost, which also runs the frame that delivers the callback. The outcome can therefore
 * be checked as soon as that call returns.
 */
#include "../bridge/RecordingTransport.h"
#include "component/ads/AdsHelper.h"

using AdsHelperTest = BridgeTest;

TEST_F(AdsHelperTest, HostVerdictsBecomeResultsAndTheCallersDataComesBack) {
    struct Case {
        bool video;
        const char* answer;
        int state;
        int result;
    };
    // Success takes both the string "true" and state 0: "yes" gives AdsResultNone, and so does
    // "true" under state 1.
    const Case cases[] = {
        {false, R"({"isSuccess":"true","msg":"","extMsg":""})", 0, QN::AdsResultShown},
        {false, R"({"isSuccess":"false"})", 0, QN::AdsResultNone},
        {false, R"({"isSuccess":"true"})", 1, QN::AdsResultNone},
        {true, R"({"isSuccess":"true"})", 0, QN::AdsResultVideoWatched},
        {true, R"({"isSuccess":"false"})", 0, QN::AdsResultNone},
        {true, R"({"isSuccess":"yes"})", 0, QN::AdsResultNone},
    };
    auto* ads = QN::AdsHelper::getInstance();
    int marker = 0;
    for (const auto& c : cases) {
        int result = -1;
        // Null again for each case, so finding &marker here afterwards also proves that this
        // case's callback ran.
        void* data = nullptr;
        auto callback = [&](int r, void* d) {
            result = r;
            data = d;
        };
        if (c.video) {
            ads->showVideoAds(callback, &marker, true);
        } else {
            ads->showAds(callback, &marker);
        }
        auto request = parse(host->async.back());
        EXPECT_STREQ(request["eventName"].GetString(), c.video ? "showVideoAds" : "showAds");
        EXPECT_TRUE(request["data"].IsObject() && request["data"].ObjectEmpty());
        answerFromHost(answer(request["invokeId"].GetInt(), c.answer, c.state));
        EXPECT_EQ(result, c.result) << c.answer;
        EXPECT_EQ(data, &marker);
    }
}

TEST_F(AdsHelperTest, RequestsWithoutACallbackAreNotSent) {
    auto* ads = QN::AdsHelper::getInstance();
    ads->showAds(nullptr, nullptr);
    ads->showVideoAds(nullptr, nullptr, false);
    ads->autoUpdate(nullptr);
    ads->checkRewards(nullptr);
    EXPECT_TRUE(host->async.empty());
    // Takes no callback and is still sent; being the first message recorded, it also confirms that
    // the four calls above left nothing behind.
    ads->downloadApk();
    ASSERT_EQ(host->async.size(), 1u);
    EXPECT_STREQ(parse(host->async[0])["eventName"].GetString(), "downloadApk");
}

TEST_F(AdsHelperTest, VersionCodeDefaultsTo10000) {
    struct Case {
        const char* answer;
        int state;
        int code;
    };
    // The order matters: the first case leaves 42 in the singleton, so the later ones also show
    // that an unusable answer brings back 10000.
    const Case cases[] = {{R"({"versionCode":42})", 0, 42},
                          {"{}", 0, 10000},
                          {R"({"versionCode":"42"})", 0, 10000},
                          {R"({"versionCode":42})", 2, 10000}};
    for (const auto& c : cases) {
        bool done = false;
        QN::AdsHelper::getInstance()->initVersionCode([&] { done = true; });
        answerFromHost(answer(parse(host->async.back())["invokeId"].GetInt(), c.answer, c.state));
        EXPECT_TRUE(done);
        EXPECT_EQ(QN::AdsHelper::getInstance()->getVersionCode(), c.code) << c.answer;
    }
}
