/*
 * Runs one slot of the order board, from its countdown through generation and readiness to its
 * save form. An init method copies the demanded goods, draws a customer name, marks the slot
 * generated and then attaches a reward that fits the kind of order. Loading goes the other way:
 * saved values are checked against the configuration tables, the reward is rebuilt, and readiness
 * is computed last because it depends on the goods. Names and collectibles are held as plain
 * pointers to records owned elsewhere. The tables and shared models may be null, so they are
 * tested before use.
 */
#include "models/OrderInfo.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "configures/Configures.h"
#include "core/Utils.h"
#include "engine/base/Log.h"
#include "models/BuildingInfo.h"
#include "models/CollectionRoomInfo.h"
#include "models/Models.h"
#include "models/SaveFields.h"
#include "models/UserInfo.h"

namespace {

// Null while there is no building, so callers test the result before using the room.
CollectionRoomInfo* collectionRoom() {
    return Models::building != nullptr ? Models::building->getCollectionRoom() : nullptr;
}

// Searches all groups, because a save stores the name's id without its group. If two groups share
// an id, the first group in map order wins. The pointer leads into the table and lasts only as
// long as that entry.
OrderNameConfigure* findName(unsigned id) {
    if (Configures::orderNames == nullptr) {
        return nullptr;
    }
    for (auto& [group, names] : *Configures::orderNames) {
        auto found = names.find(id);
        if (found != names.end()) {
            return &found->second;
        }
    }
    return nullptr;
}

// Bounds a saved time to what an int can hold before the caller narrows it; -5 becomes 0.
long clampToInt(long value) {
    return std::clamp(value, 0L, 2147483647L);
}

}  // namespace

OrderInfo::OrderInfo(unsigned position)
    : leftTime(Configures::settings().orderGenerateSec), index(position) {}

// Changes the state alone. Goods, name and reward of an earlier order stay in memory, but
// getJsonValue leaves them out while the slot waits.
void OrderInfo::initWithWaitingType() {
    state = OrderStateWaiting;
}

// The type must be set before updateName runs, since the name group is chosen from it. The reward
// is left alone here, so each caller sets its own afterwards.
void OrderInfo::becomeGenerated(const std::map<unsigned, int>& demanded, int kind) {
    goods = demanded;
    type = kind;
    updateName();
    state = OrderStateGenerated;
}

// Goods without a record in the table add nothing to the sum, so an order made only of such goods
// pays 0 coins.
void OrderInfo::setCoinReward() {
    float value = 0.0f;
    for (const auto& [key, count] : goods) {
        const GoodsConfigure* record = save_fields::findRecord(Configures::goods, key);
        if (record != nullptr) {
            value += static_cast<float>(count) * record->valueCoins;
        }
    }
    if (CollectionRoomInfo* room = collectionRoom()) {
        value *= 1.0f + room->getAddtionForCoinOrder();
    }
    reward = std::make_unique<OrderRewardNode>(BazaariumItemCoin);
    // Rounds up, so a fraction favours the player: 3 units at 2.5 coins and 1 at 4 make 11.5, a
    // room bonus of 0.1 raises that to 12.65, and the reward is 13.
    reward->count = static_cast<int>(std::ceil(value));
}

void OrderInfo::initWithCoinType(const std::map<unsigned, int>& demanded) {
    becomeGenerated(demanded, OrderTypeCoin);
    setCoinReward();
}

// Paid exactly like a coin order; only the stored type tells the two apart.
void OrderInfo::initWithStockType(const std::map<unsigned, int>& demanded) {
    becomeGenerated(demanded, OrderTypeStock);
    setCoinReward();
}

// The amount is drawn at random and does not depend on how many goods are demanded.
void OrderInfo::initWithDiamondType(const std::map<unsigned, int>& demanded) {
    becomeGenerated(demanded, OrderTypeDiamond);
    reward = std::make_unique<OrderRewardNode>(BazaariumItemDiamond);
    reward->count = Utils::drawBetween(1, Configures::settings().diamondOrderRewardDiamondMaximum);
}

void OrderInfo::initWithLetterType(const std::map<unsigned, int>& demanded) {
    becomeGenerated(demanded, OrderTypeLetter);
    reward = std::make_unique<OrderRewardNode>(BazaariumItemLetter);
    reward->count = Utils::drawBetween(1, Configures::settings().letterOrderRewardLetterMaximum);
}

void OrderInfo::initWithCollectType(const std::map<unsigned, int>& demanded) {
    becomeGenerated(demanded, OrderTypeCollection);
    // The test for a reward further down decides whether materials are given, so one left from an
    // earlier order must not survive to that point.
    reward.reset();
    const SystemConfigure& system = Configures::settings();
    if (Utils::drawBetween(1, 50) <= system.collectionOrderRewardCollectionPer) {
        CollectionRoomInfo* room = collectionRoom();
        if (room != nullptr) {
            // A negative setting is raised to 0 before the conversion, because -1 as an unsigned
            // would ask for 4294967295 collectibles.
            auto drawn = room->getRandomUncollectedCollections(static_cast<unsigned>(
                std::max(0, system.collectionOrderRewardCollectionTypeCount)));
            if (!drawn.empty()) {
                reward = std::make_unique<OrderRewardNode>(BazaariumItemCollection);
                reward->collections = std::move(drawn);
            }
        }
    }
    if (reward != nullptr) {
        return;
    }
    // Every collectible is taken (or the draw missed): materials instead.
    reward = std::make_unique<OrderRewardNode>(BazaariumItemStuff);
    // Without materials the order keeps a reward with an empty map. Returning here also protects
    // the size() - 1 below, which would wrap around on an empty table.
    if (Configures::stuff == nullptr || Configures::stuff->empty()) {
        return;
    }
    const int kinds = Utils::drawBetween(1, system.collectionOrderRewardStuffTypeCount);
    for (int n = 0; n < kinds; ++n) {
        const int count = Utils::drawBetween(1, system.collectionOrderRewardStuffCount);
        const unsigned pick =
            Utils::getRandomNumber(0, static_cast<unsigned>(Configures::stuff->size() - 1));
        // The draw is a position in the table, not a key, so gaps between keys do not matter.
        const unsigned key = std::next(Configures::stuff->begin(), pick)->first;
        // emplace does not overwrite: when a material is drawn twice, the first count stays. Draws
        // of A, B and A therefore give two entries, not three.
        reward->items.emplace(key, count);
    }
}

void OrderInfo::updateName() {
    // Cleared first, so the early returns below leave no name instead of the previous customer's.
    name = nullptr;
    if (Configures::orderNames == nullptr) {
        return;
    }
    const unsigned group =
        static_cast<unsigned>(type == OrderTypeStock ? static_cast<int>(OrderTypeCoin) : type);
    auto names = Configures::orderNames->find(group);
    if (names == Configures::orderNames->end() || names->second.empty()) {
        return;
    }
    std::vector<OrderNameConfigure*> free;
    for (auto& [id, record] : names->second) {
        if (avoidedNames.count(record.name) == 0) {
            free.push_back(&record);
        }
    }
    // Every name of the group is avoided, so a repeat is accepted. The group is known not to be
    // empty here, which keeps free.size() - 1 from wrapping.
    if (free.empty()) {
        for (auto& [id, record] : names->second) {
            free.push_back(&record);
        }
    }
    const unsigned pick = Utils::getRandomNumber(0, static_cast<unsigned>(free.size() - 1));
    name = free[pick];
}

// The result is a snapshot: isReady keeps returning it until this runs again, so call it after the
// stock or the goods change. An order without goods counts as ready, and without a user any
// positive demand makes it not ready.
bool OrderInfo::checkIsReady() {
    ready = true;
    for (const auto& [key, count] : goods) {
        const int owned = Models::user != nullptr ? Models::user->getGoodsCount(key) : 0;
        if (owned < count) {
            ready = false;
            break;
        }
    }
    return ready;
}

// Goods the order does not demand give 0. With 5 demanded, owning 2 gives 3 and owning 7 gives 0,
// not -2.
int OrderInfo::getGoodsLackCount(unsigned goodsKey) const {
    auto found = goods.find(goodsKey);
    if (found == goods.end()) {
        return 0;
    }
    const int owned = Models::user != nullptr ? Models::user->getGoodsCount(goodsKey) : 0;
    return std::max(0, found->second - owned);
}

// Priced from the waiting countdown only; the delivery time has no part in it.
int OrderInfo::getFastGenerateCostDiamond() const {
    return BuildingInfo::waitPrice(leftTime);
}

// A negative time counts as 0, so a clock set back cannot lengthen a countdown. With 30 seconds
// left, 45 seconds away gives 0. Reaching 0 does not change the state; moving the order on is left
// to the caller.
void OrderInfo::updateGenerateWithLeftTime(long seconds) {
    const long away = std::max(0L, seconds);
    if (state == OrderStateWaiting) {
        leftTime = static_cast<int>(std::max(0L, static_cast<long>(leftTime) - away));
    } else if (state == OrderStateSending) {
        sendLeftTime = static_cast<int>(std::max(0L, static_cast<long>(sendLeftTime) - away));
    }
}

rapidjson::Value OrderInfo::getJsonValue(Allocator& allocator) {
    rapidjson::Value value(rapidjson::kObjectType);
    value.AddMember("state", state, allocator);
    value.AddMember("leftTime", static_cast<unsigned>(std::max(0, leftTime)), allocator);
    // A waiting slot has no order to describe, so its save ends after these two keys.
    if (state == OrderStateWaiting) {
        return value;
    }
    // 0 stands for no name; on loading it gives null again unless a name record has the id 0.
    value.AddMember("nameKey", static_cast<int>(name != nullptr ? name->id : 0u), allocator);
    rapidjson::Value demanded(rapidjson::kObjectType);
    for (const auto& [key, count] : goods) {
        const std::string text = std::to_string(key);
        // The key text is copied through the allocator, because the string it comes from is gone
        // at the end of each pass.
        demanded.AddMember(rapidjson::Value(text.c_str(), allocator), rapidjson::Value(count),
                           allocator);
    }
    value.AddMember("goods", demanded, allocator);
    value.AddMember("type", type, allocator);
    value.AddMember("sendLeftTime", static_cast<unsigned>(std::max(0, sendLeftTime)), allocator);
    if (reward == nullptr) {
        return value;
    }
    switch (type) {
        // Both kinds share the key "coin"; the saved type is what separates them on loading.
        case OrderTypeCoin:
        case OrderTypeStock:
            value.AddMember("coin", reward->count, allocator);
            break;
        case OrderTypeDiamond:
            value.AddMember("diamond", reward->count, allocator);
            break;
        case OrderTypeLetter:
            value.AddMember("letter", reward->count, allocator);
            break;
        // A collection order may carry collectibles or materials, so the item type is saved beside
        // the value to tell readReward which form to expect.
        default: {
            rapidjson::Value collection(rapidjson::kObjectType);
            collection.AddMember("type", static_cast<int>(reward->itemType), allocator);
            collection.AddMember("count", reward->getValueJson(allocator), allocator);
            value.AddMember("collection", collection, allocator);
            break;
        }
    }
    return value;
}

// Goes by the keys present, not by the order's type. If a damaged save has several, a later one
// replaces an earlier one, and an accepted "collection" replaces them all. With none of them, the
// reward stays as it was.
void OrderInfo::readReward(const rapidjson::Value& value) {
    static const struct {
        const char* key;
        BazaariumItemTypes itemType;
    } counts[] = {
        {"coin", BazaariumItemCoin},
        {"diamond", BazaariumItemDiamond},
        {"letter", BazaariumItemLetter},
    };
    for (const auto& entry : counts) {
        int count = 0;
        if (save_fields::readInt(value, entry.key, count)) {
            reward = std::make_unique<OrderRewardNode>(entry.itemType);
            reward->count = count;
        }
    }
    const rapidjson::Value* collection = save_fields::member(value, "collection");
    if (collection == nullptr) {
        return;
    }
    int itemType = -1;
    save_fields::readInt(*collection, "type", itemType);
    const rapidjson::Value* saved = save_fields::member(*collection, "count");
    // The number is checked before it is cast to the enum. A refused entry leaves a reward read
    // from the keys above in place.
    if (itemType < BazaariumItemCoin || itemType > BazaariumItemLetter || saved == nullptr) {
        engine::log("Order: collection reward of slot %u skipped", index);
        return;
    }
    // Filled apart from the current reward and moved in at the end. A value whose JSON type does
    // not fit the item type still gives a reward, with a count of 0 or nothing in it.
    auto node = std::make_unique<OrderRewardNode>(static_cast<BazaariumItemTypes>(itemType));
    if (node->holdsCount()) {
        node->count = saved->IsInt() ? saved->GetInt() : 0;
    } else if (node->holdsMap() && saved->IsObject()) {
        for (auto entry = saved->MemberBegin(); entry != saved->MemberEnd(); ++entry) {
            unsigned key = 0;
            // The key is parsed first because the lookup uses it. Goods and materials live in
            // different tables, so the item type picks which one must know the key.
            const bool known = save_fields::parseKey(entry->name.GetString(), key) &&
                               entry->value.IsInt() &&
                               (itemType == BazaariumItemGoods
                                    ? save_fields::findRecord(Configures::goods, key) != nullptr
                                    : save_fields::findRecord(Configures::stuff, key) != nullptr);
            if (!known) {
                engine::log("Order: reward entry \"%s\" of slot %u skipped",
                            entry->name.GetString(), index);
                continue;
            }
            node->items[key] = entry->value.GetInt();
        }
    } else if (node->holdsCollections() && saved->IsArray()) {
        CollectionRoomInfo* room = collectionRoom();
        for (const auto& element : saved->GetArray()) {
            CollectionInfo* found = room != nullptr && element.IsUint()
                                        ? room->getCollection(element.GetUint())
                                        : nullptr;
            if (found == nullptr) {
                engine::log("Order: collectible reward of slot %u skipped", index);
                continue;
            }
            // The room's own object is referenced, not copied; the node does not delete it.
            node->collections.push_back(found);
        }
    }
    reward = std::move(node);
}

// Missing or mistyped fields keep the values the object had before, and damaged ones are repaired
// or skipped, so the result is 0 in every case.
int OrderInfo::initWithJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        checkIsReady();
        return 0;
    }
    save_fields::readInt(value, "state", state);
    if (state < OrderStateWaiting || state > OrderStateSent) {
        engine::log("Order: state %d of slot %u read as waiting", state, index);
        state = OrderStateWaiting;
    }
    if (const rapidjson::Value* saved = save_fields::member(value, "leftTime");
        saved != nullptr && saved->IsInt64()) {
        leftTime = static_cast<int>(clampToInt(static_cast<long>(saved->GetInt64())));
    }
    if (const rapidjson::Value* saved = save_fields::member(value, "sendLeftTime");
        saved != nullptr && saved->IsInt64()) {
        sendLeftTime = static_cast<int>(clampToInt(static_cast<long>(saved->GetInt64())));
    }
    int nameKey = 0;
    if (save_fields::readInt(value, "nameKey", nameKey)) {
        // A negative id means no name; converted to unsigned it would turn into a large, unrelated
        // id.
        name = nameKey >= 0 ? findName(static_cast<unsigned>(nameKey)) : nullptr;
    }
    if (const rapidjson::Value* saved = save_fields::member(value, "goods");
        saved != nullptr && saved->IsObject()) {
        // Cleared only once a usable object is found, so a save without goods leaves the present
        // map alone.
        goods.clear();
        for (auto entry = saved->MemberBegin(); entry != saved->MemberEnd(); ++entry) {
            unsigned key = 0;
            if (!save_fields::parseKey(entry->name.GetString(), key) || !entry->value.IsInt() ||
                save_fields::findRecord(Configures::goods, key) == nullptr) {
                engine::log("Order: goods \"%s\" of slot %u skipped", entry->name.GetString(),
                            index);
                continue;
            }
            goods[key] = entry->value.GetInt();
        }
    }
    save_fields::readInt(value, "type", type);
    // An unknown kind must not stay, since the type later selects the name group and the reward
    // key to save.
    if (type < OrderTypeCoin || type > OrderTypeStock) {
        engine::log("Order: kind %d of slot %u read as a coin order", type, index);
        type = OrderTypeCoin;
    }
    readReward(value);
    // Must follow the goods, and compares them with the stock the user has at this moment.
    checkIsReady();
    return 0;
}
