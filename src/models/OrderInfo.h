#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "models/BaseInfo.h"
#include "models/OrderRewardNode.h"
#include "models/SaveMembers.h"

class OrderNameConfigure;

enum OrderTypes : int {
    OrderTypeCoin = 0,
    OrderTypeDiamond = 1,
    OrderTypeLetter = 2,
    OrderTypeCollection = 3,
    OrderTypeStock = 4,
};

enum OrderStates : int {
    OrderStateWaiting = 0,    // counting down to its generation
    OrderStateGenerated = 1,  // shown, can be sent
    OrderStateSending = 2,    // delivery under way
    OrderStateSent = 3,       // reward can be collected
};

// One slot of the order board and the order it shows.
class OrderInfo : public BaseInfo {
  public:
    // A waiting order: "orderGenerateSec" seconds until it is generated.
    explicit OrderInfo(unsigned index);

    // {"state", "leftTime"} and, once generated, "nameKey", "goods", "type", "sendLeftTime"
    // and the reward key of its kind.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // Every key is optional; goods, names, materials and collectibles the tables no longer have
    // are skipped with a log line. Readiness is computed afresh.
    int initWithJson(const rapidjson::Value& value) override;

    void initWithWaitingType();
    void initWithCoinType(const std::map<unsigned, int>& goods);
    void initWithStockType(const std::map<unsigned, int>& goods);
    void initWithDiamondType(const std::map<unsigned, int>& goods);
    void initWithLetterType(const std::map<unsigned, int>& goods);
    void initWithCollectType(const std::map<unsigned, int>& goods);

    // Picks a customer name of the order's group (stock orders use the coin group), skipping
    // the names in `avoidedNames` while the group has others.
    void updateName();
    // The customers already on the board; the next name drawn is none of them when it can be.
    std::set<std::string> avoidedNames;
    // Whether the player's stock covers every demanded goods; stored as the readiness.
    bool checkIsReady();
    // How many units of a demanded goods the player still lacks.
    int getGoodsLackCount(unsigned goodsKey) const;
    int getFastGenerateCostDiamond() const;
    // Counts the waiting or the delivery countdown down by `seconds`, never below 0.
    void updateGenerateWithLeftTime(long seconds);

    OrderRewardNode* getReward() const { return reward.get(); }
    const std::map<unsigned, int>& getGoods() const { return goods; }
    int getType() const { return type; }
    bool isReady() const { return ready; }
    OrderNameConfigure* getName() const { return name; }
    int getLeftTime() const { return leftTime; }
    unsigned getIndex() const { return index; }
    int getState() const { return state; }
    bool hasState(OrderStates s) const { return state == s; }
    int getSendLeftTime() const { return sendLeftTime; }

    std::unique_ptr<OrderRewardNode> reward;
    std::map<unsigned, int> goods;
    int type = OrderTypeCoin;
    bool ready = false;
    OrderNameConfigure* name = nullptr;
    int leftTime = 0;
    unsigned index = 0;
    int state = OrderStateWaiting;
    int sendLeftTime = 0;

    // The members, listed once (docs/formats/save.md, "Order object"): "state" and "leftTime"
    // always, the rest once the order is generated, the reward member of its kind last.
    static const save_members::Member<OrderInfo> kSaveMembers[10];

  private:
    void becomeGenerated(const std::map<unsigned, int>& demanded, int kind);
    void setCoinReward();
    // The collection reward {"type": item type, "count": value}, or nothing when unreadable.
    void readCollectionReward(const rapidjson::Value& collection);
};
