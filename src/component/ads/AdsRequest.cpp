/*
 * Decides whether adverts may be offered, from a switch value and a table of percentage chances.
 * init sets the defaults, waits for the host's version code and then asks the switch service; a
 * usable answer goes through initMap, which replaces the switch and passes any chances on to
 * initRand. The two draw methods read this state whenever they are called, so until an answer
 * arrives they work with the defaults.
 */
#include "component/ads/AdsRequest.h"

#include <cstdio>

#include "component/ads/AdsHelper.h"
#include "component/core/Settings.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/utils/CommonUtils.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"

namespace QN {

namespace {

// Query values are percent-encoded, so a market name can never add keys of its own.
std::string encodeQueryValue(const std::string& text) {
    std::string out;
    // The byte has to be unsigned: 0xE4 then prints as %E4, where a negative char would be widened
    // to eight hex digits and cut off by the buffer. "a&b" becomes "a%26b".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            // Room for the percent sign, two hex digits and the closing zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace

AdsRequest* AdsRequest::getInstance() {
    static AdsRequest* instance = new AdsRequest();
    return instance;
}

AdsRequest::AdsRequest() : serviceBaseUrl_(settings::advertSwitchBaseUrl()) {}

void AdsRequest::resetForTest() {
    appKey_.clear();
    market_.clear();
    serviceBaseUrl_ = settings::advertSwitchBaseUrl();
    switchValue_ = 0;
    chances_.clear();
}

void AdsRequest::init(const std::string& appKey) {
    appKey_ = appKey;
    switchValue_ = 0;
    // Only an empty table gets the defaults, so a second init keeps chances learned from an
    // earlier answer, while the switch starts again from 0.
    if (chances_.empty()) {
        chances_ = {
            {AdsRandAds, 100}, {AdsRandVideo, 30}, {AdsRandUnused, 50}, {AdsRandRecruitment, 50}};
    }
    // The request carries the version code, so it has to wait for this callback, which may run
    // after init has returned.
    AdsHelper::getInstance()->initVersionCode([this] {
        market_ = MarketChannelConfMgr::getInstance()->getMarketChannelName();
        if (market_ == "ios") {
            // This value holds only while no usable answer has come; initMap overwrites it. It
            // passes the switch test for a version code of 100 or less, not for the fallback of
            // 10000.
            switchValue_ = 100;
        }
        request(appKey_, market_, AdsHelper::getInstance()->getVersionCode(),
                [this](const rapidjson::Value& answer) { initMap(answer); });
    });
}

void AdsRequest::request(const std::string& name, const std::string& market, int version,
                         std::function<void(const rapidjson::Value& answer)> callback) {
    if (serviceBaseUrl_.empty()) {
        engine::log("ads switch: off (this build names no advert-switch service)");
        // The callback is dropped here, so the switch and the chances stay as init left them.
        return;
    }
    std::string path = serviceBaseUrl_ + "/view/adSwitch.php";
    engine::HttpRequest httpRequest;
    httpRequest.method = engine::HttpRequest::Method::Get;
    httpRequest.url = path + "?name=" + encodeQueryValue(name) +
                      "&market=" + encodeQueryValue(market) + "&version=" + std::to_string(version);
    httpRequest.headers = {"Content-Type: application/json; charset=utf-8"};
    engine::HttpClient::getInstance()->send(
        std::move(httpRequest), [callback = std::move(callback)](const engine::HttpResponse& r) {
            // The document lives only for this handler, so a callback has to copy what it wants to
            // keep from the answer.
            rapidjson::Document document;
            if (!JsonUtils::parseFromString(document, r.body) || !document.IsObject()) {
                engine::log("ads switch: no usable answer (status %ld%s%s)", r.statusCode,
                            r.errorText.empty() ? "" : ", ", r.errorText.c_str());
                return;
            }
            if (callback) {
                callback(document);
            }
        });
}

void AdsRequest::initMap(const rapidjson::Value& answer) {
    if (!answer.IsObject()) {
        return;
    }
    // An answer that lacks the application or the market leaves -1, which is below every
    // non-negative version code and so turns adverts off. For application "a" and market "m",
    // {"a":{"m":120},"rand_android":{"a":{"1":80}}} sets the switch to 120 and the chance of kind
    // 1 to 80.
    switchValue_ = -1;
    auto app = answer.FindMember(appKey_.c_str());
    if (app != answer.MemberEnd() && app->value.IsObject()) {
        switchValue_ = JsonUtils::getInt(app->value, market_.c_str(), -1);
    }
    auto rand = answer.FindMember("rand_android");
    if (rand != answer.MemberEnd() && rand->value.IsObject()) {
        auto chances = rand->value.FindMember(appKey_.c_str());
        if (chances != rand->value.MemberEnd()) {
            initRand(chances->value);
        }
    }
}

void AdsRequest::initRand(const rapidjson::Value& chances) {
    if (!chances.IsObject()) {
        return;
    }
    for (const auto& member : chances.GetObject()) {
        int kind = CommonUtils::strToInt(
            std::string(member.name.GetString(), member.name.GetStringLength()));
        // Entries are merged into the table: {"2":45} changes the video chance from 30 to 45 and
        // leaves the other kinds alone. A key that converts to 0 or a value that is not an integer
        // is skipped.
        if (kind == 0 || !member.value.IsInt()) {
            continue;
        }
        int value = member.value.GetInt();
        engine::log("initRand type=%d value=%d", kind, value);
        chances_[kind] = value;
    }
}

bool AdsRequest::isShowRandAds(int kind) {
    auto it = chances_.find(kind);
    int percentage = it == chances_.end() ? 0 : it->second;
    // The comparison is strict: with draws from 0 to 99, a chance of 30 succeeds for 0 to 29, 0
    // never succeeds and 100 always does.
    return CommonUtils::getRandom(100) < percentage;
}

bool AdsRequest::getIsShowAds() {
    // The switch is tested first, so a refused version uses up no random draw. A switch of 120
    // lets version 100 go on to the draw.
    return switchValue_ >= AdsHelper::getInstance()->getVersionCode() && isShowRandAds(AdsRandAds);
}

}  // namespace QN
