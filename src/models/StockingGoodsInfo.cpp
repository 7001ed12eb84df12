/*
 * Keeps one production job and carries it to and from JSON through the kSaveMembers table.
 * `getJsonValue` writes the entries in the table's order; `initWithJson` empties cost and goods,
 * lets `readInTurn` fill the fields, then judges the job by whether goods was found. floorNumber
 * is not in the table, so loading leaves it as it was.
 */
#include "models/StockingGoodsInfo.h"

#include <string>

#include "configures/Configures.h"
#include "engine/base/Log.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/SaveFields.h"
#include "models/SaveMembers.h"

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

namespace {

// The field is a template argument, so each instance is a plain function that fits the table's
// `read` pointer without a wrapper.
template <int StockingGoodsInfo::*Field>
void readCount(StockingGoodsInfo& job, const rapidjson::Value& field) {
    save_fields::readInt(&field, job.*Field);
}

// Takes the name besides, so the table wraps it in a captureless lambda, which converts to the
// `write` pointer.
template <int StockingGoodsInfo::*Field>
void writeCount(StockingGoodsInfo& job, std::string_view name, rapidjson::Value& o,
                save_members::Allocator& a) {
    save_members::add(o, name, rapidjson::Value(job.*Field), a);
}

}  // namespace

const save_members::Member<StockingGoodsInfo> StockingGoodsInfo::kSaveMembers[5] = {
    {"cost", "count map", "the input goods paid, refunded when the job is cancelled",
     [](StockingGoodsInfo& job, rapidjson::Value& o, save_members::Allocator& a) {
         rapidjson::Value paid(rapidjson::kObjectType);
         for (const auto& [key, units] : job.cost) {
             // The text lives only for this pass of the loop, so the JSON name is made as a copy
             // in the allocator.
             const std::string name = std::to_string(key);
             paid.AddMember(rapidjson::Value(name.c_str(), a), rapidjson::Value(units), a);
         }
         save_members::add(o, "cost", std::move(paid), a);
     },
     [](StockingGoodsInfo& job, const rapidjson::Value& paid) {
         if (!paid.IsObject()) {
             return;
         }
         job.cost.reserve(paid.MemberCount());
         for (auto entry = paid.MemberBegin(); entry != paid.MemberEnd(); ++entry) {
             // A bad entry costs only itself: with "3": 2 and "4": 1.5, both known goods, the
             // first is kept and the second logged. A key given twice ends with its later units.
             unsigned key = 0;
             if (!save_fields::parseKey(entry->name.GetString(), key) || !entry->value.IsInt() ||
                 save_fields::findRecord(Configures::goods, key) == nullptr) {
                 engine::log("Job: cost entry \"%s\" skipped", entry->name.GetString());
                 continue;
             }
             job.cost[key] = entry->value.GetInt();
         }
     }},
    {"key", "unsigned", "the goods made (a job of a goods the tables lack is dropped)",
     [](StockingGoodsInfo& job, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "key", rapidjson::Value(job.goods != nullptr ? job.goods->id : 0u),
                           a);
     },
     [](StockingGoodsInfo& job, const rapidjson::Value& field) {
         // Sets null for a wrong type or an unknown key instead of keeping the old goods;
         // `initWithJson` takes null as the sign to drop the job.
         job.goods =
             field.IsUint() ? save_fields::findRecord(Configures::goods, field.GetUint()) : nullptr;
     }},
    {"left_time", "integer", "seconds left",
     [](StockingGoodsInfo& job, rapidjson::Value& o, save_members::Allocator& a) {
         writeCount<&StockingGoodsInfo::leftTime>(job, "left_time", o, a);
     },
     readCount<&StockingGoodsInfo::leftTime>},
    {"costRealTime", "integer", "the job's whole length in seconds",
     [](StockingGoodsInfo& job, rapidjson::Value& o, save_members::Allocator& a) {
         writeCount<&StockingGoodsInfo::totalTime>(job, "costRealTime", o, a);
     },
     readCount<&StockingGoodsInfo::totalTime>},
    {"count", "integer", "units it yields",
     [](StockingGoodsInfo& job, rapidjson::Value& o, save_members::Allocator& a) {
         writeCount<&StockingGoodsInfo::count>(job, "count", o, a);
     },
     readCount<&StockingGoodsInfo::count>},
};

rapidjson::Value StockingGoodsInfo::getJsonValue(Allocator& allocator) {
    return save_members::write(*this, kSaveMembers, allocator);
}

int StockingGoodsInfo::initWithJson(const rapidjson::Value& value) {
    // cost is filled entry by entry, so the old entries have to go first; goods must be null for
    // the check below to catch a missing "key".
    cost.clear();
    goods = nullptr;
    save_members::readInTurn(*this, kSaveMembers, value);
    if (goods == nullptr) {
        const rapidjson::Value* key = save_fields::member(value, "key");
        engine::log("Job: no goods record %u, job dropped",
                    key != nullptr && key->IsUint() ? key->GetUint() : 0u);
        return 1;
    }
    return 0;
}
