/*
 * Offers passenger tasks on a repeating timer. Each tick rolls for a task and, when the elevator
 * is idle and the building has enough activated factories, picks a passenger, a reward and a
 * target floor, then leaves the idle state. Nothing is written to the save, so the timer has to be
 * started by a call.
 */
#include "models/ElevatorInfo.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "core/Utils.h"
#include "engine/base/Log.h"
#include "models/BaseFloorInfo.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"

ElevatorInfo::ElevatorInfo(BuildingInfo* building) : building_(building) {}

ElevatorInfo::~ElevatorInfo() {
    // The timer callback captures this object, so it must not outlive it.
    if (timer != 0) {
        TimerManager::getInstance()->stop(timer);
        timer = 0;
    }
}

rapidjson::Value ElevatorInfo::getJsonValue(Allocator&) {
    return rapidjson::Value(rapidjson::kObjectType);
}

int ElevatorInfo::initWithJson(const rapidjson::Value&) {
    return 0;
}

void ElevatorInfo::startGenerate() {
    if (timer != 0) {
        TimerManager::getInstance()->stop(timer);
    }
    const int period =
        Configures::system != nullptr ? Configures::system->elevatorTaskGenerateSecond : 0;
    // A missing or non-positive period falls back to one second.
    timer = TimerManager::getInstance()->alloc([this](void*) { generate(); },
                                               static_cast<float>(period > 0 ? period : 1), 0.0f,
                                               TimerManager::kRepeatForever);
}

void ElevatorInfo::setState(ElevatorState next) {
    // The notification goes out before the new state is stored, so observers still read idle
    // during it.
    if (state == ElevatorIdle) {
        NotificationManager::getInstance()->notify<ElevatorStatus::Started>(this, nullptr);
    }
    state = next;
}

void ElevatorInfo::generate() {
    BuildingInfo* building = building_ != nullptr ? building_ : Models::building;
    if (building == nullptr || Configures::system == nullptr) {
        return;
    }
    const unsigned r = Utils::getRandomNumber(1, 100);
    std::vector<BaseFloorInfo*> factories;
    for (BaseFloorInfo* floor : building->getFloors()) {
        if (floor->getType() == FloorTypeFactory && floor->isActivated()) {
            factories.push_back(floor);
        }
    }
    // The roll is a percentage: with a setting of 30, rolls 1 to 30 go on and 31 to 100 end the
    // tick.
    if (r > static_cast<unsigned>(Configures::system->elevatorTaskGeneratePer) ||
        state != ElevatorIdle || factories.size() < 2) {
        return;
    }
    const unsigned q = Utils::getRandomNumber(1, 100);
    if (Configures::building == nullptr || Configures::building->empty() ||
        Configures::residents == nullptr || Configures::residents->empty()) {
        return;
    }
    // The level table is looked up by the number of activated factories, not by a level stored in
    // the building.
    auto level = Configures::building->find(static_cast<unsigned>(factories.size()));
    if (level == Configures::building->end()) {
        // More activated factories than the level table covers: the top level pays.
        engine::log("Elevator: no building level %zu, the last level is used", factories.size());
        level = std::prev(Configures::building->end());
    }
    const unsigned pick =
        Utils::getRandomNumber(0, static_cast<unsigned>(Configures::residents->size() - 1));
    passenger = &std::next(Configures::residents->begin(), pick)->second;
    if (q > static_cast<unsigned>(Configures::system->elevatorRewardCoinProbability)) {
        rewardType = BazaariumItemGoods;
        // Negative table values become 0 here, because the cast to unsigned would turn them into
        // huge rewards.
        rewardCount = static_cast<unsigned>(std::max(0, level->second.elevatorGoods));
    } else {
        rewardType = BazaariumItemCoin;
        rewardCount = static_cast<unsigned>(std::max(0, level->second.elevatorCoins));
    }
    const unsigned target = Utils::getRandomNumber(0, static_cast<unsigned>(factories.size() - 1));
    targetFloor = static_cast<int>(factories[target]->getNumber());
    // Comes last so that observers of the start notification find the passenger, reward and target
    // already filled in.
    setState(ElevatorOffered);
}
