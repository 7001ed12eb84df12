#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "component/ads/AdsHelper.h"
#include "controllers/BaseController.h"

// The kind of an advert; each counted kind has its own daily counter in the device settings.
enum AdsStyles : int {
    AdsStyleBanner = 0,  // never offered
    AdsStylePopUp = 1,
    AdsStyleVideo = 2,
    AdsStyleVideoAlt = 3,      // counted as a video
    AdsStyleVideoInstall = 4,  // a video for a download or install offer
};

enum AdsRewardType : int {
    AdsRewardDiamond = 0,
    AdsRewardCoin = 1,
};

// One advert offer as its placement describes it; shared by the caller and the controller.
struct AdsRequestData {
    AdsStyles style = AdsStyleBanner;
    std::string statsName;  // names the placement in analytics and in its own daily counter
    std::map<AdsRewardType, int> rewards;
    bool giveRewards = false;  // the controller pays the rewards itself after success
    std::string confirmText;
    bool elevator = false;  // set by the elevator placement; nothing reads it
};

// The rules of adverts: whether one may be offered, the player's consent, the request, a
// time-out for answers that never come, the rewards of a watched advert, the counters and the
// analytics events of every step.
class AdsController : public BaseController {
  public:
    // The result (a QN::AdsResultType value) and the request.
    using AdsCallback = std::function<void(int result, std::shared_ptr<AdsRequestData>)>;

    enum AdsRequestAction : int {
        AdsRequestShow = 0,
        AdsRequestWithdraw = 1,
    };

    // An advert in flight.
    struct AdsSrcData {
        std::shared_ptr<AdsRequestData> data;
        long long startTime = 0;
        bool active = false;
        bool delayed = false;
        AdsCallback callback;
        unsigned serial = 0;  // what the advert service's answer is matched by
    };

    static constexpr const char* kDateKey = "ads_date";
    static constexpr const char* kDefaultStatsName = "Ads_Normal";
    static constexpr const char* kElevatorStatsName = "送电梯广告";
    static constexpr const char* kRecruitStatsName = "通过广告招聘";
    static constexpr long long kPopUpTimeout = 30;
    static constexpr long long kVideoTimeout = 180;

    AdsController() = default;
    ~AdsController() override;

    int init() override;

    bool checkEnable(AdsStyles style, const std::string& statsName,
                     const std::map<AdsRewardType, int>& rewards, bool flag);
    void showAds(std::shared_ptr<AdsRequestData> data, AdsCallback callback, int delay);
    void requestAdsModule(AdsSrcData* pending, AdsRequestAction action);
    void onCompleteCB(int result, AdsSrcData* pending);
    void onTimer();
    void updateAdsView() {}

    int getDayCountWithStyle(AdsStyles style);
    void setDayCountWithStyle(AdsStyles style, int count);
    int getDayCountWithStatsInfo(const std::string& name);
    void setDayCountWithStatsInfo(const std::string& name, int count);

    // Counts since the game started.
    int getStartCountWithStyle(AdsStyles style) const;
    int getStartCountWithStatsInfo(const std::string& name) const;
    std::size_t getPendingCount() const { return pending_.size(); }
    // The newest advert in flight, or null.
    AdsSrcData* getLastPending() const {
        return pending_.empty() ? nullptr : pending_.back().get();
    }
    unsigned getTimer() const { return timer_; }

    // The device-settings key of a style's daily count; null for a style without one.
    static const char* styleKey(AdsStyles style);

  private:
    void checkStoreDate();
    AdsSrcData* findPending(unsigned serial);
    void payRewards(AdsRequestData& data);
    void count(const AdsRequestData& data);
    static long long today();

    unsigned timer_ = 0;
    std::map<AdsStyles, int> styleCounts_;
    std::map<std::string, int> statsCounts_;
    std::list<std::unique_ptr<AdsSrcData>> pending_;
    unsigned nextSerial_ = 1;
};
