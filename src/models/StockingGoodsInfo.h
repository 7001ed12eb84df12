#pragma once

#include <map>

#include "models/BaseInfo.h"

class GoodsConfigure;

// One production job of a factory: what it makes, how many units, what it cost (kept for the
// refund of a cancel) and how long it still runs.
class StockingGoodsInfo : public BaseInfo {
  public:
    void init(const std::map<unsigned, int>& cost, int seconds, unsigned floorNumber,
              GoodsConfigure* goods, int count);

    // {"cost", "key", "left_time", "costRealTime", "count"}.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // Returns non-zero when the produced goods is not in the goods table (the job is unusable).
    // Cost entries of unknown goods are skipped with a log line.
    int initWithJson(const rapidjson::Value& value) override;

    // Diamonds for finishing now: ceil(left time x the building level's rate per second).
    int getFastStockNeedDiamond() const;

    const std::map<unsigned, int>& getCost() const { return cost; }
    int getLeftTime() const { return leftTime; }
    int getTotalTime() const { return totalTime; }
    unsigned getFloorNumber() const { return floorNumber; }
    GoodsConfigure* getGoods() const { return goods; }
    int getCount() const { return count; }

    std::map<unsigned, int> cost;
    int leftTime = 0;
    unsigned floorNumber = 0;
    GoodsConfigure* goods = nullptr;
    int totalTime = 0;
    int count = 0;
};
