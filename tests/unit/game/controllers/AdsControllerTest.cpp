// The advert rules: limits, consent, the request through the bridge, time-outs and rewards.

#include "ControllerFixture.h"
#include "engine/base/UserDefault.h"

using namespace controllers_test;

namespace {

// Builds the data of one offer. With `elevatorReward` it also carries one diamond and the flag
// that asks for the payout, so a test can see whether a reward was given or held back.
std::shared_ptr<AdsRequestData> request(AdsStyles style, const std::string& name,
                                        bool elevatorReward) {
    auto data = std::make_shared<AdsRequestData>();
    data->style = style;
    data->statsName = name;
    data->confirmText = "watch?";
    if (elevatorReward) {
        data->rewards[AdsRewardDiamond] = 1;
        data->giveRewards = true;
    }
    return data;
}

}  // namespace

// Drives the controller without an advert service: the host records the requests in `async`, the
// tests answer them by number, and time moves when a test sets the clock.
class AdsControllerTest : public ControllerTest {
  protected:
    // Shows an advert, consents, and returns the bridge request the helper sent.
    int consent(std::shared_ptr<AdsRequestData> data, std::vector<int>* results) {
        // Empties the record first, so that anything in it afterwards was sent by this advert.
        host->async.clear();
        ads().showAds(
            std::move(data),
            [results](int result, std::shared_ptr<AdsRequestData>) { results->push_back(result); },
            0);
        EXPECT_TRUE(clickOk(openBox<ConfirmBoxView>()));
        // -1 tells the caller that nothing was sent; real request numbers are expected to be above
        // 0.
        if (host->async.empty()) {
            return -1;
        }
        return parse(host->async.back())["invokeId"].GetInt();
    }
    // Sets the time from a fixed start instead of adding to the current time, then runs the timer
    // once. Several calls can thus step across a limit second by second.
    void tickAt(long long secondsAfter, long long start) {
        clock.set(start + secondsAfter);
        ads().onTimer();
    }
};

TEST_F(AdsControllerTest, DailyAndStartLimitsDecideWhatIsOffered) {
    auto* store = engine::UserDefault::getInstance();
    struct Case {
        AdsStyles style;
        int countToday;
        bool allowed;
    };
    // The limits are exclusive: the 100th pop-up is still offered at a count of 99 and refused at
    // 100. The videos stop at 6 and 500, a banner is refused even at 0, and the last style is
    // still offered at 100000.
    const Case cases[] = {
        {AdsStylePopUp, 99, true},        {AdsStylePopUp, 100, false},
        {AdsStylePopUp, 101, false},      {AdsStyleVideoInstall, 5, true},
        {AdsStyleVideoInstall, 6, false}, {AdsStyleVideoInstall, 7, false},
        {AdsStyleVideo, 499, true},       {AdsStyleVideo, 500, false},
        {AdsStyleBanner, 0, false},       {AdsStyleVideoAlt, 100000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + "/" + std::to_string(c.countToday));
        // Pop-ups are counted for the whole style in the store, the other styles by place name.
        // The stored 101 stays there during the later rows and must not block the videos.
        if (c.style == AdsStylePopUp) {
            store->setIntegerForKey("ads_s_p_c", c.countToday);
        } else {
            ads().setDayCountWithStatsInfo("place", c.countToday);
        }
        EXPECT_EQ(ads().checkEnable(c.style, "place", {}, false), c.allowed);
    }
    // Nothing is offered before the guide is finished.
    store->setIntegerForKey("ads_s_p_c", 0);
    // The pop-up count is back at 0, so the daily limit is not what refuses the offer.
    account().setGuideFinish(false);
    EXPECT_FALSE(ads().checkEnable(AdsStylePopUp, "place", {}, false));
}

TEST_F(AdsControllerTest, StyleCountsResetOnANewDayAtStartOnly) {
    auto* store = engine::UserDefault::getInstance();
    // The stored date is a day number, the seconds divided by 86400. It is set to today so that
    // one added day makes it stale.
    store->setIntegerForKey("ads_date", static_cast<int>(clock.now() / 86400));
    store->setIntegerForKey("ads_s_p_c", 100);
    clock.advance(86400);
    EXPECT_FALSE(ads().checkEnable(AdsStylePopUp, "x", {}, false));  // still running: kept
    // The global pointer gets a fresh object at once, since the calls that follow need a live
    // controller. The reset belongs to init(), which compares the stored day with the current one.
    delete Controllers::ads;
    Controllers::ads = new AdsController();
    Controllers::ads->init();  // a restart on the next day
    EXPECT_EQ(store->getIntegerForKey("ads_s_p_c"), 0);
    EXPECT_TRUE(ads().checkEnable(AdsStylePopUp, "x", {}, false));
}

TEST_F(AdsControllerTest, ResultOneIsSuccessForAPopUpButNotForTheRecruitVideo) {
    struct Case {
        AdsStyles style;
        int result;
        bool success;
    };
    const Case cases[] = {
        {AdsStylePopUp, 1, true},
        {AdsStyleVideoInstall, 1, false},
        {AdsStyleVideoInstall, 5, true},
        {AdsStylePopUp, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + "/" + std::to_string(c.result));
        // All rows share the name "n" and its count carries over, so the test compares the
        // difference.
        const int before = ads().getStartCountWithStatsInfo("n");
        std::vector<int> results;
        const int id = consent(request(c.style, "n", false), &results);
        ASSERT_GT(id, 0);
        ads().onCompleteCB(c.result, nullptr);  // an unknown request changes nothing
        EXPECT_TRUE(results.empty());
        // The advert service's answer with this result.
        ads().onCompleteCB(c.result, ads().getLastPending());
        // The callback must not run again, even though this answer reports success for a row that
        // failed.
        answerFromHost(answer(id, R"({"isSuccess":"true"})"));  // too late: already completed
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(ads().getStartCountWithStatsInfo("n") - before, c.success ? 1 : 0);
        EXPECT_EQ(scene->getLoading()->getShowCount(), 0);
        // A completed request stays in the list until the timer runs, which then removes it.
        ads().onTimer();
        EXPECT_EQ(ads().getPendingCount(), 0u);
    }
}

// The answer carries the text "true", not a JSON boolean. It has to lead to one result, one
// diamond on top of the 100, and one more pop-up in today's count.
TEST_F(AdsControllerTest, WatchedElevatorAdvertPaysOneDiamondWithOneRewardBox) {
    std::vector<int> results;
    const int id =
        consent(request(AdsStylePopUp, AdsController::kElevatorStatsName, true), &results);
    answerFromHost(answer(id, R"({"isSuccess":"true"})"));
    EXPECT_EQ(results, std::vector<int>{QN::AdsResultShown});
    EXPECT_EQ(account().getDiamond(), 101);
    EXPECT_EQ(boxCount(), 1u);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("ads_s_p_c"), 1);
}

// A refusal still calls back, with 0, so the caller is not left waiting. No request goes to the
// host and the offered diamond is not paid.
TEST_F(AdsControllerTest, CancellingTheOfferReportsNothingWatched) {
    std::vector<int> results;
    ads().showAds(
        request(AdsStylePopUp, "n", true),
        [&](int r, std::shared_ptr<AdsRequestData>) { results.push_back(r); }, 0);
    auto* box = openBox<ConfirmBoxView>();
    ASSERT_NE(box, nullptr);
    clickWidget(box->getPanel()->findChildByName("btnCancel"));
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_TRUE(host->async.empty());
    EXPECT_EQ(account().getDiamond(), 100);
    // Without request data the callback hears 0 at once.
    ads().showAds(
        nullptr, [&](int r, std::shared_ptr<AdsRequestData>) { results.push_back(r); }, 0);
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
}

TEST_F(AdsControllerTest, UnansweredRequestsTimeOutAndLateAnswersAreIgnored) {
    struct Case {
        AdsStyles style;
        long long limit;
    };
    for (const Case c : {Case{AdsStylePopUp, 30}, Case{AdsStyleVideo, 180}}) {
        SCOPED_TRACE(c.limit);
        std::vector<int> results;
        // Taken anew for each row, because the first row has already moved the clock.
        const long long start = clock.now();
        const int id = consent(request(c.style, "t", true), &results);
        // The limit itself is still in time: a pop-up waits at 30 seconds and gives up at 31, a
        // video at 181.
        tickAt(c.limit, start);
        EXPECT_TRUE(results.empty());
        tickAt(c.limit + 1, start);
        EXPECT_EQ(results, std::vector<int>{0});
        EXPECT_EQ(scene->getLoading()->getShowCount(), 0);
        // The timed-out request is finished but still listed; the next tick removes it.
        EXPECT_EQ(ads().getPendingCount(), 1u);
        tickAt(c.limit + 2, start);
        EXPECT_EQ(ads().getPendingCount(), 0u);
        // The request offered a diamond, so a late success that was accepted would show as a
        // second result and a balance of 101.
        answerFromHost(answer(id, R"({"isSuccess":"true"})"));
        EXPECT_EQ(results.size(), 1u);
        EXPECT_EQ(account().getDiamond(), 100);
    }
}
