#pragma once

#include "models/BaseInfo.h"

class BuildingInfo;
class ResidentConfigure;

// The elevator's task states.
enum ElevatorState : int {
    ElevatorIdle = 0,
    ElevatorOffered = 1,     // a passenger waits
    ElevatorAccepted = 2,    // the player must tap the target floor
    ElevatorRewarded = 3,    // the reward was paid
    ElevatorDelivering = 4,  // the target floor was tapped
};

// The elevator's passenger task and its generation timer. It belongs to the building, is idle
// after every load and is never saved.
class ElevatorInfo : public BaseInfo {
  public:
    explicit ElevatorInfo(BuildingInfo* building = nullptr);
    // Stops the generation timer.
    ~ElevatorInfo() override;
    ElevatorInfo(const ElevatorInfo&) = delete;
    ElevatorInfo& operator=(const ElevatorInfo&) = delete;

    // Not saved: an empty object, and reading changes nothing.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    int initWithJson(const rapidjson::Value& value) override;

    // Starts the repeating generation timer (the "elevatorTaskGenerateSecond" period).
    void startGenerate();
    // Announces a task (ElevatorStatus Started) when leaving idle, then stores the state.
    void setState(ElevatorState next);
    // One generation tick: may offer a task while idle with at least two activated factories.
    void generate();

    int getRewardType() const { return rewardType; }
    unsigned getRewardCount() const { return rewardCount; }
    int getTargetFloor() const { return targetFloor; }
    ResidentConfigure* getPassenger() const { return passenger; }
    ElevatorState getState() const { return state; }
    unsigned getTimer() const { return timer; }

    int rewardType = BazaariumItemCoin;
    unsigned rewardCount = 0;
    int targetFloor = 0;
    ResidentConfigure* passenger = nullptr;
    ElevatorState state = ElevatorIdle;
    unsigned timer = 0;

  private:
    BuildingInfo* building_ = nullptr;
};
