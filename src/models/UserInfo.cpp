/*
 * Keeps the player's holdings and turns them to and from JSON through the kSaveMembers table.
 * Changes to coins, diamonds, letters, materials and goods share one path: mark the change, clamp
 * the new amount, then notify observers with the amount asked for rather than the amount applied.
 * The basic goods run apart from the bag: a float bounded by the warehouse's storage, filled by a
 * timer and, after time away, by the seconds between leftTime and enterTime. `initWithJson` reads
 * the saved values first and then settles what depends on the warehouse level. Bag and warehouse
 * point into the Configures tables, while the achievements belong to this object.
 */
#include "models/UserInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "configures/Configures.h"
#include "core/GameClock.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/Log.h"
#include "models/AchievementInfo.h"
#include "models/SaveFields.h"
#include "models/SaveMembers.h"

namespace {

long long nowSeconds() {
    return gameNow();
}

// Rounds down for a notification: 2.7 gives 2 and -0.5 gives -1. The test is written so that NaN
// fails it too; casting a NaN or an out-of-range double to long long would be undefined, so those
// become a bound, the negative one for NaN.
long long floorPayload(float x) {
    const double value = std::floor(static_cast<double>(x));
    if (!(value > -9.0e18 && value < 9.0e18)) {
        return value > 0 ? 9000000000000000000LL : -9000000000000000000LL;
    }
    return static_cast<long long>(value);
}

template <class Record>
Record* findRecord(std::map<unsigned, Record>* table, unsigned key) {
    if (table == nullptr) {
        return nullptr;
    }
    auto found = table->find(key);
    return found != table->end() ? &found->second : nullptr;
}

// A std::map is ordered by key, so this is the record with the lowest key, or null for a missing
// or empty table.
template <class Table>
auto* firstLevel(Table* table) {
    using Record = typename Table::mapped_type;
    Record* record = nullptr;
    if (table != nullptr && !table->empty()) {
        record = &table->begin()->second;
    }
    return record;
}

}  // namespace

UserInfo::UserInfo() {
    coin.setValue(0);
    diamond.setValue(0);
    basicGoods.setValue(0);
    // A save without "leftTime" keeps this value, so it counts no time away from before this
    // object was made.
    leftTime = nowSeconds();
    if (Configures::stuff != nullptr) {
        for (const auto& entry : *Configures::stuff) {
            stuff[entry.first] = 0;
        }
    }
    if (Configures::achievement != nullptr) {
        for (auto& entry : *Configures::achievement) {
            // A type with no records gets no object, and the reader of "achievement" then skips
            // it. The rest start at the first record of their type and are deleted in the
            // destructor.
            if (entry.second.empty()) {
                continue;
            }
            auto* achievement = new AchievementInfo();
            achievement->initWithConfigure(&entry.second.front());
            achievements[static_cast<AchievementType>(entry.first)] = achievement;
        }
    }
}

UserInfo::~UserInfo() {
    // The observer and the timers hold `this` in their callbacks, so they go before the members
    // they would touch.
    NotificationManager::getInstance()->removeObserver(this);
    stopTimers();
    for (auto& entry : achievements) {
        delete entry.second;
    }
}

void UserInfo::stopTimers() {
    if (stockTimer != 0) {
        TimerManager::getInstance()->stop(stockTimer);
        stockTimer = 0;
    }
    if (clockTimer != 0) {
        TimerManager::getInstance()->stop(clockTimer);
        clockTimer = 0;
    }
}

unsigned UserInfo::basicGoodsId() const {
    GoodsConfigure* basic = Configures::getBasicGoods();
    return basic != nullptr ? basic->id : 0;
}

namespace {

using save_members::add;

// A count map of `map` (decimal keys in key order).
rapidjson::Value countMap(const std::map<unsigned, int>& map, save_members::Allocator& allocator) {
    rapidjson::Value object(rapidjson::kObjectType);
    for (const auto& entry : map) {
        // rapidjson is given the allocator to copy the text, which is gone at the end of this
        // pass.
        const std::string key = std::to_string(entry.first);
        object.AddMember(rapidjson::Value(key.c_str(), allocator), rapidjson::Value(entry.second),
                         allocator);
    }
    return object;
}

}  // namespace

// `read` follows the file's order, so no reader here may count on another having run; what needs
// the warehouse waits for `initWithJson`. Each writer repeats its entry's name, and the two must
// match because reading goes by the entry's name.
const save_members::Member<UserInfo> UserInfo::kSaveMembers[12] = {
    {"goods", "count map", "goods in the bag, by goods key",
     [](UserInfo& u, rapidjson::Value& o, save_members::Allocator& a) {
         add(o, "goods", countMap(u.goods, a), a);
     },
     [](UserInfo& u, const rapidjson::Value& field) {
         if (!field.IsObject()) {
             return;
         }
         // The basic goods are skipped here because their amount has its own field and its own
         // member, "basicallyGoodsCount".
         const unsigned basicId = u.basicGoodsId();
         for (auto item = field.MemberBegin(); item != field.MemberEnd(); ++item) {
             unsigned id = 0;
             if (!save_fields::parseKey(item->name.GetString(), id) ||
                 Configures::goods == nullptr || Configures::goods->count(id) == 0 ||
                 id == basicId) {
                 engine::log("User: goods %s skipped: not in the goods table",
                             item->name.GetString());
                 continue;
             }
             if (!item->value.IsInt()) {
                 engine::log("User: goods %u skipped: count is not an integer", id);
                 continue;
             }
             // Counts of 0 or less get no entry, as in `updateGoodsCount`, which erases an entry
             // that reaches 0. emplace_hint leaves a key that is already there as it is.
             if (item->value.GetInt() > 0) {
                 // Saves list the goods in key order: each goes in at the end.
                 u.goods.emplace_hint(u.goods.end(), id, item->value.GetInt());
             }
         }
     }},
    {"stuff", "count map", "materials held, by material key",
     [](UserInfo& u, rapidjson::Value& o, save_members::Allocator& a) {
         add(o, "stuff", countMap(u.stuff, a), a);
     },
     [](UserInfo& u, const rapidjson::Value& field) {
         if (!field.IsObject()) {
             return;
         }
         for (auto item = field.MemberBegin(); item != field.MemberEnd(); ++item) {
             unsigned id = 0;
             if (!save_fields::parseKey(item->name.GetString(), id) ||
                 Configures::stuff == nullptr || Configures::stuff->count(id) == 0) {
                 engine::log("User: material %s skipped: not in the material table",
                             item->name.GetString());
                 continue;
             }
             if (!item->value.IsInt()) {
                 engine::log("User: material %u skipped: count is not an integer", id);
                 continue;
             }
             u.stuff[id] = std::max(0, item->value.GetInt());
         }
     }},
    {"achievement", "object",
     "one member per achievement type (the type in decimal): an achievement object",
     [](UserInfo& u, rapidjson::Value& o, save_members::Allocator& a) {
         rapidjson::Value object(rapidjson::kObjectType);
         for (auto& entry : u.achievements) {
             const std::string key = std::to_string(static_cast<unsigned>(entry.first));
             object.AddMember(rapidjson::Value(key.c_str(), a), entry.second->getJsonValue(a), a);
         }
         add(o, "achievement", std::move(object), a);
     },
     [](UserInfo& u, const rapidjson::Value& field) {
         if (!field.IsObject()) {
             return;
         }
         for (auto item = field.MemberBegin(); item != field.MemberEnd(); ++item) {
             unsigned type = 0;
             auto found = u.achievements.end();
             // Fills the objects the constructor made and creates none, so a type with no object
             // is logged and passed over.
             if (save_fields::parseKey(item->name.GetString(), type)) {
                 found = u.achievements.find(static_cast<AchievementType>(type));
             }
             if (found == u.achievements.end()) {
                 engine::log("User: achievement %s skipped: not in the achievement table",
                             item->name.GetString());
                 continue;
             }
             found->second->initWithJson(item->value);
         }
     }},
    {"coin", "integer", "coins",
     [](UserInfo& u, rapidjson::Value& o, save_members::Allocator& a) {
         add(o, "coin", rapidjson::Value(u.coin.getValue()), a);
     },
     [](UserInfo& u, const rapidjson::Value& field) {
         if (field.IsInt()) {
             u.coin.setValue(std::max(0, field.GetInt()));
         }
     }},
    {"diamond", "integer", "diamonds",
     [](UserInfo& u, rapidjson::Value& o, save_members::Allocator& a) {
         add(o, "diamond", rapidjson::Value(u.diamond.getValue()), a);
     },
     [](UserInfo& u, const rapidjson::Value& field) {
         if (field.IsInt()) {
             u.diamond.setValue(std::max(0, field.GetInt()));
         }
     }},
    {"letter", "integer", "letters",
     [](UserInfo& u, rapidjson::Value& o, save_members::Allocator& a) {
         add(o, "letter", rapidjson::Value(u.letter), a);
     },
     [](UserInfo& u, const rapidjson::Value& field) {
         if (field.IsInt()) {
             u.letter = std::max(0, field.GetInt());
         }
     }},
    {"bagLevel", "unsigned", "key of the bag level record (its capacity)",
     [](UserInfo& u, rapidjson::Value& o, save_members::Allocator& a) {
         add(o, "bagLevel", rapidjson::Value(u.bag != nullptr ? u.bag->id : 0u), a);
     },
     [](UserInfo& u, const rapidjson::Value& field) {
         if (!field.IsUint()) {
             return;
         }
         // An unknown key clears the level even when one was set; `initWithJson` puts the first
         // level in place of null.
         u.bag = findRecord(Configures::bag, field.GetUint());
         if (u.bag == nullptr) {
             engine::log("User: no bag level %u, the first level is used", field.GetUint());
         }
     }},
    {"warehouseLevel", "unsigned", "key of the warehouse level record",
     [](UserInfo& u, rapidjson::Value& o, save_members::Allocator& a) {
         add(o, "warehouseLevel", rapidjson::Value(u.warehouse != nullptr ? u.warehouse->id : 0u),
             a);
     },
     [](UserInfo& u, const rapidjson::Value& field) {
         if (!field.IsUint()) {
             return;
         }
         u.warehouse = findRecord(Configures::warehouse, field.GetUint());
         if (u.warehouse == nullptr) {
             engine::log("User: no warehouse level %u, the first level is used", field.GetUint());
         }
     }},
    {"basicallyGoodsCount", "number",
     "basic goods in the warehouse (fractional: it fills over time)",
     [](UserInfo& u, rapidjson::Value& o, save_members::Allocator& a) {
         add(o, "basicallyGoodsCount",
             rapidjson::Value(static_cast<double>(u.basicGoods.getValue())), a);
     },
     [](UserInfo& u, const rapidjson::Value& field) {
         if (field.IsNumber()) {
             // Held back in a separate field, because the warehouse that limits it may come later
             // in the file.
             u.savedBasicGoods_ = field.GetDouble();
         }
     }},
    {"leftTime", "integer",
     "when the save was written, seconds since the epoch; on loading, the time since then is "
     "applied as time spent away",
     [](UserInfo&, rapidjson::Value& o, save_members::Allocator& a) {
         // Writes the present moment, not the model's leftTime, so the time away starts at the
         // save itself.
         add(o, "leftTime", rapidjson::Value(static_cast<std::int64_t>(nowSeconds())), a);
     },
     [](UserInfo& u, const rapidjson::Value& field) {
         if (field.IsInt64()) {
             u.leftTime = field.GetInt64();
         }
     }},
    {"guideFinish", "boolean", "the tutorial is done",
     [](UserInfo& u, rapidjson::Value& o, save_members::Allocator& a) {
         // The reader below takes anything but `true` as false, where the other members keep the
         // old value for a wrong type.
         add(o, "guideFinish", rapidjson::Value(u.guideFinish), a);
     },
     [](UserInfo& u, const rapidjson::Value& field) { u.guideFinish = field.IsTrue(); }},
    {"giftNumber", "integer", "gift packs bought",
     [](UserInfo& u, rapidjson::Value& o, save_members::Allocator& a) {
         add(o, "giftNumber", rapidjson::Value(u.giftCount), a);
     },
     [](UserInfo& u, const rapidjson::Value& field) {
         if (field.IsInt()) {
             u.giftCount = field.GetInt();
         }
     }},
};

rapidjson::Value UserInfo::getJsonValue(Allocator& allocator) {
    return save_members::write(*this, kSaveMembers, allocator);
}

int UserInfo::initWithJson(const rapidjson::Value& value) {
    // -1 marks that no amount was read; it is tested below to tell that from a saved 0.
    savedBasicGoods_ = -1;
    save_members::read(*this, kSaveMembers, value);
    const double savedBasicGoods = savedBasicGoods_;
    if (bag == nullptr) {
        bag = firstLevel(Configures::bag);
    }
    if (warehouse == nullptr) {
        warehouse = firstLevel(Configures::warehouse);
    }
    const float storage = warehouse != nullptr ? static_cast<float>(warehouse->storage) : 0.0f;
    // No amount, or one that is not finite, starts with a full warehouse. Otherwise it is held
    // within the storage: with room for 100, -3 becomes 0, 40 stays 40 and 250 becomes 100.
    if (savedBasicGoods == -1 || !std::isfinite(savedBasicGoods)) {
        basicGoods.setValue(storage);
    } else {
        basicGoods.setValue(
            std::clamp(static_cast<float>(std::max(0.0, savedBasicGoods)), 0.0f, storage));
    }
    enterTime = nowSeconds();
    // Loading again must not start a second clock. Each tick moves leftTime and enterTime
    // together, so time spent playing is not counted as time away.
    if (clockTimer == 0) {
        clockTimer = TimerManager::getInstance()->alloc(
            [this](void*) {
                leftTime = nowSeconds();
                enterTime = leftTime;
            },
            1.0f, 0.0f, TimerManager::kRepeatForever);
    }
    updateBasicallyGoodsWithLeftTime();
    // Subscribed once however often this runs; a second observer would count each gift twice. The
    // destructor removes it by `this`.
    if (!giftSubscribed_) {
        giftSubscribed_ = true;
        NotificationManager::getInstance()->addObserver<UserStatus>(
            UserStatus::GiftBought, [this](UserStatus const&, void*, void*) { updateGiftCount(); },
            this, nullptr, PriorityLevel3);
    }
    return 0;
}

int UserInfo::getGoodsCount(unsigned id) {
    if (id == basicGoodsId()) {
        return static_cast<int>(basicGoods.getValue());
    }
    auto found = goods.find(id);
    return found != goods.end() ? found->second : 0;
}

unsigned UserInfo::getGoodsCount() {
    unsigned sum = 0;
    for (const auto& entry : goods) {
        sum += static_cast<unsigned>(std::max(0, entry.second));
    }
    return sum;
}

int UserInfo::getGoodsTypeCount() {
    return static_cast<int>(
        std::count_if(goods.begin(), goods.end(), [](const auto& e) { return e.second >= 1; }));
}

int UserInfo::getStuffCount(unsigned id) {
    auto found = stuff.find(id);
    return found != stuff.end() ? found->second : 0;
}

float UserInfo::getWarehouseLeftSpace() {
    const float storage = warehouse != nullptr ? static_cast<float>(warehouse->storage) : 0.0f;
    return storage - basicGoods.getValue();
}

namespace {

// Each material the present level lists has to be held in full, and one with no entry counts as 0.
// The last level has no `next` and cannot be upgraded.
template <class Level>
bool ableToUpgrade(const Level* level, const std::map<unsigned, int>& stuff) {
    if (level == nullptr || level->next == nullptr) {
        return false;
    }
    for (const auto& need : level->stuff) {
        auto found = stuff.find(need.first);
        if ((found != stuff.end() ? found->second : 0) < need.second) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool UserInfo::isBagAbleToUpgrade() {
    return ableToUpgrade(bag, stuff);
}

bool UserInfo::isWarehouoseAbleToUpgrade() {
    return ableToUpgrade(warehouse, stuff);
}

// The bag's need comes first: for a material both levels list, the warehouse's need is not looked
// at. A need of 5 with 3 held gives 2; with 7 held it gives 0.
int UserInfo::getUpgradeStuffLackCount(unsigned id) {
    int required = 0;
    if (bag != nullptr && bag->stuff.count(id) != 0) {
        required = bag->stuff.at(id);
    } else if (warehouse != nullptr && warehouse->stuff.count(id) != 0) {
        required = warehouse->stuff.at(id);
    } else {
        return 0;
    }
    return std::max(0, required - getStuffCount(id));
}

// A clock set back would give a negative span, so a fixed number of seconds stands in for it.
int UserInfo::getLastLeftSecond() {
    if (enterTime < leftTime) {
        return kClockWentBackSeconds;
    }
    // A saved time from the far past (or a hostile file) must not overflow the difference.
    if (leftTime < enterTime - 2147483647LL) {
        return 2147483647;
    }
    return static_cast<int>(enterTime - leftTime);
}

void UserInfo::updateCoinCount(int n) {
    markChanged();
    if (n == 0) {
        return;
    }
    // Added in long long, because two ints can overflow before the clamp. With 5 coins and n of -8
    // the result is 0, while observers still get -8.
    const long long value = static_cast<long long>(coin.getValue()) + n;
    coin.setValue(static_cast<int>(std::clamp<long long>(value, 0, kCoinMax)));
    NotificationManager::getInstance()->notify<UserStatus::CoinChanged>(this,
                                                                        static_cast<long long>(n));
}

void UserInfo::updateDiamondCount(int n) {
    markChanged();
    if (n == 0) {
        return;
    }
    const long long value = static_cast<long long>(diamond.getValue()) + n;
    diamond.setValue(static_cast<int>(std::clamp<long long>(value, 0, kCoinMax)));
    NotificationManager::getInstance()->notify<UserStatus::DiamondChanged>(
        this, static_cast<long long>(n));
}

// There is no early return here: observers hear of a change of 0 as well.
void UserInfo::updateLetterCount(int n) {
    markChanged();
    const long long value = static_cast<long long>(letter) + n;
    letter = static_cast<int>(std::clamp<long long>(value, 0, kCoinMax));
    NotificationManager::getInstance()->notify<UserStatus::LetterChanged>(
        this, static_cast<long long>(n));
}

void UserInfo::updateStuffCount(unsigned id, int n) {
    markChanged();
    int& count = stuff[id];
    count = static_cast<int>(std::clamp<long long>(static_cast<long long>(count) + n, 0, kCoinMax));
    NotificationManager::getInstance()->notify<UserStatus::StuffChanged>(id,
                                                                         static_cast<long long>(n));
}

// Adds x, which may be negative, and holds the stock between 0 and the storage: 95 of 100 plus 20
// gives 100. NaN also fails the first test and becomes 0. It does not mark a change itself, so the
// timer's steady income is not marked here; `updateGoodsCount` marks before calling.
void UserInfo::stockBasicGoods(float x) {
    const float storage = warehouse != nullptr ? static_cast<float>(warehouse->storage) : 0.0f;
    float value = basicGoods.getValue() + x;
    if (!(value > 0.0f)) {
        value = 0.0f;
    }
    basicGoods.setValue(std::min(value, storage));
    NotificationManager::getInstance()->notify<UserStatus::BasicGoodsChanged>(basicGoodsId(),
                                                                              floorPayload(x));
}

void UserInfo::updateGoodsCount(unsigned id, float x) {
    markChanged();
    if (id == basicGoodsId()) {
        stockBasicGoods(x);
        return;
    }
    // The entry is made first and dropped again below if it ends at 0, so no key with zero units
    // is left behind. Fractions are cut: 3 units and x of -0.5 give 2, and observers get -1.
    auto entry = goods.try_emplace(id, 0).first;
    const float value = x + static_cast<float>(entry->second);
    if (value > 0.0f) {
        // 2147483647 as a float is 2147483648, so each value that passes on to the cast fits an
        // int.
        entry->second = value >= 2147483647.0f ? kCoinMax : static_cast<int>(value);
    } else {
        entry->second = 0;
    }
    if (entry->second == 0) {
        goods.erase(entry);
    }
    NotificationManager::getInstance()->notify<UserStatus::GoodsChanged>(id, floorPayload(x));
}

void UserInfo::upgradeBag() {
    markChanged();
    if (bag == nullptr || bag->next == nullptr) {
        return;
    }
    bag = bag->next;
    NotificationManager::getInstance()->notify<UserStatus::BagUpgraded>(
        this, static_cast<long long>(bag->storage));
}

void UserInfo::upgradeWarehouse() {
    markChanged();
    if (warehouse == nullptr || warehouse->next == nullptr) {
        return;
    }
    // The stock rises by the storage gained, so the free space stays the same: 40 of 100 becomes
    // 90 of 150. Both levels are needed for the difference, so `warehouse` moves on only
    // afterwards.
    const float added = static_cast<float>(warehouse->next->storage - warehouse->storage);
    basicGoods.setValue(basicGoods.getValue() + added);
    warehouse = warehouse->next;
    NotificationManager::getInstance()->notify<UserStatus::WarehouseUpgraded>(
        this, static_cast<long long>(warehouse->storage));
}

AchievementInfo* UserInfo::getAchievement(AchievementType type) {
    auto found = achievements.find(type);
    return found != achievements.end() ? found->second : nullptr;
}

// An unknown type changes no achievement, though the mark is already set.
void UserInfo::updateAchievement(AchievementType type, int n) {
    markChanged();
    if (AchievementInfo* achievement = getAchievement(type)) {
        achievement->updateFinishCount(n);
    }
}

void UserInfo::receiveAchievement(AchievementInfo* achievement) {
    markChanged();
    if (achievement != nullptr) {
        achievement->receiveAchievement();
    }
}

void UserInfo::updateGiftCount() {
    markChanged();
    ++giftCount;
}

void UserInfo::updateLeftTime() {
    leftTime = nowSeconds();
}

// leftTime has to hold the moment of leaving by now, from `updateLeftTime` or the last clock tick,
// or the income covers the wrong span. enterTime is set first because the span ends there.
void UserInfo::updateEnterTime() {
    enterTime = nowSeconds();
    updateBasicallyGoodsWithLeftTime();
}

void UserInfo::updateBasicallyGoodsWithLeftTime() {
    const float income = warehouse != nullptr ? warehouse->income : 0.0f;
    // income is per second: 3600 seconds at 0.5 asks for 1800, and `stockBasicGoods` cuts that to
    // the storage. Without a warehouse both are 0.
    stockBasicGoods(static_cast<float>(getLastLeftSecond()) * income);
}

void UserInfo::startStockBasicallyGoods() {
    // A repeated start replaces the timer; two running at once would double the income.
    if (stockTimer != 0) {
        TimerManager::getInstance()->stop(stockTimer);
    }
    stockTimer = TimerManager::getInstance()->alloc(
        [this](void*) {
            // A full warehouse is passed over, which spares observers a notification with no
            // change behind it. Near the top only the rest is added: with 0.2 free and an income
            // of 0.5, that is 0.2.
            const float space = getWarehouseLeftSpace();
            if (space > 0.0f) {
                const float income = warehouse != nullptr ? warehouse->income : 0.0f;
                stockBasicGoods(std::min(income, space));
            }
        },
        1.0f, 0.0f, TimerManager::kRepeatForever);
}
