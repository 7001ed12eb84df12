/*
 * Loads the game's JSON tables into the static pointers of Configures and answers lookups on them.
 * init() walks kTables in order: it parses one file, fills a fresh table through the
 * initWithJsonValue methods, then turns the keys kept in its records into pointers to records of
 * tables loaded earlier. That order matters, because floors, residents and building levels point
 * into the goods, and building levels into the floors as well. The payment channel has to be set
 * before init(), since only that channel's member of the pay file is read. A file that cannot be
 * used leaves an empty table and a note in the broken list, while a key that names no record ends
 * the load with 1.
 */
#include "configures/Configures.h"

#include "core/Texts.h"

#include <cmath>
#include <set>

#include "component/crypto/ConfigLoader.h"
#include "core/Utils.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace configure_values {

namespace {
// How close to a whole second, in seconds, a product must be to count as whole. It only absorbs
// the rounding noise of multiplying a decimal fraction by 60.
constexpr double kSecondSlack = 1e-6;
}

// Rounds up, except within the slack of a whole second: a product of 66.00000000000001 gives 66,
// not 67, while 0.51 minutes is 30.6 seconds and gives 31.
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

// Null when the key is absent or `object` is no object. The type test has to come first, because
// FindMember may only be called on an object; it also lets a record of the wrong type read as one
// with no members.
const Value* member(const Value& object, const char* key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Leaves `out` alone when the member is absent or no 32-bit integer, so the field keeps its
// default. The number 5.0 counts as no integer here. The other readers keep defaults in the same
// way.
void readInt(const Value& object, const char* key, int& out) {
    const Value* v = member(object, key);
    if (v != nullptr && v->IsInt()) {
        out = v->GetInt();
    }
}

// Accepts the same range as readInt, not the full unsigned one: a number above 2147483647 is
// ignored like an absent member.
void readUnsigned(const Value& object, const char* key, unsigned& out) {
    const Value* v = member(object, key);
    if (v != nullptr && v->IsInt()) {
        out = static_cast<unsigned>(v->GetInt());
    }
}

// Takes integers and fractions alike. The result tells the caller whether a value was there, so
// that a derived field is only computed from a real one.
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

// The length is passed along, so a text with an embedded NUL is kept whole.
void readString(const Value& object, const char* key, std::string& out) {
    const Value* v = member(object, key);
    if (v != nullptr && v->IsString()) {
        out.assign(v->GetString(), v->GetStringLength());
    }
}

// A present member always decides: anything but a JSON true, such as 1 or "true", sets the flag to
// false. Only an absent member keeps the default.
void readFlag(const Value& object, const char* key, bool& out) {
    const Value* v = member(object, key);
    if (v != nullptr) {
        out = v->IsTrue();
    }
}

// JSON member names are text, the tables are keyed by number. Duplicates are therefore judged
// after the conversion, not by spelling.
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

// Appends the elements. One that is no integer becomes zero instead of being dropped, so the later
// ones keep their positions: [5, "x", 7] gives 5, 0, 7.
template <class T>
void readIntArray(const Value* v, std::vector<T>& out) {
    if (v == nullptr || !v->IsArray()) {
        return;
    }
    for (const Value& e : v->GetArray()) {
        out.push_back(e.IsInt() ? static_cast<T>(e.GetInt()) : T{});
    }
}

// Keeps "no such member" apart from the id 0. The link step skips an empty result but looks up a 0
// like any other key.
std::optional<unsigned> readId(const Value& object, const char* key) {
    const Value* v = member(object, key);
    if (v != nullptr && v->IsInt()) {
        return static_cast<unsigned>(v->GetInt());
    }
    return std::nullopt;
}

}  // namespace

// Fields whose member is absent keep their defaults, the derived ones included. The materials stay
// as ids with counts and are not turned into pointers.
void GoodsConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    readString(value, "name", name);
    if (const Value* v = member(value, "unlock"); v != nullptr && v->IsInt()) {
        // Stored one higher than in the table: 0 in the file becomes 1 here.
        unlock = v->GetInt() + 1;
    }
    double minutes = 0;
    if (readNumber(value, "time", minutes)) {
        // The file gives minutes, the field holds whole seconds, rounded up.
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
    // The thousands of the id are the type: 2003 gives 2. It must follow the reading of the id.
    type = id / 1000;
    readString(value, "name", name);
    double minutes = 0;
    if (readNumber(value, "build_time", minutes)) {
        // Rounded down, unlike the production time of goods: 30.6 seconds become 30 here and 31
        // there.
        buildTime = configure_values::minutesToSecondsTrunc(minutes);
    }
    readIntArray(member(value, "cost"), cost);
    readIntArray(member(value, "build_unlock"), buildUnlock);
    readUnsigned(value, "grid_init", gridInit);
    // Only the ids are kept for now; linkFactoryFloors() turns them into pointers in `order`.
    readIntArray(member(value, "order"), orderIds);
    readInt(value, "roof", roof);
}

void ResidentConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    // The ten-thousands of the id are the level: 30012 gives 3. linkResidents() groups the
    // residents by it.
    level = id / 10000;
    readString(value, "name", name);
    if (const Value* v = member(value, "decoration"); v != nullptr && v->IsArray()) {
        // Parts count from 1, as in ResidentDecorateType: the first element goes to part 1, the
        // second to part 2. A non-integer is stored as 0, so the parts after it do not shift.
        unsigned part = 1;
        for (const Value& e : v->GetArray()) {
            decoration[part++] = e.IsInt() ? e.GetInt() : 0;
        }
    }
    // Both goods are optional. The ids wait here until linkResidents() finds their records.
    expertGoodsId = readId(value, "expertGoods");
    reduceGoodsId = readId(value, "reduceGoods");
    readInt(value, "reduceCount", reduceCount);
}

// Splits the ids 1001 to 1009 into three groups of three: 1001-1003 give 0, 1004-1006 give 1,
// 1007-1009 give 2, and any other id gives -1. The range test precedes the subtraction because an
// unsigned difference below zero would wrap to a huge number.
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
        // The file counts per hour, the field per second: 1800 becomes 0.5. A fractional number in
        // the file is no integer and leaves the default.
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
    // Both unlock lists are ids until linkBuildingLevels() resolves them, the first among the
    // goods, the second among the floors.
    readIntArray(member(value, "unlock_material"), unlockMaterialIds);
    readIntArray(member(value, "unlock_factory"), unlockFactoryIds);
    readInt(value, "elevator_coins", elevatorCoins);
    readInt(value, "elevator_goods", elevatorGoods);
    readInt(value, "order_max", orderMax);
    readFloat(value, "value_coins", valueCoins);
    double perMinute = 0;
    if (readNumber(value, "value_minute", perMinute)) {
        // The file counts per minute, the field per second: 30 becomes 0.5. Fractions are accepted
        // here.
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
        // A percentage becomes a fraction: 15 is stored as 0.15.
        buff = static_cast<float>(v->GetInt()) / 100.0f;
    }
}

void OrderNameConfigure::initWithJsonValue(const Value& value) {
    readUnsigned(value, "id", id);
    readString(value, "name", name);
    if (const Value* v = member(value, "type"); v != nullptr && v->IsInt()) {
        // The file counts kinds from 1, the code from 0, so 1 becomes 0. hasType records that the
        // file gave a kind, which the number alone would not show.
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
            // Only the item types 0, 1 and 6 with an integer count set the reward; other members
            // are passed over. With several of them the last in the file wins: {"0": 100, "6": 5}
            // leaves 5.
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
// Empty when the channel has no such object. An object without members still gives a pay point,
// with default fields.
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
    if (const Value* v = member(value, "currency"); v != nullptr && v->IsString()) {
        currency = v->GetString();
    }
    if (const Value* v = member(value, "diamond"); v != nullptr && v->IsObject()) {
        for (auto it = v->MemberBegin(); it != v->MemberEnd(); ++it) {
            PayPoint point;
            point.initWithJsonValue(it->value);
            // The first pack of a key stays; a later one with the same key is read and then
            // dropped.
            diamond.emplace(memberKey(it->name), point);
        }
    }
    // Only the key is kept. linkPay() looks it up once the packs are all in the map, whatever the
    // order of the members in the file.
    defaultDiamondPurchaseKey = readId(value, "defaultDiamondPurchaseKey");
    noviceGift = readPayPoint(value, "noviceGift");
    favourableGift = readPayPoint(value, "favourableGift");
    expandHall = readPayPoint(value, "expandHall");
}

void SystemConfigure::initWithJsonValue(const Value& value) {
    // Pairs each member name with the field it fills. A new setting needs its field in
    // SystemConfigure and a row here; without the row it would stay at its default.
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
        // The field may already hold a default, and readInt keeps it when the member is absent or
        // no integer.
        readInt(value, key, this->*field);
    }
}

namespace {

// The channel that setPayChannel() stores and readPay() uses. As a function's static it is built
// on first use, so it can be reached during static initialisation too.
std::string& payChannelSetting() {
    static std::string channel;
    return channel;
}

// Files that failed in the latest init(), in loading order. init() empties the list at its start,
// and parseInto() and the link step add to it.
std::vector<std::string>& brokenTableList() {
    static std::vector<std::string> names;
    return names;
}

// An unreadable or unparseable file reads as an empty object and is noted as broken (a file
// with text that does not parse also gets a log line).
void parseInto(rapidjson::Document& doc, const std::string& text, const char* name) {
    std::string error;
    // A text that parses but has another root, such as an array, fails too. The parser then has no
    // message, and the log line says "not an object".
    if (!engine::json::parse(doc, text, &error) || !doc.IsObject()) {
        if (!text.empty()) {
            engine::log("Configures: %s cannot be parsed (%s)", name,
                        error.empty() ? "not an object" : error.c_str());
        }
        brokenTableList().emplace_back(name);
        // The table readers walk or search the members without checking the type, so the document
        // must be an object even after a failure.
        doc.SetObject();
    }
}

// Fills a keyed table; the first member of a key stays. Returns the records in member order.
template <class T>
std::vector<T*> readKeyed(const rapidjson::Document& doc, std::map<unsigned, T>& table) {
    // These pointers stay good while the table grows, because a std::map does not move its
    // elements on insertion. chain() depends on that.
    std::vector<T*> inOrder;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const unsigned key = memberKey(it->name);
        // Tested before the insertion, since table[key] would hand back the earlier record and the
        // new values would be written over it.
        if (table.count(key) != 0) {
            continue;
        }
        T& record = table[key];
        record.initWithJsonValue(it->value);
        inOrder.push_back(&record);
    }
    return inOrder;
}

// Links by place in the file, not by key: members "3", "1", "2" give 3 to 1 to 2. The last record
// keeps its default `next`. Writing the bound as i + 1 keeps an empty list from wrapping below
// zero.
template <class T>
void chain(const std::vector<T*>& inOrder) {
    for (std::size_t i = 0; i + 1 < inOrder.size(); ++i) {
        inOrder[i]->next = inOrder[i + 1];
    }
}

// Returns false in every case, so that a resolve() can log and give up in one statement.
bool missing(const char* file, unsigned record, const char* key, const char* kind,
             unsigned missingKey) {
    engine::log("Configures: %s record %u \"%s\" names %s %u, which does not exist", file, record,
                key, kind, missingKey);
    return false;
}

// Owns what `slot` points to, which must be null or come from new. Pointers into the old table
// dangle afterwards, so whatever refers to it has to be rebuilt.
template <class T>
void replace(T*& slot, T* fresh) {
    delete slot;
    slot = fresh;
}

// A new, empty table in `slot`, dropping what the last load left there.
template <class T>
T& fresh(T*& slot) {
    replace(slot, new T());
    return *slot;
}

// The records a list of keys names, in the list's order; false (with the line naming the
// missing record) when one is missing.
template <class T>
bool resolve(const std::vector<unsigned>& keys, std::map<unsigned, T>& table,
             std::vector<T*>& records, const char* file, unsigned record, const char* member,
             const char* kind) {
    for (unsigned key : keys) {
        auto it = table.find(key);
        if (it == table.end()) {
            return missing(file, record, member, kind, key);
        }
        // Points into the other table's map, so it holds only until that table is loaded again.
        // After a failure the records found so far remain in the list.
        records.push_back(&it->second);
    }
    return true;
}

// For a single optional key. An absent key is no error: it succeeds and leaves `record` as it was.
template <class T>
bool resolve(const std::optional<unsigned>& key, std::map<unsigned, T>& table, T*& record,
             const char* file, unsigned owner, const char* member, const char* kind) {
    if (!key) {
        return true;
    }
    auto it = table.find(*key);
    if (it == table.end()) {
        return missing(file, owner, member, kind, *key);
    }
    record = &it->second;
    return true;
}

// The common shapes of a table file: records under their keys (optionally each linked to the
// next in file order), or one record for the whole file.
template <auto* Slot>
void readKeyedTable(const rapidjson::Document& doc) {
    // Slot is the address of one of the static pointers in Configures, fixed at compile time. Each
    // table thus gets a plain function without further arguments, as Table::read needs.
    readKeyed(doc, fresh(*Slot));
}

// Suits tables whose records are successive steps, where a record leads to the next through
// `next`.
template <auto* Slot>
void readChainedTable(const rapidjson::Document& doc) {
    chain(readKeyed(doc, fresh(*Slot)));
}

// The root object is itself the record. After a broken file it has no members, so the slot holds a
// record of defaults rather than null.
template <auto* Slot>
void readWholeFile(const rapidjson::Document& doc) {
    fresh(*Slot).initWithJsonValue(doc);
}

// Text records: a string under each key; other members are skipped.
template <class Key>
void readTexts(const rapidjson::Document& doc, std::map<Key, std::string>& table) {
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        if (it->value.IsString()) {
            // The first text of a key stays. A number that has no enumerator is stored as well,
            // since the cast checks nothing.
            table.emplace(static_cast<Key>(memberKey(it->name)),
                          std::string(it->value.GetString(), it->value.GetStringLength()));
        }
    }
}

// ---- the tables that need more than a common shape

void readResidents(const rapidjson::Document& doc) {
    // Emptied before the residents are replaced, because it holds pointers to them.
    // linkResidents() fills it again.
    fresh(Configures::sortedResidents);
    readKeyed(doc, fresh(Configures::residents));
}

// Needs the goods to be loaded. `order` follows the sequence of orderIds and stops at the first id
// that is missing.
bool linkFactoryFloors() {
    for (auto& [key, floor] : *Configures::floors) {
        if (!resolve(floor.orderIds, *Configures::goods, floor.order, "config_factory.json", key,
                     "order", "goods")) {
            return false;
        }
    }
    return true;
}

// A resident enters sortedResidents only after both of its goods are settled. The outer key is the
// level taken from the record's id, the inner one the number of its member name.
bool linkResidents() {
    for (auto& [key, r] : *Configures::residents) {
        if (!resolve(r.expertGoodsId, *Configures::goods, r.expertGoods, "config_resident.json",
                     key, "expertGoods", "goods") ||
            !resolve(r.reduceGoodsId, *Configures::goods, r.reduceGoods, "config_resident.json",
                     key, "reduceGoods", "goods")) {
            return false;
        }
        (*Configures::sortedResidents)[r.level][key] = &r;
    }
    return true;
}

// Only the member of the payment channel in use.
void readPay(const rapidjson::Document& doc) {
    // Made before the channel is looked up, so linkPay() finds a record even when no channel is
    // set or the file does not have it.
    PayConfigure& pay = fresh(Configures::pay);
    const std::string& channel = Configures::getPayChannel();
    auto it = doc.FindMember(channel.c_str());
    // An empty channel selects nothing, even if the file had a member with an empty name.
    if (!channel.empty() && it != doc.MemberEnd()) {
        pay.initWithJsonValue(it->value);
    }
}

// A channel without a default key is valid and leaves defaultDiamond as it was. The message is
// written here because the record is named by a channel text, while missing() prints a number.
bool linkPay() {
    PayConfigure& pay = *Configures::pay;
    if (!pay.defaultDiamondPurchaseKey) {
        return true;
    }
    auto point = pay.diamond.find(*pay.defaultDiamondPurchaseKey);
    if (point == pay.diamond.end()) {
        engine::log(
            "Configures: config_pay.json record %s \"defaultDiamondPurchaseKey\" "
            "names diamond pack %u, which does not exist",
            Configures::getPayChannel().c_str(), *pay.defaultDiamondPurchaseKey);
        return false;
    }
    // Points into this record's own map, so it lives exactly as long as the loaded pay table.
    pay.defaultDiamond = &point->second;
    return true;
}

void readInfo(const rapidjson::Document& doc) {
    readTexts(doc, fresh(Configures::info));
}

void readAudio(const rapidjson::Document& doc) {
    readTexts(doc, fresh(Configures::audios));
}

// Tiers grouped by achievement type, each linked to the one before (the first member of a key
// stays).
void readAchievements(const rapidjson::Document& doc) {
    auto& table = fresh(Configures::achievement);
    // The table is grouped by type, so it cannot tell whether a key has been used; this set
    // remembers them.
    std::set<unsigned> seen;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        if (!seen.insert(memberKey(it->name)).second) {
            continue;
        }
        AchievementConfigure stage;
        stage.initWithJsonValue(it->value);
        table[stage.type].push_back(stage);
    }
    // Linked only now: the lists no longer move.
    for (auto& [type, stages] : table) {
        // Starts at 1, so the first tier of a type keeps its default `previous`. The tiers stand
        // in file order, and nothing here sorts them by `num`.
        for (std::size_t i = 1; i < stages.size(); ++i) {
            stages[i].previous = &stages[i - 1];
        }
    }
}

// Looks into two tables, so goods and floors must both be loaded before the building levels.
bool linkBuildingLevels() {
    for (auto& [key, level] : *Configures::building) {
        if (!resolve(level.unlockMaterialIds, *Configures::goods, level.unlockMaterial,
                     "config_floor.json", key, "unlock_material", "goods") ||
            !resolve(level.unlockFactoryIds, *Configures::floors, level.unlockFactory,
                     "config_floor.json", key, "unlock_factory", "floor")) {
            return false;
        }
    }
    return true;
}

// Customer names grouped by order kind (the first member of a key stays).
void readOrderNames(const rapidjson::Document& doc) {
    auto& table = fresh(Configures::orderNames);
    // The key has to be unique over all kinds. emplace() below would only notice a repeat within
    // the same kind.
    std::set<unsigned> seen;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const unsigned key = memberKey(it->name);
        if (!seen.insert(key).second) {
            continue;
        }
        OrderNameConfigure name;
        name.initWithJsonValue(it->value);
        table[name.type].emplace(key, name);
    }
}

// Every table, in loading order: a table links only to tables above it. A new table is a record
// type, its pointer in Configures and one line here.
struct Table {
    // Name, file and the tables it links to. init() does not read the last of these: the place in
    // kTables is what ensures that they are loaded.
    Configures::TableInfo info;
    void (*read)(const rapidjson::Document& doc);  // fills the table afresh
    bool (*link)();  // resolves its keys into other tables; false on a missing record
};

// A null link marks a table without pointers into others. Rows may move only as long as goods
// stays above floors, residents and building, and floors above building.
const Table kTables[] = {
    {{"goods", "config_material.json", ""}, readKeyedTable<&Configures::goods>, nullptr},
    {{"floors", "config_factory.json", "goods"},
     readKeyedTable<&Configures::floors>,
     linkFactoryFloors},
    {{"residents", "config_resident.json", "goods"}, readResidents, linkResidents},
    {{"app", "config_app.json", ""}, readWholeFile<&Configures::app>, nullptr},
    {{"pay", "config_pay.json", ""}, readPay, linkPay},
    {{"info", "config_info.json", ""}, readInfo, nullptr},
    {{"stuff", "config_stuff.json", ""}, readKeyedTable<&Configures::stuff>, nullptr},
    {{"achievement", "config_achievement.json", ""}, readAchievements, nullptr},
    {{"bag", "config_package.json", ""}, readChainedTable<&Configures::bag>, nullptr},
    {{"warehouse", "config_warehouse.json", ""}, readChainedTable<&Configures::warehouse>, nullptr},
    {{"recruit", "config_recruit.json", ""}, readKeyedTable<&Configures::recruit>, nullptr},
    {{"building", "config_floor.json", "goods, floors"},
     readChainedTable<&Configures::building>,
     linkBuildingLevels},
    {{"collection", "config_collection.json", ""},
     readKeyedTable<&Configures::collection>,
     nullptr},
    {{"orderNames", "config_order.json", ""}, readOrderNames, nullptr},
    {{"audios", "config_audio.json", ""}, readAudio, nullptr},
    {{"expand", "config_expand.json", ""}, readChainedTable<&Configures::expand>, nullptr},
    {{"system", "config_system.json", ""}, readWholeFile<&Configures::system>, nullptr},
};

}  // namespace

int Configures::init() {
    return init([](const std::string& path) { return QN::ConfigLoader::loadFileForString(path); });
}

// Lists files that could not be used and, as the last entry, the one whose missing record ended
// the load. The next init() empties the same list, so copy it to keep it.
const std::vector<std::string>& Configures::brokenTables() {
    return brokenTableList();
}

// Describes the tables in loading order. It needs no init(), since it reads only kTables.
std::vector<Configures::TableInfo> Configures::tables() {
    std::vector<TableInfo> infos;
    for (const Table& table : kTables) {
        infos.push_back(table.info);
    }
    return infos;
}

// Returns 0 when every link holds and 1 at the first missing record, leaving the tables after it
// unread. A broken file alone does not fail the load, but it can cause a failure: with an
// unreadable config_material.json the goods are empty, so the first floor that orders goods cannot
// be linked. brokenTables() then names both files.
int Configures::init(const Reader& reader) {
    brokenTableList().clear();
    for (const Table& table : kTables) {
        // Lives for one round only; the records copy their texts and numbers out of it.
        rapidjson::Document doc;
        parseInto(doc, reader(std::string("configures/") + table.info.file), table.info.file);
        table.read(doc);
        if (table.link != nullptr && !table.link()) {
            brokenTableList().emplace_back(table.info.file);
            return 1;
        }
    }
    return 0;
}

int Configures::clear() {
    return 0;
}

// Both texts must match exactly: "dianxin" with "true" gives "dianxin_mi", while "dianxin" with
// "1" stays "dianxin". It only works out the name; setPayChannel() stores it.
std::string Configures::choosePayChannel(const std::string& payChannelName,
                                         const std::string& miDianxin) {
    if (payChannelName == "dianxin" && miDianxin == "true") {
        return "dianxin_mi";
    }
    return payChannelName;
}

// Takes effect on the pay table at the next init(). Until then getPayChannel() already gives the
// new name while the table still holds the old channel's values.
void Configures::setPayChannel(const std::string& channel) {
    payChannelSetting() = channel;
}

const std::string& Configures::getPayChannel() {
    return payChannelSetting();
}

// The goods with the lowest key, since a std::map is sorted by key; the order in the file plays no
// part. Null before the first load and when the table is empty.
GoodsConfigure* Configures::getBasicGoods() {
    if (goods == nullptr || goods->empty()) {
        return nullptr;
    }
    return &goods->begin()->second;
}

// Usable before init(), when it gives a record of defaults. A reference to the loaded record ends
// with the next init(), which deletes that record.
const SystemConfigure& Configures::settings() {
    static const SystemConfigure defaults;
    return system != nullptr ? *system : defaults;
}

// Gives an empty text both before the table is loaded and for a key it lacks, so callers need no
// null test. A text that is found goes through texts::tr at each call, not once at loading.
const std::string& Configures::getInfo(InfoKeys key) {
    static const std::string empty;
    if (info == nullptr) {
        return empty;
    }
    auto it = info->find(key);
    return it == info->end() ? empty : texts::tr(it->second);
}
