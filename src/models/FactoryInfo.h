#pragma once

#include <map>
#include <memory>
#include <vector>

#include "models/BaseFloorInfo.h"
#include "models/StockingGoodsInfo.h"

class GoodsConfigure;
class StuffConfigure;

enum FactoryStates : int {
    FactoryStateStocking = 0,  // a job is in production
    FactoryStateIdle = 1,      // nothing in production
};

// A factory floor: goods lines from its record, a grid of waiting jobs packed at the front,
// one job in production counted down by a one-second timer, the units produced and the
// materials dropped, one worker per line and a level that multiplies inputs and outputs.
class FactoryInfo : public BaseFloorInfo {
  public:
    // Units a saved job may yield; larger counts in a damaged save are cut to this.
    static constexpr int kMaxJobUnits = 1000;

    FactoryInfo() = default;
    // Stops the production timer; the jobs go with the factory.
    ~FactoryInfo() override;

    // The common floor keys, then "waitingGoods", "stockedGoods", "worker", "stockingGoods",
    // "droppedStuff", "level".
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // Goods, materials, residents and jobs the tables or the building no longer have are
    // skipped with a log line. Production restarts with the catch-up, not here.
    int initWithJson(const rapidjson::Value& value) override;
    // "grid_init" empty slots and one empty worker entry per goods line.
    void initWithConfigure(unsigned number, FloorConfigure* configure) override;

    void clearResident(unsigned line) override;
    void setResident(ResidentInfo* resident, unsigned line) override;
    ResidentInfo* getResident(unsigned line) override;
    std::vector<ResidentInfo*> getResidents() override;

    // The slots the factory box lays out.
    static int getMaxCapacity();

    bool hasState(FactoryStates state) const;
    // Queues a job for `line`; the caller has taken its inputs and checked for a free slot.
    void addToStockList(unsigned line);
    // Removes waiting job `index` and hands it to the caller (for the refund); null when the
    // slot is empty.
    std::unique_ptr<StockingGoodsInfo> cancelStock(unsigned index);
    // Completes the job in production and starts the next waiting one.
    void finishStock();
    void startStockTimer();
    // Applies `seconds` of absence: finishes every job the time covers, in queue order, and
    // restarts the timer for what is left. Work is proportional to the jobs finished.
    void updateStockingGoodsWithLeftTime(long seconds);
    // Takes a produced unit off the floor; returns its goods key (0 when there is no such unit).
    unsigned collectStockedGoods(unsigned key);
    unsigned finishCollect(unsigned key);
    // May drop one material after a collected unit.
    void dropStuff();
    // Returns the stuff key (0 when there is no such drop).
    unsigned collectDroppedStuff(unsigned key);
    void addCapacity();
    void upgradeLevel();

    int getWaitingGoodsCount() const;
    int getUnlockGridCostDiamond() const;
    unsigned getUpgradeNeedFloorCount() const;
    bool isFullLevel() const;
    bool isAbleToUpgrade() const;
    int getStockTime(unsigned line) const;
    std::map<unsigned, int> getStockCost(unsigned line) const;
    bool isResidentWorking(unsigned line) const;

    // The goods of `line`, or null.
    GoodsConfigure* getLineGoods(unsigned line) const;
    std::size_t getLineCount() const { return workers.size(); }
    std::size_t getGridSize() const { return waitingGoods.size(); }
    StockingGoodsInfo* getWaitingGoods(unsigned index) const;
    StockingGoodsInfo* getStockingGoods() const { return stockingGoods.get(); }
    const std::map<unsigned, GoodsConfigure*>& getStockedGoods() const { return stockedGoods; }
    const std::map<unsigned, GoodsConfigure*>& getCollectingGoods() const {
        return collectingGoods;
    }
    const std::map<unsigned, StuffConfigure*>& getDroppedStuff() const { return droppedStuff; }
    unsigned getLevel() const { return level; }
    unsigned getStockTimer() const { return stockTimer; }

    // The factory's own members, listed once (docs/formats/save.md, "Factory"); they follow
    // the common floor members.
    static const save_members::Member<FactoryInfo> kSaveMembers[6];

  private:
    // A job object of the file, or null for anything else or a job of a goods the tables lack.
    std::unique_ptr<StockingGoodsInfo> readJob(const rapidjson::Value& saved) const;
    // Empty lines for the record's products and, with `slots`, its initial queue slots.
    void setUpLines(FloorConfigure* record, bool slots);
    void stockTick();
    void stopStockTimer();
    // Takes the job out of waiting slot `index`, shifting the rest forward.
    std::unique_ptr<StockingGoodsInfo> removeWaiting(unsigned index);

    std::vector<std::unique_ptr<StockingGoodsInfo>> waitingGoods;
    std::map<unsigned, GoodsConfigure*> stockedGoods;
    std::map<unsigned, GoodsConfigure*> collectingGoods;
    std::unique_ptr<StockingGoodsInfo> stockingGoods;
    unsigned stockTimer = 0;
    std::vector<ResidentInfo*> workers;
    std::map<unsigned, StuffConfigure*> droppedStuff;
    unsigned level = 1;
};
