#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/NotificationStatus.h"
#include "models/BaseInfo.h"
#include "models/OrderInfo.h"
#include "models/SaveMembers.h"

// The order board: its slots, the generation of orders and the one-second timer of every
// waiting and delivery countdown.
class OrderFactoryInfo : public BaseInfo {
  public:
    OrderFactoryInfo() = default;
    // Stops the board's timer.
    ~OrderFactoryInfo() override;
    OrderFactoryInfo(const OrderFactoryInfo&) = delete;
    OrderFactoryInfo& operator=(const OrderFactoryInfo&) = delete;

    // {"generated": [order, ...]}, slot 0 first.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // Reads the slots, applies the account's time away and starts the timer.
    int initWithJson(const rapidjson::Value& value) override;

    void startGenerateTimer();
    // Offline catch-up: every waiting and delivery countdown loses `seconds` (not below 0);
    // those that reach 0 complete on the next tick.
    void updateOrderWithLeftTime(long seconds);
    // Appends generated slots until the board has `count`. Slots are never removed.
    void updateOrderCapacity(int count);
    void generateOrder(OrderInfo* order);
    // Turns `order` into a stock order for a goods the player holds in bulk, when the board has
    // none yet. Returns whether it did.
    bool generateStockOrder(OrderInfo* order);
    void fastGenerateOrder(unsigned index);
    // Replaces slot `index` by a waiting order; the old order goes to the caller.
    std::unique_ptr<OrderInfo> cancelOrder(unsigned index);
    void sendOrder(unsigned index);
    // Replaces the slot by its next (generated) order and announces the finished one, whose
    // handle is returned.
    FinishedOrderHandle finishOrder(unsigned index);
    // Recomputes every order's readiness and announces the changes.
    void updateOrdersState();

    OrderInfo* getSendingOrder() const;
    bool hasSendingOrder() const { return getSendingOrder() != nullptr; }
    int getSendLeftTime() const;
    bool hasGeneratingOrder() const;

    OrderInfo* getOrder(unsigned index) const;
    std::size_t getOrderCount() const { return orders.size(); }
    unsigned getGenerateTimer() const { return generateTimer; }

    // The members, listed once (docs/formats/save.md, "order").
    static const save_members::Member<OrderFactoryInfo> kSaveMembers[1];

  private:
    void generateTick();
    void stopGenerateTimer();

    std::vector<std::unique_ptr<OrderInfo>> orders;
    unsigned generateTimer = 0;
};
