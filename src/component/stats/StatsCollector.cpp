/*
 * Funnels the event shorthands into the virtual event(name, params), so a subclass that overrides
 * that one method receives them too. Forms without a key add "param" and call the keyed forms; the
 * number forms write their value as text and call the string form, which builds the map.
 * eventByString fills its map from JSON and ends at the same virtual method. The other reports
 * have empty bodies, so a subclass overrides just those it supports.
 */
#include "component/stats/StatsCollector.h"

#include <rapidjson/document.h>

#include "component/stats/TalkingDataStatsCollectorImpl.h"
#include "component/utils/CommonUtils.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/Log.h"

namespace QN {

StatsCollector* StatsCollector::getInstance() {
    static StatsCollector* instance = new TalkingDataStatsCollectorImpl();
    return instance;
}

void StatsCollector::setUserInfo(const std::string&, Gendar, int, const std::string&) {}
void StatsCollector::setLevel(int) {}
void StatsCollector::setGameServer(const std::string&) {}
void StatsCollector::event(const std::string&) {}
void StatsCollector::event(const std::string&, const Params&) {}
void StatsCollector::onReward(double, const std::string&) {}
void StatsCollector::buyItemByVMoney(const std::string&, int, double) {}
void StatsCollector::readyBuyItemByTrueMoney(const std::string&, const std::string&, int,
                                             const std::string&, const std::string&, double,
                                             double) {}
void StatsCollector::readyBuyVMoneyByTrueMoney(const std::string&, double, const std::string&,
                                               const std::string&, double) {}
void StatsCollector::finishBill(const std::string&) {}
void StatsCollector::startSceneLevel(const std::string&) {}
void StatsCollector::finishSceneLevel(const std::string&) {}
void StatsCollector::failSceneLevel(const std::string&) {}

void StatsCollector::event(const std::string& name, const std::string& key,
                           const std::string& value) {
    // Naming Params makes the call pick the virtual map overload instead of another shorthand.
    event(name, Params{{key, value}});
}

void StatsCollector::event(const std::string& name, const std::string& key, int value) {
    event(name, key, CommonUtils::intToStr(value));
}

void StatsCollector::event(const std::string& name, const std::string& key, double value) {
    event(name, key, CommonUtils::floatToStr(value));
}

void StatsCollector::event(const std::string& name, const std::string& value) {
    event(name, "param", value);
}

void StatsCollector::event(const std::string& name, int value) {
    event(name, "param", value);
}

void StatsCollector::event(const std::string& name, double value) {
    event(name, "param", value);
}

void StatsCollector::eventByString(const std::string& name, const std::string& json) {
    rapidjson::Document document;
    // An array or a bare number parses too, but has no members to turn into parameters, so it is
    // refused along with broken text.
    if (!JsonUtils::parseFromString(document, json) || !document.IsObject()) {
        engine::log("%s", "stats collector event json param parse failed.");
        return;
    }
    Params params;
    for (const auto& member : document.GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        const rapidjson::Value& value = member.value;
        if (value.IsString()) {
            // Assignment lets the last usable duplicate win: {"a":"x","a":"y"} reports "y".
            params[key] = std::string(value.GetString(), value.GetStringLength());
        } else if (value.IsInt64()) {
            params[key] = std::to_string(value.GetInt64());
        } else if (value.IsUint64()) {
            // Reached for integers above INT64_MAX, such as 18446744073709551615, since smaller
            // ones were taken by the test before.
            params[key] = std::to_string(value.GetUint64());
        } else if (value.IsDouble()) {
            double number = value.GetDouble();
            // Truncated toward zero; values beyond the 64-bit range are clamped, not undefined.
            if (number != number) {
                // NaN alone differs from itself. It has no integer form, so the member is left
                // out.
                continue;
            }
            // The limit lies a little below 2^63, about 9.223e18, so 9.21e18 is also reported as
            // INT64_MAX.
            if (number >= 9.2e18) {
                params[key] = std::to_string(INT64_MAX);
            } else if (number <= -9.2e18) {
                params[key] = std::to_string(INT64_MIN);
            } else {
                // 2.9 becomes "2" and -2.9 becomes "-2".
                params[key] = std::to_string(static_cast<long long>(number));
            }
        }
    }
    // An empty object still reports the event, with no parameters.
    event(name, params);
}

}  // namespace QN
