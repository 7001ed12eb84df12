/*
 * Runs a board of slots that each own one order: a slot waits, is filled with a generated order,
 * is sent and delivered, and on finishing gets its next order at once. A repeating one-second
 * timer drives both countdowns, while other changes come in through methods that take a slot
 * index. What a slot asks for is decided in generateOrder(), from the account, the building level
 * and the goods and names already on the board. Changes are announced through the notification
 * hub, whose observers may alter the board during the call. Loading reads the account and the
 * building, so both must be restored before the board.
 */
#include "models/OrderFactoryInfo.h"

#include <algorithm>
#include <cmath>

#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "core/Utils.h"
#include "engine/base/Log.h"
#include "models/BaseFloorInfo.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/SaveFields.h"
#include "models/SaveMembers.h"
#include "models/UserInfo.h"

namespace {

NotificationManager* hub() {
    return NotificationManager::getInstance();
}

}  // namespace

// The timer's callback captures this object, so it has to stop before the slots are destroyed; a
// later tick would run on freed memory.
OrderFactoryInfo::~OrderFactoryInfo() {
    stopGenerateTimer();
    NotificationManager::getInstance()->removeObserver(this);
}

// A handle of 0 means no timer is running. Resetting it makes a second call harmless and lets
// startGenerateTimer() allocate a new one.
void OrderFactoryInfo::stopGenerateTimer() {
    if (generateTimer != 0) {
        TimerManager::getInstance()->stop(generateTimer);
        generateTimer = 0;
    }
}

const save_members::Member<OrderFactoryInfo> OrderFactoryInfo::kSaveMembers[1] = {
    {"generated", "array", "one order object per slot of the board, slot 0 first",
     [](OrderFactoryInfo& board, rapidjson::Value& o, save_members::Allocator& a) {
         // The orders are built with the allocator of the target document, because their values
         // become part of that document's memory.
         rapidjson::Value generated(rapidjson::kArrayType);
         for (const auto& order : board.orders) {
             generated.PushBack(order->getJsonValue(a), a);
         }
         save_members::add(o, "generated", std::move(generated), a);
     },
     [](OrderFactoryInfo& board, const rapidjson::Value& generated) {
         if (!generated.IsArray()) {
             return;
         }
         for (const auto& element : generated.GetArray()) {
             // The index comes from the slots read so far. An element that is not an object still
             // gets a slot with the constructor's defaults, so the slots after it keep their
             // positions.
             auto order = std::make_unique<OrderInfo>(static_cast<unsigned>(board.orders.size()));
             order->initWithJson(element);
             board.orders.push_back(std::move(order));
         }
     }},
};

rapidjson::Value OrderFactoryInfo::getJsonValue(Allocator& allocator) {
    return save_members::write(*this, kSaveMembers, allocator);
}

// Slots already held are dropped, so loading twice does not append. The time away is taken off
// before the timer starts, and counts as 0 when there is no account.
int OrderFactoryInfo::initWithJson(const rapidjson::Value& value) {
    orders.clear();
    save_members::readInTurn(*this, kSaveMembers, value);
    updateOrderWithLeftTime(Models::user != nullptr ? Models::user->getLastLeftSecond() : 0);
    startGenerateTimer();
    return 0;
}

// Does nothing while a timer runs: a second one would take two seconds off each countdown per
// second.
void OrderFactoryInfo::startGenerateTimer() {
    if (generateTimer != 0) {
        return;
    }
    generateTimer = TimerManager::getInstance()->alloc([this](void*) { generateTick(); }, 1.0f,
                                                       0.0f, TimerManager::kRepeatForever);
}

void OrderFactoryInfo::generateTick() {
    // By index, and each slot fetched again: an observer of a status raised here may replace
    // a slot's order.
    for (std::size_t i = 0; i < orders.size(); ++i) {
        OrderInfo* order = orders[i].get();
        if (order->state == OrderStateWaiting) {
            // Both 1 and 0 are due. A countdown of 3 goes 2, 1 and completes on the third tick,
            // while one that the time away brought to 0 completes on the first tick.
            const bool due = order->leftTime <= 1;
            order->leftTime = std::max(0, order->leftTime - 1);
            if (due) {
                generateOrder(order);
            }
        } else if (order->state == OrderStateSending) {
            const bool due = order->sendLeftTime <= 1;
            order->sendLeftTime = std::max(0, order->sendLeftTime - 1);
            if (due) {
                order->state = OrderStateSent;
                // The state is already delivered when observers hear of it, and the order is not
                // touched afterwards because an observer may have replaced it.
                hub()->notify<OrderStatus::OrderDelivered>(this, order);
            }
        }
    }
}

void OrderFactoryInfo::updateOrderWithLeftTime(long seconds) {
    for (const auto& order : orders) {
        if (order->state == OrderStateWaiting || order->state == OrderStateSending) {
            order->updateGenerateWithLeftTime(seconds);
        }
    }
}

void OrderFactoryInfo::updateOrderCapacity(int count) {
    markChanged();
    while (static_cast<int>(orders.size()) < count) {
        // The slot joins the board before it is generated, so observers of the generation can find
        // it by its index.
        orders.push_back(std::make_unique<OrderInfo>(static_cast<unsigned>(orders.size())));
        generateOrder(orders.back().get());
    }
}

// The search covers the whole board, including the slot being filled, so one stock order anywhere
// blocks another. When no goods qualifies, the order is left untouched and the caller goes on to
// an ordinary one.
bool OrderFactoryInfo::generateStockOrder(OrderInfo* order) {
    for (const auto& slot : orders) {
        if (slot->type == OrderTypeStock) {
            return false;
        }
    }
    if (Models::user == nullptr) {
        return false;
    }
    const SystemConfigure& system = Configures::settings();
    const BagConfigure* bag = Models::user->getBag();
    const float capacity = static_cast<float>(bag != nullptr ? bag->storage : 0);
    // The bulk limit is a percentage of the bag's storage, rounded up: storage 50 at 30 percent
    // gives 15, so 14 pieces are too few and 15 qualify. The first goods in the account's order
    // that reaches it is taken.
    const float threshold =
        std::ceil(capacity * static_cast<float>(system.stockOrderGoodsPer) / 100.0f);
    for (const auto& [key, count] : Models::user->getGoods()) {
        if (static_cast<float>(count) < threshold) {
            continue;
        }
        const int percent =
            Utils::drawBetween(system.stockOrderGoodsMinimum, system.stockOrderGoodsMaximum);
        // Asks for a drawn share of what is held, rounded up: 50 percent of 15 pieces is 7.5, so 8
        // are asked.
        const int asked = static_cast<int>(
            std::ceil(static_cast<float>(percent) / 100.0f * static_cast<float>(count)));
        order->initWithStockType({{key, asked}});
        return true;
    }
    return false;
}

// Fills an order in place, trying three sources in turn: the fixed default order until the guide
// is finished, then a stock order, then a random one. Passing null does nothing.
void OrderFactoryInfo::generateOrder(OrderInfo* order) {
    if (order == nullptr) {
        return;
    }
    // Two customers of one name on the board at once would read as one customer.
    order->avoidedNames.clear();
    for (const auto& other : orders) {
        if (other.get() != order && !other->hasState(OrderStateWaiting) && other->name != nullptr) {
            order->avoidedNames.insert(other->name->name);
        }
    }
    const SystemConfigure& system = Configures::settings();
    if (Models::user == nullptr || !Models::user->isGuideFinish()) {
        order->initWithCoinType({{static_cast<unsigned>(system.defaultOrderCostGoodsKey),
                                  system.defaultOrderCostGoodsCount}});
    } else if (!generateStockOrder(order)) {
        BuildingInfo* building = Models::building;
        const BuildingConfigure* level = building != nullptr ? building->getConfigure() : nullptr;
        std::map<unsigned, int> demanded;
        int kind = OrderTypeCoin;
        // Without a building level the demand stays empty, which ends as a coin order worth 0
        // coins.
        if (level == nullptr) {
            engine::log("Order: no building level, slot %u asks for nothing", order->index);
        } else {
            const int factories = building->getFloorCount(FloorTypeFactory, true);
            std::vector<GoodsConfigure*> candidates;
            for (BaseFloorInfo* floor : building->getFloors()) {
                if (floor == nullptr || !floor->isActivated() || floor->configure == nullptr) {
                    continue;
                }
                for (GoodsConfigure* goods : floor->configure->order) {
                    // The comparison is strict: goods with an unlock value of 2 need a factory
                    // count of at least 3.
                    if (goods != nullptr && goods->unlock < factories) {
                        candidates.push_back(goods);
                    }
                }
            }
            // Keeps the full list, because the loop below removes entries from the candidates
            // while the draws still need all the goods.
            const std::vector<GoodsConfigure*> all = candidates;
            const int k = Utils::drawBetween(1, level->orderGoodsTypeMax);
            // Goods already asked by orders of the same size are not offered again.
            for (const auto& slot : orders) {
                if (slot->state != OrderStateGenerated ||
                    slot->goods.size() != static_cast<std::size_t>(k)) {
                    continue;
                }
                for (const auto& [key, count] : slot->goods) {
                    auto found = std::find_if(
                        candidates.begin(), candidates.end(),
                        [key = key](GoodsConfigure* goods) { return goods->id == key; });
                    if (found != candidates.end()) {
                        candidates.erase(found);
                    }
                }
            }
            std::vector<GoodsConfigure*> chosen;
            // When no candidate is left, the whole demand is drawn from the full list with another
            // size: k of 2 with a maximum of 10 draws for 4 goods.
            if (candidates.empty()) {
                const int m = k + 1 > level->orderGoodsMax ? level->orderGoodsMax : k + 2;
                chosen = Utils::getRandomElementVector(all, static_cast<unsigned>(std::max(0, m)));
            } else {
                // Draws k - 1 goods from the full list and the last one from the candidates left,
                // so an order of one goods comes from those candidates alone.
                chosen = Utils::getRandomElementVector(all, static_cast<unsigned>(k - 1));
                chosen.push_back(candidates[Utils::getRandomNumber(
                    0, static_cast<unsigned>(candidates.size() - 1))]);
            }
            for (GoodsConfigure* goods : chosen) {
                const int count =
                    std::min(Utils::drawBetween(goods->min, goods->max), level->orderGoodsMax);
                // A goods drawn twice keeps its first count, since emplace ignores a key already
                // present. The order can therefore ask for fewer kinds than were drawn.
                demanded.emplace(goods->id, count);
            }
            // Shares missing from the level's list stay 0, and entries past the fourth are
            // ignored.
            int p[4] = {0, 0, 0, 0};
            for (std::size_t i = 0; i < 4 && i < level->orderTypeP.size(); ++i) {
                p[i] = level->orderTypeP[i];
            }
            // The roll is reduced by one share after another until it drops below 1. With p[0] =
            // 60, p[1] = 10 and p[3] = 10, a roll of 55 gives coins, 65 diamonds, 75 a collection
            // order and 85 letters. Without a collection room, 75 gives letters too.
            int r = Utils::drawBetween(1, 100) - p[0];
            if (r < 1) {
                kind = OrderTypeCoin;
            } else if ((r -= p[1]) < 1) {
                kind = OrderTypeDiamond;
            } else if (building->getCollectionRoom() != nullptr) {
                kind = (r - p[3]) < 1 ? OrderTypeCollection : OrderTypeLetter;
            } else {
                kind = OrderTypeLetter;
            }
        }
        switch (kind) {
            case OrderTypeDiamond:
                order->initWithDiamondType(demanded);
                break;
            case OrderTypeLetter:
                order->initWithLetterType(demanded);
                break;
            case OrderTypeCollection:
                order->initWithCollectType(demanded);
                break;
            default:
                order->initWithCoinType(demanded);
                break;
        }
    }
    // Readiness is worked out before the announcement, so observers see the right value for the
    // new demand.
    order->checkIsReady();
    hub()->notify<OrderStatus::OrderGenerated>(this, order);
}

OrderInfo* OrderFactoryInfo::getOrder(unsigned index) const {
    return index < orders.size() ? orders[index].get() : nullptr;
}

void OrderFactoryInfo::fastGenerateOrder(unsigned index) {
    markChanged();
    if (index >= orders.size()) {
        engine::log("Order: no slot %u to generate", index);
        return;
    }
    generateOrder(orders[index].get());
}

std::unique_ptr<OrderInfo> OrderFactoryInfo::cancelOrder(unsigned index) {
    markChanged();
    if (index >= orders.size()) {
        engine::log("Order: no slot %u to cancel", index);
        return nullptr;
    }
    std::unique_ptr<OrderInfo> old = std::move(orders[index]);
    // The new order starts with a full waiting time. Observers receive this one, not the cancelled
    // order, which stays alive in this method until it is returned.
    orders[index] = std::make_unique<OrderInfo>(index);
    hub()->notify<OrderStatus::OrderCancelled>(this, orders[index].get());
    return old;
}

// Takes the slot in whatever state and readiness it has, and starts the delivery countdown from
// its full length. The goods held by the account are not changed here.
void OrderFactoryInfo::sendOrder(unsigned index) {
    markChanged();
    if (index >= orders.size()) {
        engine::log("Order: no slot %u to send", index);
        return;
    }
    OrderInfo* order = orders[index].get();
    order->sendLeftTime = Configures::settings().sendingOrderMaxTime;
    order->state = OrderStateSending;
    hub()->notify<OrderStatus::OrderSent>(this, order);
}

FinishedOrderHandle OrderFactoryInfo::finishOrder(unsigned index) {
    markChanged();
    if (index >= orders.size()) {
        engine::log("Order: no slot %u to finish", index);
        return nullptr;
    }
    // The finished order leaves the board before the next is generated, so its name and a stock
    // type no longer count as taken. The slot must be refilled at once, because generateOrder()
    // dereferences every slot.
    FinishedOrderHandle finished(orders[index].release());
    orders[index] = std::make_unique<OrderInfo>(index);
    generateOrder(orders[index].get());
    // Observers hear of the finished order after the generation of its successor, and get the
    // address of the handle that is returned to the caller.
    hub()->notify<OrderStatus::OrderFinished>(this, &finished);
    return finished;
}

void OrderFactoryInfo::updateOrdersState() {
    for (std::size_t i = 0; i < orders.size(); ++i) {
        OrderInfo* order = orders[i].get();
        // The old value must be read first, because checkIsReady() overwrites it. An order that
        // stays ready or stays unready announces nothing.
        const bool was = order->ready;
        const bool now = order->checkIsReady();
        if (!was && now) {
            hub()->notify<OrderStatus::OrderReady>(this, order);
        } else if (was && !now) {
            hub()->notify<OrderStatus::OrderNotReady>(this, order);
        }
    }
}

// A delivered order whose reward is still to be collected counts as well, with 0 seconds left. The
// lowest slot wins if several match.
OrderInfo* OrderFactoryInfo::getSendingOrder() const {
    for (const auto& order : orders) {
        if (order->state == OrderStateSending || order->state == OrderStateSent) {
            return order.get();
        }
    }
    return nullptr;
}

int OrderFactoryInfo::getSendLeftTime() const {
    const OrderInfo* order = getSendingOrder();
    return order != nullptr ? order->sendLeftTime : 0;
}

bool OrderFactoryInfo::hasGeneratingOrder() const {
    for (const auto& order : orders) {
        if (order->state == OrderStateWaiting) {
            return true;
        }
    }
    return false;
}
