#pragma once

#include <vector>

#include "models/BaseInfo.h"
#include "models/SaveMembers.h"

class FloorConfigure;
class ResidentInfo;

// A floor's kind: its configuration key divided by 1000.
enum FloorTypes : unsigned {
    FloorTypeHall = 10,
    FloorTypeFactory = 11,
    FloorTypeCollectionRoom = 12,
    FloorTypeRough = 13,
};

// The floor kind of a configuration key (key / 1000).
inline unsigned floorTypeOfKey(unsigned key) {
    return key / 1000;
}

// Base of every floor: its number in the building, its configuration record, the decoration
// countdown and the activation flag.
class BaseFloorInfo : public BaseInfo {
  public:
    // The rough floor every expansion adds, and the collection room added by the game.
    static constexpr unsigned kRoughFloorKey = 13001;
    static constexpr unsigned kCollectionRoomKey = 12001;

    BaseFloorInfo() = default;
    // Stops the decoration timer if one runs.
    ~BaseFloorInfo() override;
    BaseFloorInfo(const BaseFloorInfo&) = delete;
    BaseFloorInfo& operator=(const BaseFloorInfo&) = delete;

    // The common floor object: "number", "left_time", "activated", "key".
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // Reads "key", "number", "left_time" and "activated", then calls initWithConfigure(number,
    // record of "key") last, so the kind's own defaults are in place before it reads its keys.
    // A key the floor table lacks leaves the floor without a record (see hasConfigure()).
    int initWithJson(const rapidjson::Value& value) override;
    virtual void initWithConfigure(unsigned number, FloorConfigure* configure);
    // Resident places (beds of a hall, lines of a factory). The base floor has none.
    virtual void clearResident(unsigned index);
    virtual void setResident(ResidentInfo* resident, unsigned index);
    virtual ResidentInfo* getResident(unsigned index);
    virtual std::vector<ResidentInfo*> getResidents();
    // Called when a decoration countdown ends on a tick.
    virtual void onBuilt();

    // Begins decoration: the record's build time when its "build_unlock" list is not empty,
    // otherwise the floor is built at once. The argument is not used.
    void startBuild(unsigned count);
    // Takes `seconds` off the decoration countdown; a countdown that ends here ends quietly.
    // Otherwise the one-second timer is started if it does not run yet.
    void updateBuildWithLeftTime(long seconds);
    // The one-second tick of the decoration timer.
    void building(void* unused);
    // Finishes decoration now (one tick from 1 second left).
    void fastBuild();
    // Activates the floor and announces it.
    void activateFloor();

    unsigned getNumber() const { return number; }
    int getLeftTime() const { return leftTime; }
    FloorConfigure* getConfigure() const { return configure; }
    bool isActivated() const { return activated; }
    bool isBuilding() const { return leftTime > 0; }
    bool hasConfigure() const { return configure != nullptr; }
    // The record's key, or the saved key when the table lacked it.
    unsigned getKey() const;
    // The floor kind (FloorTypes value) of the record's key.
    unsigned getType() const { return floorTypeOfKey(getKey()); }
    unsigned getBuildTimer() const { return buildTimer; }

    // What a floor object's common members said, before the record of its key is found.
    struct Saved {
        BaseFloorInfo& floor;
        unsigned key = 0;
        unsigned number = 0;
    };
    // The common members, listed once (docs/formats/save.md, "Floor object"); every kind's
    // object starts with them.
    static const save_members::Member<BaseFloorInfo, Saved> kSaveMembers[4];

    unsigned number = 0;
    int leftTime = 0;
    FloorConfigure* configure = nullptr;
    bool activated = false;
    unsigned buildTimer = 0;

  protected:
    // Reads the common members and finds the record of "key" (1, with a log line, when the
    // table lacks it). With `kindDefaults` the kind's initWithConfigure follows, else only the
    // base's: for a kind whose save replaces all it would set up.
    int readFloor(const rapidjson::Value& value, bool kindDefaults);
    void stopBuildTimer();

    unsigned savedKey_ = 0;
};
