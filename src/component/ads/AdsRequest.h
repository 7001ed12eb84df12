#pragma once

#include <functional>
#include <map>
#include <string>

#include <rapidjson/document.h>

#include "engine/base/Ref.h"

namespace QN {

// The advert switch: whether this build may show adverts in this market, asked of the maker's
// switch service, and the percentage chances with which the game offers each kind of advert.
class AdsRequest : public engine::Ref {
  public:
    static AdsRequest* getInstance();

    // Resets the switch, fills the default chances, learns the version code from the host and
    // then asks the switch service. Main thread.
    void init(const std::string& appKey);

    // True with the table's percentage for the kind (0 for a kind without an entry).
    bool isShowRandAds(int kind);
    // The switch allows this build's version code and the kind-1 draw succeeds.
    bool getIsShowAds();

    // The switch request: GET <service>/view/adSwitch.php?name=..&market=..&version=..; the
    // callback gets the parsed answer on the main thread, and is not called when the answer is
    // missing or is not a JSON object.
    void request(const std::string& name, const std::string& market, int version,
                 std::function<void(const rapidjson::Value& answer)> callback);
    // Reads the answer's switch value for the market and its chances for the application.
    void initMap(const rapidjson::Value& answer);
    void initRand(const rapidjson::Value& chances);

    int getSwitchValue() const { return switchValue_; }
    const std::map<int, int>& getChances() const { return chances_; }

    // The service's address (no trailing "/"); the build setting by default.
    void setServiceBaseUrl(const std::string& url) { serviceBaseUrl_ = url; }
    const std::string& getServiceBaseUrl() const { return serviceBaseUrl_; }

    // Tests: back to the state at start (no switch, no chances, the build's service).
    void resetForTest();

  private:
    AdsRequest();
    std::string appKey_;
    std::string market_;
    std::string serviceBaseUrl_;
    int switchValue_ = 0;
    std::map<int, int> chances_;
};

}  // namespace QN
