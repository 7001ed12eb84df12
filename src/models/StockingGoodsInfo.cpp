/*
 * Fills a production job from a new order or from the save, and writes it back as JSON.
 * getJsonValue writes the five member names that initWithJson asks for, so a rename has to be made
 * in both. The floor number is not among them: a loaded job keeps the one it had before.
 */
#include "models/StockingGoodsInfo.h"

#include <string>

#include "configures/Configures.h"
#include "engine/base/Log.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/SaveFields.h"

void StockingGoodsInfo::init(const std::map<unsigned, int>& paid, int seconds, unsigned floor,
                             GoodsConfigure* product, int units) {
    cost = CostList(paid);
    leftTime = seconds;
    totalTime = seconds;
    floorNumber = floor;
    goods = product;
    count = units;
}

int StockingGoodsInfo::getFastStockNeedDiamond() const {
    return BuildingInfo::waitPrice(leftTime);
}

rapidjson::Value StockingGoodsInfo::getJsonValue(Allocator& allocator) {
    rapidjson::Value value(rapidjson::kObjectType);
    rapidjson::Value paid(rapidjson::kObjectType);
    for (const auto& [key, units] : cost) {
        const std::string name = std::to_string(key);
        // The name is copied into the allocator, because the string it comes from ends with this
        // turn of the loop.
        paid.AddMember(rapidjson::Value(name.c_str(), allocator), rapidjson::Value(units),
                       allocator);
    }
    value.AddMember("cost", paid, allocator);
    // A job without goods is saved under key 0, which loading looks up like any other key.
    value.AddMember("key", goods != nullptr ? goods->id : 0u, allocator);
    value.AddMember("left_time", leftTime, allocator);
    value.AddMember("costRealTime", totalTime, allocator);
    value.AddMember("count", count, allocator);
    return value;
}

int StockingGoodsInfo::initWithJson(const rapidjson::Value& value) {
    const auto [paid, goodsKey, left, total, units] =
        save_fields::members(value, {"cost", "key", "left_time", "costRealTime", "count"});
    cost.clear();
    if (paid != nullptr && paid->IsObject()) {
        cost.reserve(paid->MemberCount());
        for (auto entry = paid->MemberBegin(); entry != paid->MemberEnd(); ++entry) {
            unsigned key = 0;
            if (!save_fields::parseKey(entry->name.GetString(), key) || !entry->value.IsInt() ||
                save_fields::findRecord(Configures::goods, key) == nullptr) {
                engine::log("Job: cost entry \"%s\" skipped", entry->name.GetString());
                continue;
            }
            // A repeated key overwrites the earlier units: 3 and then 5 for one key leaves 5.
            cost[key] = entry->value.GetInt();
        }
    }
    save_fields::readInt(left, leftTime);
    save_fields::readInt(total, totalTime);
    save_fields::readInt(units, count);
    unsigned key = 0;
    save_fields::readUnsigned(goodsKey, key);
    goods = save_fields::findRecord(Configures::goods, key);
    // The other fields are filled by now, so the caller has to go by the result, not by them.
    if (goods == nullptr) {
        engine::log("Job: no goods record %u, job dropped", key);
        return 1;
    }
    return 0;
}
