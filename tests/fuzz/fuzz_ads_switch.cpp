// What the advert switch makes of the switch service's answer: the bytes are the answer's body,
// read as the request's callback reads it and handed to the switch, for the game's application
// key in a fixed market. Whatever the bytes, the switch value is the integer the answer gives the
// market under the application (-1 when it gives none), and a kind's chance changes only to an
// integer the answer lists for it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "component/ads/AdsRequest.h"
#include "component/bridge/NativeInvoker.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/Director.h"

namespace {

const char* const kAppKey = "zorv2";
const char* const kMarket = "fuzz-market";

// The host's side of the bridge: keeps the last request the native side sent.
class LastRequest : public BridgeTransport {
  public:
    void sendAsync(const std::string& message) override { last = message; }
    void sendAnswer(const std::string&) override {}
    std::string sendSync(const std::string&, bool* isNull) override {
        *isNull = true;
        return {};
    }
    std::string last;
};

void setUp() {
    fuzzsupport::quiet();
    QN::MarketChannelConfMgr::getInstance()->setConfig("market.channel.name", kMarket);
    auto transport = std::make_unique<LastRequest>();
    LastRequest* host = transport.get();
    NativeInvoker::getInstance()->setTransport(std::move(transport));
    auto* ads = QN::AdsRequest::getInstance();
    // The one request init() sends goes to a port nobody serves; its failure changes nothing.
    ads->setServiceBaseUrl("http://127.0.0.1:9");
    ads->init(kAppKey);
    // The host answers the version code; the switch then knows its application and market.
    rapidjson::Document request;
    request.Parse(host->last.c_str());
    if (!request.IsObject() || !request.HasMember("invokeId") || !request["invokeId"].IsInt()) {
        __builtin_trap();
    }
    NativeInvoker::getInstance()->receiveJavaAnswer(
        R"({"eventName":"getCode","state":0,"data":{"versionCode":12},"invokeId":)" +
        std::to_string(request["invokeId"].GetInt()) + "}");
    engine::Director::getInstance()->step();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    const std::string body(reinterpret_cast<const char*>(data), size);
    rapidjson::Document answer;
    if (!JsonUtils::parseFromString(answer, body) || !answer.IsObject()) {
        return 0;
    }
    auto* ads = QN::AdsRequest::getInstance();
    const std::map<int, int> before = ads->getChances();
    ads->initMap(answer);

    int expected = -1;
    auto app = answer.FindMember(kAppKey);
    if (app != answer.MemberEnd()) {
        expected = JsonUtils::getInt(app->value, kMarket, -1);
    }
    if (ads->getSwitchValue() != expected) {
        __builtin_trap();
    }
    const rapidjson::Value* listed = nullptr;
    auto rand = answer.FindMember("rand_android");
    if (rand != answer.MemberEnd() && rand->value.IsObject()) {
        auto chances = rand->value.FindMember(kAppKey);
        if (chances != rand->value.MemberEnd() && chances->value.IsObject()) {
            listed = &chances->value;
        }
    }
    for (const auto& [kind, chance] : ads->getChances()) {
        auto old = before.find(kind);
        if (old != before.end() && old->second == chance) {
            continue;
        }
        // A new or changed chance is one the application's chances list.
        bool found = false;
        if (listed != nullptr) {
            for (const auto& member : listed->GetObject()) {
                found = found || (member.value.IsInt() && member.value.GetInt() == chance);
            }
        }
        if (!found || kind == 0) {
            __builtin_trap();
        }
    }
    ads->isShowRandAds(1);
    ads->getIsShowAds();
    return 0;
}
