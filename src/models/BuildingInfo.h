#pragma once

#include <functional>
#include <map>
#include <vector>

#include "models/BaseFloorInfo.h"
#include "models/BaseInfo.h"
#include "models/ResidentInfo.h"
#include "models/SaveMembers.h"

class BedInfo;
class BuildingConfigure;
class BuildingExpandConfigure;
class CollectionRoomInfo;
class ElevatorInfo;
class FloorConfigure;
class HallInfo;
class RoughInfo;

// One factory kind with a floor still to build (a kind may have several floors, as many as its
// unlock list is long): its record and the number of activated factories its next floor needs
// (0: unlocked).
struct FactoryChoice {
    FloorConfigure* configure = nullptr;
    unsigned requirement = 0;
};

// The tower: its floors (floor n is element n - 1), the building's residents, the elevator,
// the building level, the factories that can still be built and the next expansion.
class BuildingInfo : public BaseInfo {
  public:
    BuildingInfo();
    ~BuildingInfo() override;
    BuildingInfo(const BuildingInfo&) = delete;
    BuildingInfo& operator=(const BuildingInfo&) = delete;

    // {"resident": {key: resident}, "floor": [floor, ...]}.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // Residents, floors, building level, factory choices, a new idle elevator, the next
    // expansion, then the catch-up of the account's time away. Saved keys the tables no longer
    // have are skipped with a log line (a floor becomes a rough floor at its place).
    int initWithJson(const rapidjson::Value& value) override;

    // The first hall / collection room, or null.
    HallInfo* getHall();
    CollectionRoomInfo* getCollectionRoom();
    // The first floor of a kind, or null.
    BaseFloorInfo* getFirstFloor(unsigned floorType);
    // Floor `number` (1-based), or null.
    BaseFloorInfo* getFloor(unsigned number);

    int getFloorCount(FloorConfigure* configure, bool activatedOnly);
    int getFloorCount(FloorTypes type, bool activatedOnly);
    int getFloorCount(const std::function<bool(BaseFloorInfo*)>& predicate);
    int getHallAndFactoryCount(bool activatedOnly);

    // The empty model object for the record's kind; null for an unknown kind.
    BaseFloorInfo* generateFloorInfo(FloorConfigure* configure);
    // Replaces a rough floor by a new floor of `configure` and returns it.
    BaseFloorInfo* decorateFloor(RoughInfo* rough, FloorConfigure* configure);
    // Appends a built floor of `configure` on top and returns it.
    BaseFloorInfo* fastBuildFloor(FloorConfigure* configure);
    // Appends the rough floors of the next expansion. Does nothing when there is none.
    void expandFloor();
    // Moves to the next building level and unlocks the factory choices the activated factories
    // now allow.
    void updateConfigure();
    bool hasBuildingFloor();
    // Offline catch-up of every floor: decoration first, production for built factories.
    void updateFloorsWithLeftTime(long seconds);

    // Residents passing `filter`: working ones first, then by level (highest first), then key.
    std::vector<ResidentInfo*> getResidents(std::function<bool(ResidentInfo*)> filter);
    std::vector<ResidentInfo*> getResidents();
    // Employs a resident like `candidate` into `bed` (through the bed's hall).
    ResidentInfo* empolyNewResident(ResidentInfo* candidate, BedInfo* bed);
    // Takes a resident off its line and out of its bed, then deletes it.
    void expelResident(ResidentInfo* resident);
    ResidentInfo* getResident(unsigned key);

    const std::vector<BaseFloorInfo*>& getFloors() const { return floors; }
    ElevatorInfo* getElevator() const { return elevator; }
    BuildingConfigure* getConfigure() const { return configure; }
    // Diamonds for skipping a wait of `seconds` (a decoration, a job, an order being made):
    // ceil(seconds × the current building level's diamond rate per second), in single
    // precision; nothing without a building or a level.
    static int waitPrice(long seconds);
    const std::vector<FactoryChoice>& getFactoryChoices() const { return factoryChoices; }
    BuildingExpandConfigure* getNextExpand() const { return nextExpand; }
    const std::map<unsigned, ResidentInfo>& getResidentMap() const { return residents; }

    std::vector<BaseFloorInfo*> floors;
    ElevatorInfo* elevator = nullptr;
    BuildingConfigure* configure = nullptr;
    std::vector<FactoryChoice> factoryChoices;
    BuildingExpandConfigure* nextExpand = nullptr;
    // Held in the map's nodes, which never move: a resident's address stays valid until it is
    // expelled or the building is cleared.
    std::map<unsigned, ResidentInfo> residents;

    // The members, listed once (docs/formats/save.md, "building").
    static const save_members::Member<BuildingInfo> kSaveMembers[2];

  private:
    void clearAll();
    void loadResidents(const rapidjson::Value& value);
    void loadFloors(const rapidjson::Value& value);
    void resolveBuildingLevel();
    void resolveFactoryChoices();
    void sortFactoryChoices();
    void resolveNextExpand();
};
