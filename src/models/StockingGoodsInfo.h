#pragma once

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "models/BaseInfo.h"
#include "models/SaveMembers.h"

class GoodsConfigure;

// What a job cost: goods key to units, in key order. A job takes one to three inputs, so the
// entries sit in one small array rather than in a tree of nodes; look-ups are those of a map.
class CostList {
  public:
    using Entry = std::pair<unsigned, int>;
    using const_iterator = std::vector<Entry>::const_iterator;

    CostList() = default;
    explicit CostList(const std::map<unsigned, int>& entries)
        : entries_(entries.begin(), entries.end()) {}

    void reserve(std::size_t count) { entries_.reserve(count); }
    void clear() { entries_.clear(); }
    // The units of `key`, a new entry of 0 in its place when there is none.
    int& operator[](unsigned key) {
        auto at = lowerBound(key);
        if (at == entries_.end() || at->first != key) {
            at = entries_.insert(at, {key, 0});
        }
        return at->second;
    }
    const_iterator find(unsigned key) const {
        auto at = std::lower_bound(entries_.begin(), entries_.end(), key, keyBelow);
        return at != entries_.end() && at->first == key ? at : entries_.end();
    }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool operator==(const CostList& other) const { return entries_ == other.entries_; }

  private:
    static bool keyBelow(const Entry& entry, unsigned key) { return entry.first < key; }
    std::vector<Entry>::iterator lowerBound(unsigned key) {
        return std::lower_bound(entries_.begin(), entries_.end(), key, keyBelow);
    }

    std::vector<Entry> entries_;
};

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

    const CostList& getCost() const { return cost; }
    int getLeftTime() const { return leftTime; }
    int getTotalTime() const { return totalTime; }
    unsigned getFloorNumber() const { return floorNumber; }
    GoodsConfigure* getGoods() const { return goods; }
    int getCount() const { return count; }

    // The members, listed once (docs/formats/save.md, "Job object").
    static const save_members::Member<StockingGoodsInfo> kSaveMembers[5];

    CostList cost;
    int leftTime = 0;
    unsigned floorNumber = 0;
    GoodsConfigure* goods = nullptr;
    int totalTime = 0;
    int count = 0;
};
