/*
 * Runs a factory floor: one job in production, a queue of waiting jobs, finished units on the
 * floor, dropped materials and one worker per goods line. A job goes from the queue into
 * production, is counted down by a one-second timer or by a block of elapsed time, and turns into
 * units that are collected in two steps. Queue slots are owning pointers, with jobs packed at the
 * front and null for free slots; several methods rely on that packing. Changes are announced
 * through the notification hub, and observers may call back into the floor. Loading sizes the
 * lines first, then applies the saved members.
 */
#include "models/FactoryInfo.h"

#include <algorithm>
#include <string>

#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "core/Utils.h"
#include "engine/base/Log.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/ResidentInfo.h"
#include "models/SaveFields.h"
#include "models/UserInfo.h"

namespace {

NotificationManager* hub() {
    return NotificationManager::getInstance();
}

// Saves each entry as serial key to record id, since the pointers themselves mean nothing after a
// restart; readSerialMap turns the ids back into records.
template <class Record>
rapidjson::Value serialMap(const std::map<unsigned, Record*>& map, BaseInfo::Allocator& allocator) {
    rapidjson::Value object(rapidjson::kObjectType);
    for (const auto& [key, record] : map) {
        const std::string name = std::to_string(key);
        object.AddMember(rapidjson::Value(name.c_str(), allocator), rapidjson::Value(record->id),
                         allocator);
    }
    return object;
}

// Reads the serial map `saved` (the member `key`, or null when missing).
template <class Record>
void readSerialMap(const rapidjson::Value* saved, const char* key,
                   std::map<unsigned, Record>* table, std::map<unsigned, Record*>& out) {
    // Emptied before the type check, so a member of the wrong type yields an empty map and not the
    // old contents.
    out.clear();
    if (saved == nullptr || !saved->IsObject()) {
        return;
    }
    for (auto entry = saved->MemberBegin(); entry != saved->MemberEnd(); ++entry) {
        unsigned serial = 0;
        Record* record = nullptr;
        // Both halves must be valid: the name has to parse as a serial key and the value has to be
        // an unsigned id. Otherwise the record stays null and the entry is skipped below.
        if (save_fields::parseKey(entry->name.GetString(), serial) && entry->value.IsUint()) {
            record = save_fields::findRecord(table, entry->value.GetUint());
        }
        if (record == nullptr) {
            engine::log("Factory: %s entry \"%s\" skipped", key, entry->name.GetString());
            continue;
        }
        // Assignment lets a later entry with the same serial replace an earlier one.
        out[serial] = record;
    }
}

}  // namespace

FactoryInfo::~FactoryInfo() {
    // The timer callback captures this object, so the timer has to be gone before the members are.
    stopStockTimer();
    NotificationManager::getInstance()->removeObserver(this);
}

void FactoryInfo::stopStockTimer() {
    if (stockTimer != 0) {
        TimerManager::getInstance()->stop(stockTimer);
        // Zero stands for no running timer; startStockTimer refuses to start while the handle is
        // nonzero.
        stockTimer = 0;
    }
}

void FactoryInfo::initWithConfigure(unsigned floorNumber, FloorConfigure* record) {
    BaseFloorInfo::initWithConfigure(floorNumber, record);
    setUpLines(record, true);
}

// Sizes the queue and the worker lines from the record. With slots false the queue is left empty,
// for a load that fills it from the save. A null record leaves both empty.
void FactoryInfo::setUpLines(FloorConfigure* record, bool slots) {
    waitingGoods.clear();
    workers.clear();
    if (record == nullptr) {
        return;
    }
    if (slots) {
        waitingGoods.resize(record->gridInit);
    }
    workers.assign(record->order.size(), nullptr);
}

int FactoryInfo::getMaxCapacity() {
    return Configures::system != nullptr ? Configures::system->factoryWaitingGridMaxSize : 0;
}

// The state is not stored but derived from whether a job is in production, so the two cannot
// disagree.
bool FactoryInfo::hasState(FactoryStates state) const {
    return state == (stockingGoods != nullptr ? FactoryStateStocking : FactoryStateIdle);
}

GoodsConfigure* FactoryInfo::getLineGoods(unsigned line) const {
    if (configure == nullptr || line >= configure->order.size()) {
        return nullptr;
    }
    return configure->order[line];
}

StockingGoodsInfo* FactoryInfo::getWaitingGoods(unsigned index) const {
    return index < waitingGoods.size() ? waitingGoods[index].get() : nullptr;
}

// Counts up to the first free slot, which is the job count only because jobs are packed at the
// front. The same number is the index where addToStockList puts the next job.
int FactoryInfo::getWaitingGoodsCount() const {
    for (std::size_t i = 0; i < waitingGoods.size(); ++i) {
        if (waitingGoods[i] == nullptr) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(waitingGoods.size());
}

int FactoryInfo::getUnlockGridCostDiamond() const {
    const int price =
        Configures::system != nullptr ? Configures::system->unlockFactoryCostDiamond : 0;
    const int init = configure != nullptr ? static_cast<int>(configure->gridInit) : 0;
    // The price rises by one unit with each slot bought: at a price of 10 and 2 initial slots, the
    // first extra slot costs 10 * (2 - 2 + 1) = 10 and the next 20.
    return price * (static_cast<int>(waitingGoods.size()) - init + 1);
}

unsigned FactoryInfo::getUpgradeNeedFloorCount() const {
    // Element 0 gates decorating the first floor of this kind; element L the step L -> L + 1.
    if (configure == nullptr || level >= configure->buildUnlock.size()) {
        return 0;
    }
    return configure->buildUnlock[level];
}

bool FactoryInfo::isFullLevel() const {
    // The step from level L is element L of the table, so a level at or past its end has no
    // further step.
    return configure == nullptr || level >= configure->buildUnlock.size();
}

bool FactoryInfo::isAbleToUpgrade() const {
    if (Models::building == nullptr) {
        return false;
    }
    const int factories = Models::building->getFloorCount(FloorTypeFactory, false);
    // The sign is checked before the cast, which would otherwise turn a negative count into a huge
    // one that passes.
    return factories >= 0 && static_cast<unsigned>(factories) >= getUpgradeNeedFloorCount();
}

int FactoryInfo::getStockTime(unsigned line) const {
    GoodsConfigure* goods = getLineGoods(line);
    if (goods == nullptr) {
        return 0;
    }
    const ResidentInfo* worker = line < workers.size() ? workers[line] : nullptr;
    if (worker == nullptr) {
        return goods->time;
    }
    // The cast drops the fraction: 50 seconds with a reduction of 0.25 gives 37.5, stored as 37.
    return static_cast<int>(static_cast<float>(goods->time) * (1.0f - worker->getTimeReduction()));
}

std::map<unsigned, int> FactoryInfo::getStockCost(unsigned line) const {
    std::map<unsigned, int> cost;
    GoodsConfigure* goods = getLineGoods(line);
    if (goods == nullptr) {
        return cost;
    }
    // Material counts in the table are for level 1 and scale linearly with the level.
    const int times = static_cast<int>(level);
    for (const auto& [key, count] : goods->material) {
        cost[key] = count * times;
    }
    const ResidentInfo* worker = line < workers.size() ? workers[line] : nullptr;
    const ResidentConfigure* kind = worker != nullptr ? worker->configure : nullptr;
    // The saving needs the worker's expert goods to be this line's goods; on another line the same
    // worker changes only the time, through getStockTime.
    if (kind != nullptr && kind->expertGoods == goods && kind->reduceGoods != nullptr) {
        auto reduced = goods->material.find(kind->reduceGoods->id);
        if (reduced != goods->material.end()) {
            // The saving is taken off before scaling, so it grows with the level too: 3 units less
            // 1 at level 2 cost (3 - 1) * 2 = 4 and not 6.
            const int count = (reduced->second - kind->reduceCount) * times;
            // An input the worker saves entirely is no input at all: never a negative cost.
            if (count > 0) {
                cost[reduced->first] = count;
            } else {
                cost.erase(reduced->first);
            }
        }
    }
    return cost;
}

// Jobs do not record their line, so a worker counts as busy when any job, in production or
// waiting, makes the goods of that line.
bool FactoryInfo::isResidentWorking(unsigned line) const {
    GoodsConfigure* goods = getLineGoods(line);
    if (goods == nullptr || line >= workers.size() || workers[line] == nullptr ||
        stockingGoods == nullptr) {
        return false;
    }
    if (stockingGoods->goods == goods) {
        return true;
    }
    for (const auto& job : waitingGoods) {
        if (job != nullptr && job->goods == goods) {
            return true;
        }
    }
    return false;
}

void FactoryInfo::addToStockList(unsigned line) {
    markChanged();
    GoodsConfigure* goods = getLineGoods(line);
    if (goods == nullptr) {
        engine::log("Factory: floor %u has no goods line %u", number, line);
        return;
    }
    auto job = std::make_unique<StockingGoodsInfo>();
    // Cost and time are worked out now, with the current level and worker, and handed to the job;
    // later changes to either do not recompute them here.
    job->init(getStockCost(line), getStockTime(line), number, goods, static_cast<int>(level));
    if (stockingGoods != nullptr) {
        const int slot = getWaitingGoodsCount();
        if (slot >= static_cast<int>(waitingGoods.size())) {
            engine::log("Factory: floor %u has no free slot, job not queued", number);
            // The new job is destroyed on return, and no notification is sent.
            return;
        }
        waitingGoods[static_cast<std::size_t>(slot)] = std::move(job);
        // Observers get a borrowed pointer; the slot keeps ownership.
        hub()->notify<FactoryStatus::StockQueued>(
            this, waitingGoods[static_cast<std::size_t>(slot)].get());
        return;
    }
    stockingGoods = std::move(job);
    // Started before the notification, so observers already find the countdown running.
    startStockTimer();
    hub()->notify<FactoryStatus::StockStarted>(this, stockingGoods.get());
}

// Takes a job out and closes the gap while keeping the slot count: removing index 1 from A, B, C,
// free leaves A, C, free, free. The index is not checked, so callers must pass a valid slot.
std::unique_ptr<StockingGoodsInfo> FactoryInfo::removeWaiting(unsigned index) {
    std::unique_ptr<StockingGoodsInfo> job = std::move(waitingGoods[index]);
    waitingGoods.erase(waitingGoods.begin() + index);
    waitingGoods.emplace_back();
    return job;
}

// Hands the removed job to the caller, who becomes its owner. Only waiting jobs can be cancelled;
// the one in production is out of reach here.
std::unique_ptr<StockingGoodsInfo> FactoryInfo::cancelStock(unsigned index) {
    markChanged();
    if (index >= waitingGoods.size() || waitingGoods[index] == nullptr) {
        engine::log("Factory: no waiting job in slot %u", index);
        return nullptr;
    }
    std::unique_ptr<StockingGoodsInfo> job = removeWaiting(index);
    hub()->notify<FactoryStatus::StockCancelled>(this, nullptr);
    return job;
}

// Turns the current job into units and moves the queue on by one. It never touches the timer:
// stockTick and updateStockingGoodsWithLeftTime decide afterwards whether it should run.
void FactoryInfo::finishStock() {
    markChanged();
    if (stockingGoods == nullptr) {
        return;
    }
    StockedGoodsMap added;
    for (int i = 0; i < stockingGoods->count; ++i) {
        // The key is requested inside the loop, after the previous unit was inserted, so that each
        // request sees the units already placed.
        const unsigned key = save_fields::nextSerialKey(stockedGoods);
        stockedGoods[key] = stockingGoods->goods;
        added[key] = stockingGoods->goods;
    }
    // Released before the notification, so observers see an idle factory, and a job they add
    // starts at once instead of being queued.
    stockingGoods.reset();
    // The map of added units is a local, so observers must copy what they want to keep.
    hub()->notify<FactoryStatus::StockFinished>(this, &added);
    // Checked again because an observer may have started a job during the notification; promoting
    // the queue head then would overwrite it.
    if (stockingGoods == nullptr && !waitingGoods.empty() && waitingGoods[0] != nullptr) {
        stockingGoods = removeWaiting(0);
        hub()->notify<FactoryStatus::StockStarted>(this, stockingGoods.get());
    }
}

void FactoryInfo::startStockTimer() {
    if (stockTimer != 0) {
        // Keeps a second timer from being allocated, which would count every second twice.
        return;
    }
    stockTimer = TimerManager::getInstance()->alloc([this](void*) { stockTick(); }, 1.0f, 0.0f,
                                                    TimerManager::kRepeatForever);
}

void FactoryInfo::stockTick() {
    if (stockingGoods == nullptr) {
        return;
    }
    stockingGoods->leftTime -= 1;
    if (stockingGoods->leftTime <= 0) {
        finishStock();
    }
    // Tested after finishStock, which may have promoted a waiting job; the timer stops only when
    // nothing is left to produce.
    if (stockingGoods == nullptr) {
        stopStockTimer();
    }
}

// Applies a block of elapsed seconds across the queue. With 100 seconds and jobs of 30, 50 and 40,
// the first two finish, 20 seconds remain, and the third is left with 40 - 20 = 20. If the time
// ends exactly on a job, that job finishes and the next keeps its full time.
void FactoryInfo::updateStockingGoodsWithLeftTime(long seconds) {
    long left = seconds;
    while (left > 0 && stockingGoods != nullptr) {
        // A negative remainder counts as zero; subtracting it as it is would add time to the
        // budget.
        const long jobLeft = std::max(0L, static_cast<long>(stockingGoods->leftTime));
        if (left < jobLeft) {
            stockingGoods->leftTime = static_cast<int>(jobLeft - left);
            break;
        }
        left -= jobLeft;
        finishStock();
    }
    // Loading restores a job without starting a timer, so this is needed even when the elapsed
    // time is 0.
    if (stockingGoods != nullptr) {
        startStockTimer();
    }
}

// First of two steps: the unit moves from the stocked map to the collecting map under the same
// key, which finishCollect later takes. Returns the goods id, or 0 when the key is unknown.
unsigned FactoryInfo::collectStockedGoods(unsigned key) {
    markChanged();
    auto found = stockedGoods.find(key);
    if (found == stockedGoods.end()) {
        engine::log("Factory: no produced unit %u", key);
        return 0;
    }
    GoodsConfigure* goods = found->second;
    stockedGoods.erase(found);
    collectingGoods[key] = goods;
    hub()->notify<FactoryStatus::StockedGoodsCollected>(this, key);
    // Each successful pickup gives one chance of a dropped material, after the pickup itself was
    // announced.
    dropStuff();
    return goods->id;
}

unsigned FactoryInfo::finishCollect(unsigned key) {
    markChanged();
    auto found = collectingGoods.find(key);
    if (found == collectingGoods.end()) {
        engine::log("Factory: no unit %u being collected", key);
        return 0;
    }
    // Read before the erase, which invalidates the iterator.
    const unsigned goods = found->second->id;
    collectingGoods.erase(found);
    hub()->notify<FactoryStatus::CollectFinished>(this, key);
    return goods;
}

void FactoryInfo::dropStuff() {
    if (Models::user == nullptr || !Models::user->isGuideFinish() || Configures::stuff == nullptr) {
        return;
    }
    const BuildingConfigure* record =
        Models::building != nullptr ? Models::building->getConfigure() : nullptr;
    if (record == nullptr) {
        return;
    }
    // Groups are tried in order with a fresh roll each, and the first success ends the draw, so at
    // most one material drops. Chances of 20 and 50 give the second group 50% of the remaining
    // 80%, which is 40% overall.
    for (std::size_t group = 0; group < record->stuffP.size(); ++group) {
        const unsigned r = Utils::getRandomNumber(1, 100);
        if (static_cast<int>(r) > record->stuffP[group]) {
            continue;
        }
        std::vector<StuffConfigure*> kinds;
        for (auto& [key, stuff] : *Configures::stuff) {
            if (stuff.group() == static_cast<int>(group)) {
                kinds.push_back(&stuff);
            }
        }
        // A group that wins its roll but has no materials ends the whole draw; later groups are
        // not tried.
        if (kinds.empty()) {
            return;
        }
        StuffConfigure* dropped =
            kinds[Utils::getRandomNumber(0, static_cast<unsigned>(kinds.size() - 1))];
        const unsigned key = save_fields::nextSerialKey(droppedStuff);
        droppedStuff[key] = dropped;
        hub()->notify<FactoryStatus::StuffDropped>(this, key);
        return;
    }
}

// Unlike goods, materials are collected in one step: the entry is erased and its id returned, or 0
// for an unknown key.
unsigned FactoryInfo::collectDroppedStuff(unsigned key) {
    markChanged();
    auto found = droppedStuff.find(key);
    if (found == droppedStuff.end()) {
        engine::log("Factory: no dropped material %u", key);
        return 0;
    }
    const unsigned stuff = found->second->id;
    droppedStuff.erase(found);
    hub()->notify<FactoryStatus::DroppedStuffCollected>(this, key);
    return stuff;
}

// The new slot goes at the end, where free slots belong. Neither the maximum from getMaxCapacity
// nor the price is checked, so that is up to the caller.
void FactoryInfo::addCapacity() {
    markChanged();
    waitingGoods.emplace_back();
    hub()->notify<FactoryStatus::CapacityAdded>(this, static_cast<unsigned>(waitingGoods.size()));
}

// Raises the level without consulting isFullLevel or isAbleToUpgrade; callers have to do so. Jobs
// already made are not recalculated.
void FactoryInfo::upgradeLevel() {
    markChanged();
    ++level;
    hub()->notify<FactoryStatus::LevelUpgraded>(this, level);
}

void FactoryInfo::setResident(ResidentInfo* resident, unsigned line) {
    markChanged();
    if (resident == nullptr || line >= workers.size()) {
        engine::log("Factory: floor %u has no worker line %u", number, line);
        return;
    }
    // The link is kept on both sides, resident to floor and line, and line to resident;
    // clearResident undoes both.
    resident->setWork(this, static_cast<int>(line));
    workers[line] = resident;
    hub()->notify<FactoryStatus::WorkerAssigned>(this, resident->getKey());
}

void FactoryInfo::clearResident(unsigned line) {
    markChanged();
    if (line >= workers.size() || workers[line] == nullptr) {
        engine::log("Factory: floor %u line %u has no worker", number, line);
        return;
    }
    // Kept in a local because the slot is emptied before the notification needs the resident's
    // key.
    ResidentInfo* resident = workers[line];
    resident->setWork(nullptr, 0);
    workers[line] = nullptr;
    hub()->notify<FactoryStatus::WorkerRemoved>(this, resident->getKey());
}

ResidentInfo* FactoryInfo::getResident(unsigned line) {
    return line < workers.size() ? workers[line] : nullptr;
}

std::vector<ResidentInfo*> FactoryInfo::getResidents() {
    return workers;
}

// The readers expect the worker lines to be sized already, which initWithJson sees to before it
// uses this table.
const save_members::Member<FactoryInfo> FactoryInfo::kSaveMembers[6] = {
    {"waitingGoods", "array", "one element per queue slot: a job object, or null for a free slot",
     [](FactoryInfo& f, rapidjson::Value& o, save_members::Allocator& a) {
         rapidjson::Value waiting(rapidjson::kArrayType);
         for (const auto& job : f.waitingGoods) {
             // Free slots are written as null, so the array length preserves the number of slots,
             // bought ones included.
             waiting.PushBack(job != nullptr ? job->getJsonValue(a) : rapidjson::Value(), a);
         }
         save_members::add(o, "waitingGoods", std::move(waiting), a);
     },
     [](FactoryInfo& f, const rapidjson::Value& saved) {
         if (!saved.IsArray()) {
             return;
         }
         // Jobs stay packed at the front, whatever holes the file has.
         f.waitingGoods.clear();
         f.waitingGoods.reserve(saved.Size());
         for (const auto& element : saved.GetArray()) {
             // Null and unreadable elements are passed over: null, A, null, B loads as A, B and,
             // after the resize below, two free slots.
             if (auto job = f.readJob(element)) {
                 f.waitingGoods.push_back(std::move(job));
             }
         }
         f.waitingGoods.resize(saved.Size());
     }},
    {"stockedGoods", "serial map", "produced units lying on the floor, by goods key",
     [](FactoryInfo& f, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "stockedGoods", serialMap(f.stockedGoods, a), a);
     },
     [](FactoryInfo& f, const rapidjson::Value& saved) {
         readSerialMap(&saved, "stockedGoods", Configures::goods, f.stockedGoods);
     }},
    {"worker", "array", "one element per goods line: the worker's resident key, or null",
     [](FactoryInfo& f, rapidjson::Value& o, save_members::Allocator& a) {
         rapidjson::Value lineWorkers(rapidjson::kArrayType);
         for (const ResidentInfo* worker : f.workers) {
             lineWorkers.PushBack(
                 worker != nullptr ? rapidjson::Value(worker->getKey()) : rapidjson::Value(), a);
         }
         save_members::add(o, "worker", std::move(lineWorkers), a);
     },
     [](FactoryInfo& f, const rapidjson::Value& saved) {
         if (!saved.IsArray()) {
             return;
         }
         // Elements beyond the floor's goods lines are ignored, and lines beyond the saved array
         // keep no worker.
         const rapidjson::SizeType lines = std::min<rapidjson::SizeType>(
             saved.Size(), static_cast<rapidjson::SizeType>(f.workers.size()));
         for (rapidjson::SizeType i = 0; i < lines; ++i) {
             const rapidjson::Value& element = saved[i];
             if (!element.IsUint()) {
                 continue;
             }
             // Workers are saved by key alone, so the building must already have its residents
             // when a floor is loaded.
             ResidentInfo* worker = Models::building != nullptr
                                        ? Models::building->getResident(element.GetUint())
                                        : nullptr;
             if (worker == nullptr) {
                 engine::log("Factory: worker %u of floor %u is not in the building",
                             element.GetUint(), f.number);
                 continue;
             }
             f.workers[i] = worker;
         }
     }},
    {"stockingGoods", "object or null", "the job in production (a job object), null when idle",
     [](FactoryInfo& f, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(
             o, "stockingGoods",
             f.stockingGoods != nullptr ? f.stockingGoods->getJsonValue(a) : rapidjson::Value(), a);
     },
     [](FactoryInfo& f, const rapidjson::Value& saved) { f.stockingGoods = f.readJob(saved); }},
    {"droppedStuff", "serial map", "dropped materials waiting to be picked up, by material key",
     [](FactoryInfo& f, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "droppedStuff", serialMap(f.droppedStuff, a), a);
     },
     [](FactoryInfo& f, const rapidjson::Value& saved) {
         readSerialMap(&saved, "droppedStuff", Configures::stuff, f.droppedStuff);
     }},
    {"level", "integer", "factory level, from 1",
     [](FactoryInfo& f, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "level", rapidjson::Value(f.level), a);
     },
     [](FactoryInfo& f, const rapidjson::Value& saved) {
         // Zero is refused and the current level kept, because the level multiplies the material
         // cost and zero would make every job free.
         if (saved.IsUint() && saved.GetUint() >= 1) {
             f.level = saved.GetUint();
         }
     }},
};

rapidjson::Value FactoryInfo::getJsonValue(Allocator& allocator) {
    rapidjson::Value value = BaseFloorInfo::getJsonValue(allocator);
    save_members::writeInto(*this, kSaveMembers, value, allocator);
    return value;
}

// Returns null for anything that is not a usable job object, including the null written for a free
// slot, so callers need only test the pointer.
std::unique_ptr<StockingGoodsInfo> FactoryInfo::readJob(const rapidjson::Value& saved) const {
    if (!saved.IsObject()) {
        return nullptr;
    }
    auto job = std::make_unique<StockingGoodsInfo>();
    if (job->initWithJson(saved) != 0) {
        return nullptr;
    }
    // The number of this floor takes precedence over whatever the job read.
    job->floorNumber = number;
    // finishStock loops once per unit and inserts each into a map, so the count is bounded before
    // it gets there.
    if (job->count < 0 || job->count > kMaxJobUnits) {
        engine::log("Factory: job of %d units cut to the range 0..%d", job->count, kMaxJobUnits);
        job->count = std::clamp(job->count, 0, kMaxJobUnits);
    }
    return job;
}

int FactoryInfo::initWithJson(const rapidjson::Value& value) {
    // A saved queue replaces the initial slots, so those are not made first.
    const rapidjson::Value* waiting = save_fields::member(value, "waitingGoods");
    const bool savedQueue = waiting != nullptr && waiting->IsArray();
    const int result = readFloor(value, !savedQueue);
    // The queue is left empty for its reader, but the worker lines must be sized here, since the
    // worker reader stores only into existing lines.
    if (savedQueue && result == 0) {
        setUpLines(configure, false);
    }
    // Cleared up front so that a save lacking these members does not leave units from before the
    // load.
    stockedGoods.clear();
    droppedStuff.clear();
    save_members::readInTurn(*this, kSaveMembers, value);
    // Runs after all members are read, as the queue comes before the production job in the table.
    // Slot 0 is enough to test because the reader packs the jobs. No notification is sent, unlike
    // the promotion in finishStock.
    if (stockingGoods == nullptr && !waitingGoods.empty() && waitingGoods[0] != nullptr) {
        // The job in production was lost (an unknown goods); the queue moves on without it.
        stockingGoods = removeWaiting(0);
    }
    return result;
}
