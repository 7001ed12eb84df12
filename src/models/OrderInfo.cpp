/*
 * Holds one order's life: its demand, reward, customer name, countdowns and readiness, and its
 * form in the save. The initWith...Type() methods share becomeGenerated() for demand, kind and
 * name, then choose a reward for the kind. Saving and loading both go through the kSaveMembers
 * table, where a waiting order writes just its state and waiting time. Names are pointers into the
 * configuration tables and collectibles are looked up in the building's collection room, so both
 * must exist before an order is loaded. Readiness is not saved but computed from the account's
 * goods.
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
#include "models/SaveMembers.h"
#include "models/UserInfo.h"

namespace {

CollectionRoomInfo* collectionRoom() {
    return Models::building != nullptr ? Models::building->getCollectionRoom() : nullptr;
}

// The save keeps the id without its group, so the groups are searched in turn and the first match
// is used. The result points into the configuration table and is valid as long as that record is.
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

// Keeps a saved duration within 0 and the largest 32-bit int, so narrowing it cannot turn it
// negative: -5 becomes 0.
long clampToInt(long value) {
    return std::clamp(value, 0L, 2147483647L);
}

}  // namespace

// The waiting time starts at the configured length, so an order loaded without a usable "leftTime"
// waits the full time.
OrderInfo::OrderInfo(unsigned position)
    : leftTime(Configures::settings().orderGenerateSec), index(position) {}

void OrderInfo::initWithWaitingType() {
    state = OrderStateWaiting;
}

// The kind must be set before updateName(), which picks the group of names by it. The reward is
// left as it was, so the callers set it afterwards.
void OrderInfo::becomeGenerated(const std::map<unsigned, int>& demanded, int kind) {
    goods = demanded;
    type = kind;
    updateName();
    state = OrderStateGenerated;
}

// Prices the demand already stored in the order, so it must run after becomeGenerated(). Goods
// without a record add nothing.
void OrderInfo::setCoinReward() {
    float value = 0.0f;
    for (const auto& [key, count] : goods) {
        const GoodsConfigure* record = save_fields::findRecord(Configures::goods, key);
        if (record != nullptr) {
            value += static_cast<float>(count) * record->valueCoins;
        }
    }
    if (CollectionRoomInfo* room = collectionRoom()) {
        // The room's bonus is a fraction added to 1, and rounding up happens once, on the total.
        // Three goods at 2.5 and two at 4 make 15.5; a bonus of 0.1 gives 17.05, paid as 18 coins.
        value *= 1.0f + room->getAddtionForCoinOrder();
    }
    reward = std::make_unique<OrderRewardNode>(BazaariumItemCoin);
    reward->count = static_cast<int>(std::ceil(value));
}

void OrderInfo::initWithCoinType(const std::map<unsigned, int>& demanded) {
    becomeGenerated(demanded, OrderTypeCoin);
    setCoinReward();
}

// Priced like a coin order. The separate type is what lets the board find an existing stock order
// before it makes another.
void OrderInfo::initWithStockType(const std::map<unsigned, int>& demanded) {
    becomeGenerated(demanded, OrderTypeStock);
    setCoinReward();
}

void OrderInfo::initWithDiamondType(const std::map<unsigned, int>& demanded) {
    becomeGenerated(demanded, OrderTypeDiamond);
    reward = std::make_unique<OrderRewardNode>(BazaariumItemDiamond);
    // The amount is drawn without regard to the demand, unlike a coin reward, which grows with it.
    reward->count = Utils::drawBetween(1, Configures::settings().diamondOrderRewardDiamondMaximum);
}

void OrderInfo::initWithLetterType(const std::map<unsigned, int>& demanded) {
    becomeGenerated(demanded, OrderTypeLetter);
    reward = std::make_unique<OrderRewardNode>(BazaariumItemLetter);
    reward->count = Utils::drawBetween(1, Configures::settings().letterOrderRewardLetterMaximum);
}

void OrderInfo::initWithCollectType(const std::map<unsigned, int>& demanded) {
    becomeGenerated(demanded, OrderTypeCollection);
    // An empty reward marks that no collectible was drawn. Without this reset, a reward left from
    // before would end the method early and be kept.
    reward.reset();
    const SystemConfigure& system = Configures::settings();
    // The draw is out of 50, not 100: a setting of 20 covers 20 of the 50 values.
    if (Utils::drawBetween(1, 50) <= system.collectionOrderRewardCollectionPer) {
        CollectionRoomInfo* room = collectionRoom();
        if (room != nullptr) {
            // A negative setting becomes 0 before the cast, which would otherwise turn it into a
            // huge count.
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
    // With no materials configured the reward stays a materials reward without entries, but it is
    // never null. Leaving here also keeps the size() - 1 below from wrapping around.
    if (Configures::stuff == nullptr || Configures::stuff->empty()) {
        return;
    }
    const int kinds = Utils::drawBetween(1, system.collectionOrderRewardStuffTypeCount);
    for (int n = 0; n < kinds; ++n) {
        const int count = Utils::drawBetween(1, system.collectionOrderRewardStuffCount);
        const unsigned pick =
            Utils::getRandomNumber(0, static_cast<unsigned>(Configures::stuff->size() - 1));
        const unsigned key = std::next(Configures::stuff->begin(), pick)->first;
        // A material drawn again keeps its first count: draws of 5, 8 and 5 give two entries, not
        // three.
        reward->items.emplace(key, count);
    }
}

void OrderInfo::updateName() {
    name = nullptr;
    if (Configures::orderNames == nullptr) {
        return;
    }
    // Stock orders have no group of their own and borrow the names of coin orders; the other kinds
    // use their type number as the group.
    const unsigned group =
        static_cast<unsigned>(type == OrderTypeStock ? static_cast<int>(OrderTypeCoin) : type);
    auto names = Configures::orderNames->find(group);
    if (names == Configures::orderNames->end() || names->second.empty()) {
        return;
    }
    std::vector<OrderNameConfigure*> free;
    for (auto& [id, record] : names->second) {
        // The names to avoid are filled in by the board before it generates an order. They are
        // compared as text, so two records with the same name are both left out.
        if (avoidedNames.count(record.name) == 0) {
            free.push_back(&record);
        }
    }
    // When every name of the group is taken, a repeated name is accepted rather than none. The
    // group is not empty at this point, so the draw below has at least one record.
    if (free.empty()) {
        for (auto& [id, record] : names->second) {
            free.push_back(&record);
        }
    }
    const unsigned pick = Utils::getRandomNumber(0, static_cast<unsigned>(free.size() - 1));
    name = free[pick];
}

// Each goods is compared with the account on its own, stopping at the first shortage. Without an
// account nothing is owned, and an order that asks for nothing is ready. The result is also
// stored, which lets the board notice a change.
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

// A demand of 5 with 3 owned lacks 2; with 7 owned it lacks 0. Goods the order does not ask for
// also give 0.
int OrderInfo::getGoodsLackCount(unsigned goodsKey) const {
    auto found = goods.find(goodsKey);
    if (found == goods.end()) {
        return 0;
    }
    const int owned = Models::user != nullptr ? Models::user->getGoodsCount(goodsKey) : 0;
    return std::max(0, found->second - owned);
}

// The price follows the waiting seconds still left, so it has to be asked again as the countdown
// runs.
int OrderInfo::getFastGenerateCostDiamond() const {
    return BuildingInfo::waitPrice(leftTime);
}

void OrderInfo::updateGenerateWithLeftTime(long seconds) {
    // A negative time away counts as 0, so it cannot lengthen a countdown. The subtraction is done
    // in long because the time away may not fit an int; the result, between 0 and the old value,
    // does.
    const long away = std::max(0L, seconds);
    if (state == OrderStateWaiting) {
        leftTime = static_cast<int>(std::max(0L, static_cast<long>(leftTime) - away));
    } else if (state == OrderStateSending) {
        sendLeftTime = static_cast<int>(std::max(0L, static_cast<long>(sendLeftTime) - away));
    }
}

namespace {

// A reward member counted in one number: written for the kinds it names, read into a reward
// of its item type.
template <BazaariumItemTypes Item>
void readCountReward(OrderInfo& order, const rapidjson::Value& field) {
    if (field.IsInt()) {
        order.reward = std::make_unique<OrderRewardNode>(Item);
        order.reward->count = field.GetInt();
    }
}

// Orders being delivered or already delivered count as generated too, so they keep their goods,
// name and reward in the save.
bool generated(const OrderInfo& order) {
    return order.state != OrderStateWaiting;
}

// Callers read the reward's fields right after this returns true, so a missing reward has to give
// false even when the kind matches.
bool rewardOfKind(const OrderInfo& order, std::initializer_list<int> kinds) {
    if (!generated(order) || order.reward == nullptr) {
        return false;
    }
    for (int kind : kinds) {
        if (order.type == kind) {
            return true;
        }
    }
    return false;
}

// A value that is not an integer leaves the countdown unchanged, which keeps the constructor's
// waiting time.
void clampedSeconds(int& out, const rapidjson::Value& field) {
    if (field.IsInt64()) {
        out = static_cast<int>(clampToInt(static_cast<long>(field.GetInt64())));
    }
}

}  // namespace

// Each entry pairs the writer and reader of one member. The readers correct bad values on their
// own, so one damaged member does not cost the whole order.
const save_members::Member<OrderInfo> OrderInfo::kSaveMembers[10] = {
    {"state", "integer",
     "0 waiting to be generated, 1 shown, 2 being delivered, 3 delivered with the reward to "
     "collect",
     [](OrderInfo& order, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "state", rapidjson::Value(order.state), a);
     },
     [](OrderInfo& order, const rapidjson::Value& field) {
         save_fields::readInt(&field, order.state);
         if (order.state < OrderStateWaiting || order.state > OrderStateSent) {
             // Logged before the correction, so the message shows the saved number. A state of 7,
             // for example, becomes waiting, and the slot is generated again when its countdown
             // ends.
             engine::log("Order: state %d of slot %u read as waiting", order.state, order.index);
             order.state = OrderStateWaiting;
         }
     }},
    {"leftTime", "unsigned", "seconds until it is generated",
     [](OrderInfo& order, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "leftTime",
                           rapidjson::Value(static_cast<unsigned>(std::max(0, order.leftTime))), a);
     },
     [](OrderInfo& order, const rapidjson::Value& field) {
         clampedSeconds(order.leftTime, field);
     }},
    {"nameKey", "integer", "key of the customer's name record (a generated order)",
     [](OrderInfo& order, rapidjson::Value& o, save_members::Allocator& a) {
         if (generated(order)) {
             save_members::add(
                 o, "nameKey",
                 rapidjson::Value(static_cast<int>(order.name != nullptr ? order.name->id : 0u)),
                 a);
         }
     },
     [](OrderInfo& order, const rapidjson::Value& field) {
         if (field.IsInt()) {
             const int nameKey = field.GetInt();
             // A negative key is refused before the cast, which would turn -1 into a very large
             // id.
             order.name = nameKey >= 0 ? findName(static_cast<unsigned>(nameKey)) : nullptr;
         }
     }},
    {"goods", "count map", "the goods asked for (a generated order)",
     [](OrderInfo& order, rapidjson::Value& o, save_members::Allocator& a) {
         if (!generated(order)) {
             return;
         }
         rapidjson::Value demanded(rapidjson::kObjectType);
         for (const auto& [key, count] : order.goods) {
             const std::string text = std::to_string(key);
             // The key text is copied into the document's allocator, because the local string is
             // gone before the document is written out.
             demanded.AddMember(rapidjson::Value(text.c_str(), a), rapidjson::Value(count), a);
         }
         save_members::add(o, "goods", std::move(demanded), a);
     },
     [](OrderInfo& order, const rapidjson::Value& saved) {
         if (!saved.IsObject()) {
             return;
         }
         // Cleared after the type check, so a member that is not an object leaves the demand
         // alone.
         order.goods.clear();
         for (auto entry = saved.MemberBegin(); entry != saved.MemberEnd(); ++entry) {
             unsigned key = 0;
             // The key must be parsed before it is looked up, and the conditions run in that
             // order. An entry for goods no longer in the table is dropped, and the order then
             // asks for the rest.
             if (!save_fields::parseKey(entry->name.GetString(), key) || !entry->value.IsInt() ||
                 save_fields::findRecord(Configures::goods, key) == nullptr) {
                 engine::log("Order: goods \"%s\" of slot %u skipped", entry->name.GetString(),
                             order.index);
                 continue;
             }
             order.goods[key] = entry->value.GetInt();
         }
     }},
    {"type", "integer", "0 coins, 1 diamonds, 2 letters, 3 collection, 4 stock (a generated order)",
     [](OrderInfo& order, rapidjson::Value& o, save_members::Allocator& a) {
         if (generated(order)) {
             save_members::add(o, "type", rapidjson::Value(order.type), a);
         }
     },
     [](OrderInfo& order, const rapidjson::Value& field) {
         save_fields::readInt(&field, order.type);
         // The type chooses the group of names and the reward member written by the next save, so
         // it must be one of the known kinds.
         if (order.type < OrderTypeCoin || order.type > OrderTypeStock) {
             engine::log("Order: kind %d of slot %u read as a coin order", order.type, order.index);
             order.type = OrderTypeCoin;
         }
     }},
    {"sendLeftTime", "unsigned", "seconds of delivery left (a generated order)",
     [](OrderInfo& order, rapidjson::Value& o, save_members::Allocator& a) {
         if (generated(order)) {
             save_members::add(
                 o, "sendLeftTime",
                 rapidjson::Value(static_cast<unsigned>(std::max(0, order.sendLeftTime))), a);
         }
     },
     [](OrderInfo& order, const rapidjson::Value& field) {
         clampedSeconds(order.sendLeftTime, field);
     }},
    {"coin", "integer", "the reward of a coin or stock order",
     [](OrderInfo& order, rapidjson::Value& o, save_members::Allocator& a) {
         if (rewardOfKind(order, {OrderTypeCoin, OrderTypeStock})) {
             save_members::add(o, "coin", rapidjson::Value(order.reward->count), a);
         }
     },
     readCountReward<BazaariumItemCoin>},
    {"diamond", "integer", "the reward of a diamond order",
     [](OrderInfo& order, rapidjson::Value& o, save_members::Allocator& a) {
         if (rewardOfKind(order, {OrderTypeDiamond})) {
             save_members::add(o, "diamond", rapidjson::Value(order.reward->count), a);
         }
     },
     readCountReward<BazaariumItemDiamond>},
    {"letter", "integer", "the reward of a letter order",
     [](OrderInfo& order, rapidjson::Value& o, save_members::Allocator& a) {
         if (rewardOfKind(order, {OrderTypeLetter})) {
             save_members::add(o, "letter", rapidjson::Value(order.reward->count), a);
         }
     },
     readCountReward<BazaariumItemLetter>},
    {"collection", "object",
     "the reward of a collection order: `{\"type\": item type, \"count\": value}`, the value a "
     "count map for goods (2) and materials (3), an array of collectible keys for collectibles "
     "(4), an integer for coins (0), diamonds (1) and letters (5)",
     [](OrderInfo& order, rapidjson::Value& o, save_members::Allocator& a) {
         if (rewardOfKind(order, {OrderTypeCollection})) {
             rapidjson::Value collection(rapidjson::kObjectType);
             // The item type is stored with the value because a collection order may pay in
             // collectibles or in materials, and the two have different shapes.
             collection.AddMember("type", static_cast<int>(order.reward->itemType), a);
             collection.AddMember("count", order.reward->getValueJson(a), a);
             save_members::add(o, "collection", std::move(collection), a);
         }
     },
     [](OrderInfo& order, const rapidjson::Value& field) { order.readCollectionReward(field); }},
};

rapidjson::Value OrderInfo::getJsonValue(Allocator& allocator) {
    return save_members::write(*this, kSaveMembers, allocator);
}

// Builds the reward aside and installs it at the end, so a missing value or an item type out of
// range leaves the current reward untouched.
void OrderInfo::readCollectionReward(const rapidjson::Value& collection) {
    // The start value of -1 is outside the valid range, so a missing "type" is refused by the
    // check below.
    int itemType = -1;
    save_fields::readInt(collection, "type", itemType);
    const rapidjson::Value* saved = save_fields::member(collection, "count");
    if (itemType < BazaariumItemCoin || itemType > BazaariumItemLetter || saved == nullptr) {
        engine::log("Order: collection reward of slot %u skipped", index);
        return;
    }
    auto node = std::make_unique<OrderRewardNode>(static_cast<BazaariumItemTypes>(itemType));
    if (node->holdsCount()) {
        // A counted reward whose value is not an integer becomes 0 but keeps its item type.
        node->count = saved->IsInt() ? saved->GetInt() : 0;
    } else if (node->holdsMap() && saved->IsObject()) {
        for (auto entry = saved->MemberBegin(); entry != saved->MemberEnd(); ++entry) {
            unsigned key = 0;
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
            // Collectibles are stored as keys and turned back into the room's objects here. If the
            // building has no collection room yet, all of them are skipped and the reward ends up
            // empty.
            CollectionInfo* found = room != nullptr && element.IsUint()
                                        ? room->getCollection(element.GetUint())
                                        : nullptr;
            if (found == nullptr) {
                engine::log("Order: collectible reward of slot %u skipped", index);
                continue;
            }
            node->collections.push_back(found);
        }
    }
    reward = std::move(node);
}

int OrderInfo::initWithJson(const rapidjson::Value& value) {
    // A value that is not an object leaves the constructor's defaults in place.
    if (value.IsObject()) {
        save_members::readInTurn(*this, kSaveMembers, value);
    }
    // Runs after the demand is read and needs the account's goods to be loaded, or the order would
    // look short of everything it asks for.
    checkIsReady();
    return 0;
}
