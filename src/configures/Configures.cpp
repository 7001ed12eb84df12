#include "configures/Configures.h"

#include <cmath>
#include <set>

#include "component/crypto/ConfigLoader.h"
#include "core/Utils.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace configure_values {

namespace {
constexpr double kSecondSlack = 1e-6;
}

int minutesToSecondsCeil(double minutes) {
    const double seconds = minutes * 60.0;
    const double near = std::round(seconds);
    if (std::fabs(seconds - near) < kSecondSlack) {
        return static_cast<int>(near);
    }
    return static_cast<int>(std::ceil(seconds));
}

int minutesToSecondsTrunc(double minutes) {
    const double seconds = minutes * 60.0;
    const double near = std::round(seconds);
    if (std::fabs(seconds - near) < kSecondSlack) {
        return static_cast<int>(near);
    }
    return static_cast<int>(std::trunc(seconds));
}

}  // namespace configure_values

namespace {

using rapidjson::Value;

const Value* member(const Value& object, const char* key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

void readInt(const Value& object, const char* key, int& out) {
    const Value* v = member(object, key);
    if (v != nullptr && v->IsInt()) {
        out = v->GetInt();
    }
}

void readUnsigned(const Value& object, const char* key, unsigned& out) {
    const Value* v = member(object, key);
    if (v != nullptr && v->IsInt()) {
        out = static_cast<unsigned>(v->GetInt());
    }
}

bool readNumber(const Value& object, const char* key, double& out) {
    const Value* v = member(object, key);
    if (v != nullptr && v->IsNumber()) {
        out = v->GetDouble();
        return true;
    }
    return false;
}

void readFloat(const Value& object, const char* key, float& out) {
    double d = 0;
    if (readNumber(object, key, d)) {
        out = static_cast<float>(d);
    }
}

void readString(const Value& object, const char* key, std::string& out) {
    const Value* v = member(object, key);
    if (v != nullptr && v->IsString()) {
        out.assign(v->GetString(), v->GetStringLength());
    }
}

void readFlag(const Value& object, const char* key, bool& out) {
    const Value* v = member(object, key);
    if (v != nullptr) {
        out = v->IsTrue();
    }
}

unsigned memberKey(const Value& name) {
    return Utils::translate<unsigned int, char const*>(name.GetString());
}

// {"id": count, ...}; entries whose count is no integer are skipped, the first of a key stays.
void readCountMap(const Value* v, std::map<unsigned, int>& out) {
    if (v == nullptr || !v->IsObject()) {
        return;
    }
    for (auto it = v->MemberBegin(); it != v->MemberEnd(); ++it) {
        if (it->value.IsInt()) {
            out.emplace(memberKey(it->name), it->value.GetInt());
        }
    }
}

template <class T>
void readIntArray(const Value* v, std::vector<T>& out) {
    if (v == nullptr || !v->IsArray()) {
        return;
    }
    for (const Value& e : v->GetArray()) {
        out.push_back(e.IsInt() ? static_cast<T>(e.GetInt()) : T{});
    }
}

std::optional<unsigned> readId(const Value& object, const char* key) {
    const Value* v = member(object, key);
    if (v != nullptr && v->IsInt()) {
        return static_cast<unsigned>(v->GetInt());
    }
    return std::nullopt;
}

}  // namespace

void GoodsConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    readString(value, "name", name);
    if (const Value* v = member(value, "unlock"); v != nullptr && v->IsInt()) {
        unlock = v->GetInt() + 1;
    }
    double minutes = 0;
    if (readNumber(value, "time", minutes)) {
        time = configure_values::minutesToSecondsCeil(minutes);
    }
    readFloat(value, "value_coins", valueCoins);
    readFloat(value, "value_diamond", valueDiamond);
    readCountMap(member(value, "material"), material);
    readInt(value, "min", min);
    readInt(value, "max", max);
}

void FloorConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    type = id / 1000;
    readString(value, "name", name);
    double minutes = 0;
    if (readNumber(value, "build_time", minutes)) {
        buildTime = configure_values::minutesToSecondsTrunc(minutes);
    }
    readIntArray(member(value, "cost"), cost);
    readIntArray(member(value, "build_unlock"), buildUnlock);
    readUnsigned(value, "grid_init", gridInit);
    readIntArray(member(value, "order"), orderIds);
    readInt(value, "roof", roof);
}

void ResidentConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    level = id / 10000;
    readString(value, "name", name);
    if (const Value* v = member(value, "decoration"); v != nullptr && v->IsArray()) {
        unsigned part = 1;
        for (const Value& e : v->GetArray()) {
            decoration[part++] = e.IsInt() ? e.GetInt() : 0;
        }
    }
    expertGoodsId = readId(value, "expertGoods");
    reduceGoodsId = readId(value, "reduceGoods");
    readInt(value, "reduceCount", reduceCount);
}

int StuffConfigure::groupOf(unsigned identifier) {
    if (identifier < 1001 || identifier > 1009) {
        return -1;
    }
    return static_cast<int>((identifier - 1001) / 3);
}

void StuffConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    readString(value, "name", name);
    readInt(value, "diamond", diamond);
}

void AchievementConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    readUnsigned(value, "type", type);
    readInt(value, "num", num);
    readInt(value, "reward", reward);
    readString(value, "description", description);
    readFlag(value, "accumulate", accumulate);
}

void BagConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    readInt(value, "storage", storage);
    readCountMap(member(value, "stuff"), stuff);
}

void WarehouseConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    readInt(value, "storage", storage);
    readCountMap(member(value, "stuff"), stuff);
    if (const Value* v = member(value, "income"); v != nullptr && v->IsInt()) {
        income = static_cast<float>(v->GetInt()) / 3600.0f;
    }
}

void RecruitConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    readInt(value, "cost", cost);
    readInt(value, "num_max", numMax);
    readIntArray(member(value, "probability"), probability);
}

void BuildingConfigure::initWithJsonValue(const Value& value) {
    readInt(value, "num", num);
    readIntArray(member(value, "unlock_material"), unlockMaterialIds);
    readIntArray(member(value, "unlock_factory"), unlockFactoryIds);
    readInt(value, "elevator_coins", elevatorCoins);
    readInt(value, "elevator_goods", elevatorGoods);
    readInt(value, "order_max", orderMax);
    readFloat(value, "value_coins", valueCoins);
    double perMinute = 0;
    if (readNumber(value, "value_minute", perMinute)) {
        valueMinute = static_cast<float>(perMinute) / 60.0f;
    }
    readIntArray(member(value, "order_type_p"), orderTypeP);
    readInt(value, "order_goods_type_max", orderGoodsTypeMax);
    readInt(value, "order_goods_max", orderGoodsMax);
    readIntArray(member(value, "stuff_p"), stuffP);
    readInt(value, "diamond_goods", diamondGoods);
    readInt(value, "goods_diamond", goodsDiamond);
}

void CollectionFieldConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    readString(value, "name", name);
    readIntArray(member(value, "stuff"), stuff);
    if (const Value* v = member(value, "buff"); v != nullptr && v->IsInt()) {
        buff = static_cast<float>(v->GetInt()) / 100.0f;
    }
}

void OrderNameConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    readString(value, "name", name);
    if (const Value* v = member(value, "type"); v != nullptr && v->IsInt()) {
        type = static_cast<unsigned>(v->GetInt() - 1);
        hasType = true;
    }
}

void BuildingExpandConfigure::initWithJsonValue(const Value& value) {
    readInt(value, "lvl", lvl);
    readInt(value, "expandCount", expandCount);
    readCountMap(member(value, "expandStuff"), expandStuff);
}

void AppConfigure::initWithJsonValue(const Value& value) {
    readString(value, "marketChannel", marketChannel);
    readString(value, "payChannel", payChannel);
}

void PayPoint::initWithJsonValue(const Value& value) {
    readUnsigned(value, "key", key);
    readFloat(value, "cost", cost);
    if (const Value* v = member(value, "reward"); v != nullptr && v->IsObject()) {
        for (auto it = v->MemberBegin(); it != v->MemberEnd(); ++it) {
            const unsigned itemType = memberKey(it->name);
            if ((itemType == 0 || itemType == 1 || itemType == 6) && it->value.IsInt()) {
                reward = it->value.GetInt();
            }
        }
    }
    readString(value, "code", code);
    readString(value, "name", name);
    readString(value, "description", description);
}

namespace {
std::optional<PayPoint> readPayPoint(const Value& object, const char* key) {
    const Value* v = member(object, key);
    if (v == nullptr || !v->IsObject()) {
        return std::nullopt;
    }
    PayPoint point;
    point.initWithJsonValue(*v);
    return point;
}
}  // namespace

void PayConfigure::initWithJsonValue(const Value& value) {
    if (const Value* v = member(value, "dailyCountMax"); v != nullptr && v->IsInt()) {
        dailyCountMax = static_cast<float>(v->GetInt());
    }
    readInt(value, "dailyTimesMax", dailyTimesMax);
    if (const Value* v = member(value, "diamond"); v != nullptr && v->IsObject()) {
        for (auto it = v->MemberBegin(); it != v->MemberEnd(); ++it) {
            PayPoint point;
            point.initWithJsonValue(it->value);
            diamond.emplace(memberKey(it->name), point);
        }
    }
    defaultDiamondPurchaseKey = readId(value, "defaultDiamondPurchaseKey");
    noviceGift = readPayPoint(value, "noviceGift");
    favourableGift = readPayPoint(value, "favourableGift");
    expandHall = readPayPoint(value, "expandHall");
}

void SystemConfigure::initWithJsonValue(const Value& value) {
    static const std::pair<const char*, int SystemConfigure::*> keys[] = {
        {"orderGenerateSec", &SystemConfigure::orderGenerateSec},
        {"factoryWaitingGridMaxSize", &SystemConfigure::factoryWaitingGridMaxSize},
        {"residentEmployWaitingSec", &SystemConfigure::residentEmployWaitingSec},
        {"elevatorTaskGenerateSecond", &SystemConfigure::elevatorTaskGenerateSecond},
        {"elevatorRewardCoinProbability", &SystemConfigure::elevatorRewardCoinProbability},
        {"elevatorRewardGoodsProbability", &SystemConfigure::elevatorRewardGoodsProbability},
        {"stockOrderGoodsMaximum", &SystemConfigure::stockOrderGoodsMaximum},
        {"stockOrderGoodsMinimum", &SystemConfigure::stockOrderGoodsMinimum},
        {"letterOrderRewardLetterMaximum", &SystemConfigure::letterOrderRewardLetterMaximum},
        {"diamondOrderRewardDiamondMaximum", &SystemConfigure::diamondOrderRewardDiamondMaximum},
        {"collectOrderRewardCollectionMaximum",
         &SystemConfigure::collectOrderRewardCollectionMaximum},
        {"unlockFactoryCostDiamond", &SystemConfigure::unlockFactoryCostDiamond},
        {"hallBedMaxSize", &SystemConfigure::hallBedMaxSize},
        {"residentMaxLevel", &SystemConfigure::residentMaxLevel},
        {"collectionRoomOpenLimit", &SystemConfigure::collectionRoomOpenLimit},
        {"residentStockReduceTimePer", &SystemConfigure::residentStockReduceTimePer},
        {"collectionOrderRewardCoinPer", &SystemConfigure::collectionOrderRewardCoinPer},
        {"collectionOrderRewardDiamondPer", &SystemConfigure::collectionOrderRewardDiamondPer},
        {"collectionOrderRewardCollectionPer",
         &SystemConfigure::collectionOrderRewardCollectionPer},
        {"collectionOrderRewardGoodsPer", &SystemConfigure::collectionOrderRewardGoodsPer},
        {"collectionOrderRewardStuffPer", &SystemConfigure::collectionOrderRewardStuffPer},
        {"collectionOrderRewardLetterPer", &SystemConfigure::collectionOrderRewardLetterPer},
        {"collectionOrderRewardDiamondCount", &SystemConfigure::collectionOrderRewardDiamondCount},
        {"collectionOrderRewardLetterCount", &SystemConfigure::collectionOrderRewardLetterCount},
        {"collectionOrderRewardCollectionCount",
         &SystemConfigure::collectionOrderRewardCollectionCount},
        {"collectionOrderRewardCollectionTypeCount",
         &SystemConfigure::collectionOrderRewardCollectionTypeCount},
        {"collectionOrderRewardStuffCount", &SystemConfigure::collectionOrderRewardStuffCount},
        {"collectionOrderRewardStuffTypeCount",
         &SystemConfigure::collectionOrderRewardStuffTypeCount},
        {"sendingOrderMaxTime", &SystemConfigure::sendingOrderMaxTime},
        {"stockOrderGoodsPer", &SystemConfigure::stockOrderGoodsPer},
        {"elevatorTaskGeneratePer", &SystemConfigure::elevatorTaskGeneratePer},
        {"storeRoomIncomeVelocity", &SystemConfigure::storeRoomIncomeVelocity},
        {"orderCostGoodsMaxCount", &SystemConfigure::orderCostGoodsMaxCount},
        {"defaultEmployResident", &SystemConfigure::defaultEmployResident},
        {"defaultOrderCostGoodsKey", &SystemConfigure::defaultOrderCostGoodsKey},
        {"defaultOrderCostGoodsCount", &SystemConfigure::defaultOrderCostGoodsCount},
        {"bedExpendCount", &SystemConfigure::bedExpendCount},
        {"employAdvanceMax", &SystemConfigure::employAdvanceMax},
    };
    // FindMember finds the first occurrence of a key; that occurrence alone decides.
    for (const auto& [key, field] : keys) {
        readInt(value, key, this->*field);
    }
}

std::map<unsigned, GoodsConfigure>* Configures::goods = nullptr;
std::map<unsigned, FloorConfigure>* Configures::floors = nullptr;
std::map<unsigned, ResidentConfigure>* Configures::residents = nullptr;
std::map<unsigned, std::map<unsigned, ResidentConfigure*>>* Configures::sortedResidents = nullptr;
AppConfigure* Configures::app = nullptr;
PayConfigure* Configures::pay = nullptr;
std::map<InfoKeys, std::string>* Configures::info = nullptr;
std::map<unsigned, StuffConfigure>* Configures::stuff = nullptr;
std::map<unsigned, std::vector<AchievementConfigure>>* Configures::achievement = nullptr;
std::map<unsigned, BagConfigure>* Configures::bag = nullptr;
std::map<unsigned, WarehouseConfigure>* Configures::warehouse = nullptr;
std::map<unsigned, RecruitConfigure>* Configures::recruit = nullptr;
std::map<unsigned, BuildingConfigure>* Configures::building = nullptr;
std::map<unsigned, CollectionFieldConfigure>* Configures::collection = nullptr;
std::map<unsigned, std::map<unsigned, OrderNameConfigure>>* Configures::orderNames = nullptr;
std::map<AudioEffects, std::string>* Configures::audios = nullptr;
std::map<unsigned, BuildingExpandConfigure>* Configures::expand = nullptr;
SystemConfigure* Configures::system = nullptr;

namespace {

std::string& payChannelSetting() {
    static std::string channel;
    return channel;
}

std::vector<std::string>& brokenTableList() {
    static std::vector<std::string> names;
    return names;
}

// An unreadable or unparseable file reads as an empty object and is noted as broken (a file
// with text that does not parse also gets a log line).
void parseInto(rapidjson::Document& doc, const std::string& text, const char* name) {
    std::string error;
    if (!engine::json::parse(doc, text, &error) || !doc.IsObject()) {
        if (!text.empty()) {
            engine::log("Configures: %s cannot be parsed (%s)", name,
                        error.empty() ? "not an object" : error.c_str());
        }
        brokenTableList().emplace_back(name);
        doc.SetObject();
    }
}

// Fills a keyed table; the first member of a key stays. Returns the records in member order.
template <class T>
std::vector<T*> readKeyed(const rapidjson::Document& doc, std::map<unsigned, T>& table) {
    std::vector<T*> inOrder;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const unsigned key = memberKey(it->name);
        if (table.count(key) != 0) {
            continue;
        }
        T& record = table[key];
        record.initWithJsonValue(it->value);
        inOrder.push_back(&record);
    }
    return inOrder;
}

template <class T>
void chain(const std::vector<T*>& inOrder) {
    for (std::size_t i = 0; i + 1 < inOrder.size(); ++i) {
        inOrder[i]->next = inOrder[i + 1];
    }
}

bool missing(const char* file, unsigned record, const char* key, const char* kind,
             unsigned missingKey) {
    engine::log("Configures: %s record %u \"%s\" names %s %u, which does not exist", file, record,
                key, kind, missingKey);
    return false;
}

template <class T>
void replace(T*& slot, T* fresh) {
    delete slot;
    slot = fresh;
}

struct Loader {
    const Configures::Reader& reader;

    void load(const char* file, rapidjson::Document& doc) const {
        parseInto(doc, reader(std::string("configures/") + file), file);
    }

    bool material() const {
        rapidjson::Document doc;
        load("config_material.json", doc);
        replace(Configures::goods, new std::map<unsigned, GoodsConfigure>());
        readKeyed(doc, *Configures::goods);
        return true;
    }

    bool factory() const {
        rapidjson::Document doc;
        load("config_factory.json", doc);
        replace(Configures::floors, new std::map<unsigned, FloorConfigure>());
        readKeyed(doc, *Configures::floors);
        for (auto& [key, floor] : *Configures::floors) {
            for (unsigned id : floor.orderIds) {
                auto it = Configures::goods->find(id);
                if (it == Configures::goods->end()) {
                    return missing("config_factory.json", key, "order", "goods", id);
                }
                floor.order.push_back(&it->second);
            }
        }
        return true;
    }

    bool resident() const {
        rapidjson::Document doc;
        load("config_resident.json", doc);
        replace(Configures::residents, new std::map<unsigned, ResidentConfigure>());
        replace(Configures::sortedResidents,
                new std::map<unsigned, std::map<unsigned, ResidentConfigure*>>());
        readKeyed(doc, *Configures::residents);
        for (auto& [key, r] : *Configures::residents) {
            if (r.expertGoodsId) {
                auto it = Configures::goods->find(*r.expertGoodsId);
                if (it == Configures::goods->end()) {
                    return missing("config_resident.json", key, "expertGoods", "goods",
                                   *r.expertGoodsId);
                }
                r.expertGoods = &it->second;
            }
            if (r.reduceGoodsId) {
                auto it = Configures::goods->find(*r.reduceGoodsId);
                if (it == Configures::goods->end()) {
                    return missing("config_resident.json", key, "reduceGoods", "goods",
                                   *r.reduceGoodsId);
                }
                r.reduceGoods = &it->second;
            }
            (*Configures::sortedResidents)[r.level][key] = &r;
        }
        return true;
    }

    bool appTable() const {
        rapidjson::Document doc;
        load("config_app.json", doc);
        replace(Configures::app, new AppConfigure());
        Configures::app->initWithJsonValue(doc);
        return true;
    }

    bool payTable() const {
        rapidjson::Document doc;
        load("config_pay.json", doc);
        replace(Configures::pay, new PayConfigure());
        const std::string& channel = Configures::getPayChannel();
        auto it = doc.FindMember(channel.c_str());
        if (channel.empty() || it == doc.MemberEnd()) {
            return true;
        }
        PayConfigure& pay = *Configures::pay;
        pay.initWithJsonValue(it->value);
        if (pay.defaultDiamondPurchaseKey) {
            auto point = pay.diamond.find(*pay.defaultDiamondPurchaseKey);
            if (point == pay.diamond.end()) {
                engine::log(
                    "Configures: config_pay.json record %s \"defaultDiamondPurchaseKey\" "
                    "names diamond pack %u, which does not exist",
                    channel.c_str(), *pay.defaultDiamondPurchaseKey);
                return false;
            }
            pay.defaultDiamond = &point->second;
        }
        return true;
    }

    bool infoTable() const {
        rapidjson::Document doc;
        load("config_info.json", doc);
        replace(Configures::info, new std::map<InfoKeys, std::string>());
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            if (it->value.IsString()) {
                Configures::info->emplace(
                    static_cast<InfoKeys>(memberKey(it->name)),
                    std::string(it->value.GetString(), it->value.GetStringLength()));
            }
        }
        return true;
    }

    bool stuffTable() const {
        rapidjson::Document doc;
        load("config_stuff.json", doc);
        replace(Configures::stuff, new std::map<unsigned, StuffConfigure>());
        readKeyed(doc, *Configures::stuff);
        return true;
    }

    bool achievementTable() const {
        rapidjson::Document doc;
        load("config_achievement.json", doc);
        replace(Configures::achievement,
                new std::map<unsigned, std::vector<AchievementConfigure>>());
        std::set<unsigned> seen;
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            if (!seen.insert(memberKey(it->name)).second) {
                continue;
            }
            AchievementConfigure stage;
            stage.initWithJsonValue(it->value);
            (*Configures::achievement)[stage.type].push_back(stage);
        }
        // Linked only now: the lists no longer move.
        for (auto& [type, stages] : *Configures::achievement) {
            for (std::size_t i = 1; i < stages.size(); ++i) {
                stages[i].previous = &stages[i - 1];
            }
        }
        return true;
    }

    bool package() const {
        rapidjson::Document doc;
        load("config_package.json", doc);
        replace(Configures::bag, new std::map<unsigned, BagConfigure>());
        chain(readKeyed(doc, *Configures::bag));
        return true;
    }

    bool warehouseTable() const {
        rapidjson::Document doc;
        load("config_warehouse.json", doc);
        replace(Configures::warehouse, new std::map<unsigned, WarehouseConfigure>());
        chain(readKeyed(doc, *Configures::warehouse));
        return true;
    }

    bool recruitTable() const {
        rapidjson::Document doc;
        load("config_recruit.json", doc);
        replace(Configures::recruit, new std::map<unsigned, RecruitConfigure>());
        readKeyed(doc, *Configures::recruit);
        return true;
    }

    bool floor() const {
        rapidjson::Document doc;
        load("config_floor.json", doc);
        replace(Configures::building, new std::map<unsigned, BuildingConfigure>());
        chain(readKeyed(doc, *Configures::building));
        for (auto& [key, level] : *Configures::building) {
            for (unsigned id : level.unlockMaterialIds) {
                auto it = Configures::goods->find(id);
                if (it == Configures::goods->end()) {
                    return missing("config_floor.json", key, "unlock_material", "goods", id);
                }
                level.unlockMaterial.push_back(&it->second);
            }
            for (unsigned id : level.unlockFactoryIds) {
                auto it = Configures::floors->find(id);
                if (it == Configures::floors->end()) {
                    return missing("config_floor.json", key, "unlock_factory", "floor", id);
                }
                level.unlockFactory.push_back(&it->second);
            }
        }
        return true;
    }

    bool collectionTable() const {
        rapidjson::Document doc;
        load("config_collection.json", doc);
        replace(Configures::collection, new std::map<unsigned, CollectionFieldConfigure>());
        readKeyed(doc, *Configures::collection);
        return true;
    }

    bool order() const {
        rapidjson::Document doc;
        load("config_order.json", doc);
        replace(Configures::orderNames,
                new std::map<unsigned, std::map<unsigned, OrderNameConfigure>>());
        std::set<unsigned> seen;
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            const unsigned key = memberKey(it->name);
            if (!seen.insert(key).second) {
                continue;
            }
            OrderNameConfigure name;
            name.initWithJsonValue(it->value);
            (*Configures::orderNames)[name.type].emplace(key, name);
        }
        return true;
    }

    bool audio() const {
        rapidjson::Document doc;
        load("config_audio.json", doc);
        replace(Configures::audios, new std::map<AudioEffects, std::string>());
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            if (it->value.IsString()) {
                Configures::audios->emplace(static_cast<AudioEffects>(memberKey(it->name)),
                                            it->value.GetString());
            }
        }
        return true;
    }

    bool expandTable() const {
        rapidjson::Document doc;
        load("config_expand.json", doc);
        replace(Configures::expand, new std::map<unsigned, BuildingExpandConfigure>());
        chain(readKeyed(doc, *Configures::expand));
        return true;
    }

    bool systemTable() const {
        rapidjson::Document doc;
        load("config_system.json", doc);
        replace(Configures::system, new SystemConfigure());
        Configures::system->initWithJsonValue(doc);
        return true;
    }
};

}  // namespace

int Configures::init() {
    return init([](const std::string& path) { return QN::ConfigLoader::loadFileForString(path); });
}

const std::vector<std::string>& Configures::brokenTables() {
    return brokenTableList();
}

int Configures::init(const Reader& reader) {
    brokenTableList().clear();
    const Loader loader{reader};
    // Later tables look up earlier ones, hence this order.
    bool (Loader::*const steps[])() const = {
        &Loader::material,        &Loader::factory,
        &Loader::resident,        &Loader::appTable,
        &Loader::payTable,        &Loader::infoTable,
        &Loader::stuffTable,      &Loader::achievementTable,
        &Loader::package,         &Loader::warehouseTable,
        &Loader::recruitTable,    &Loader::floor,
        &Loader::collectionTable, &Loader::order,
        &Loader::audio,           &Loader::expandTable,
        &Loader::systemTable,
    };
    for (auto step : steps) {
        if (!(loader.*step)()) {
            return 1;
        }
    }
    return 0;
}

int Configures::clear() {
    return 0;
}

std::string Configures::choosePayChannel(const std::string& payChannelName,
                                         const std::string& miDianxin) {
    if (payChannelName == "dianxin" && miDianxin == "true") {
        return "dianxin_mi";
    }
    return payChannelName;
}

void Configures::setPayChannel(const std::string& channel) {
    payChannelSetting() = channel;
}

const std::string& Configures::getPayChannel() {
    return payChannelSetting();
}

GoodsConfigure* Configures::getBasicGoods() {
    if (goods == nullptr || goods->empty()) {
        return nullptr;
    }
    return &goods->begin()->second;
}

const SystemConfigure& Configures::settings() {
    static const SystemConfigure defaults;
    return system != nullptr ? *system : defaults;
}

const std::string& Configures::getInfo(InfoKeys key) {
    static const std::string empty;
    if (info == nullptr) {
        return empty;
    }
    auto it = info->find(key);
    return it == info->end() ? empty : it->second;
}
