#pragma once

#include <functional>
#include <string>

#include "component/core/LifeCycle.h"

namespace QN {

// What an advert request reports.
enum AdsResultType {
    AdsResultNone = 0,         // not shown, or failed
    AdsResultShown = 1,        // a pop-up advert was shown
    AdsResultVideoShown = 3,   // a video was shown (the default helper only)
    AdsResultVideoWatched = 5  // a video was watched to the end
};

// Keys of the chance table.
enum AdsRandType {
    AdsRandAds = 1,    // adverts at all
    AdsRandVideo = 2,  // a video instead of a pop-up for the elevator reward
    AdsRandUnused = 3,
    AdsRandRecruitment = 4,  // the advert recruitment offer
};

// The result and the caller's own data pointer, handed back untouched.
using AdsCallback = std::function<void(int result, void* data)>;

// The advert facade. This base shows nothing and reports at once.
class AdsHelper : public LifeCycle {
  public:
    static AdsHelper* getInstance();

    virtual void initChannelName() {}
    virtual void showAds(AdsCallback callback, void* data);
    virtual void showPush(AdsCallback callback, void* data);
    virtual void autoUpdate(AdsCallback callback);
    virtual void showVideoAds(AdsCallback callback, void* data, bool flag);
    virtual void showVideoInstallAds(AdsCallback callback, void* data);
    virtual void downloadApk() {}
    virtual void checkRewards(AdsCallback callback);
    virtual void onCallback(int /*result*/, const std::string& /*text*/) {}
    virtual void addData(AdsCallback /*callback*/, void* /*data*/) {}
    virtual void removeData(void* /*data*/) {}
    // Learns the host's version code, then calls `done`.
    virtual void initVersionCode(std::function<void()> done);

    int getVersionCode() const { return versionCode_; }
    const std::string& getChannelName() const { return channelName_; }
    void setIsUpdate(bool value) { isUpdate_ = value; }
    bool isUpdate() const { return isUpdate_; }

  protected:
    AdsHelper() = default;
    std::string channelName_;
    int versionCode_ = 0;
    bool isUpdate_ = false;
};

}  // namespace QN

// Adverts through the Java host's advert networks, as bridge events.
class AdsJavaStdImpl : public QN::AdsHelper {
  public:
    AdsJavaStdImpl() = default;
    void showAds(QN::AdsCallback callback, void* data) override;
    void showPush(QN::AdsCallback callback, void* data) override;
    void autoUpdate(QN::AdsCallback callback) override;
    void showVideoAds(QN::AdsCallback callback, void* data, bool flag) override;
    void showVideoInstallAds(QN::AdsCallback callback, void* data) override;
    void downloadApk() override;
    void checkRewards(QN::AdsCallback callback) override;
    void initVersionCode(std::function<void()> done) override;
};
