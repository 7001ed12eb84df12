#pragma once

#include "models/BaseInfo.h"
#include "models/SaveMembers.h"

class FactoryInfo;
class GoodsConfigure;
class HallInfo;
class ResidentConfigure;

// One resident: an employed worker of the building (owned by the building's residents map) or
// a candidate of a hiring (owned by its bed). It remembers its bed and its factory line by floor
// number, so it never holds a pointer to a floor.
class ResidentInfo : public BaseInfo {
  public:
    explicit ResidentInfo(ResidentConfigure* configure);

    // {"id", "factory", "work", "hall", "bed"}.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // Reads the assignment fields; "id" is the building's business (it picks the record).
    int initWithJson(const rapidjson::Value& value) override;

    ResidentConfigure* getConfigure() const { return configure; }
    // The resident key, 0 without a record.
    unsigned getKey() const;
    // Key / 10000.
    unsigned getLevel() const;

    bool hasJob() const { return factory != 0; }
    // The factory floor it works in / the hall floor it sleeps in, or null.
    FactoryInfo* getFactory() const;
    HallInfo* getHall() const;
    unsigned getFactoryNumber() const { return factory; }
    unsigned getHallNumber() const { return hall; }
    unsigned getBed() const { return bed; }
    int getWork() const { return work; }

    // Works on `line` of `factory`; null takes it off work (floor 0, line 0).
    void setWork(FactoryInfo* factory, int line);
    void setHall(HallInfo* hall, unsigned index);
    // Copies the assignment fields (hall, bed, factory, line) of another resident.
    void copyPlaceFrom(const ResidentInfo& other);

    // Share of the production time a worker saves: level x "residentStockReduceTimePer" / 100.
    float getTimeReduction() const;
    // It has a line and that line is producing or queued.
    bool isWorking() const;
    // The goods of its line, or null.
    GoodsConfigure* getWorkingGoods() const;
    // It works on the line of its expert goods.
    bool isDreamGoods() const;

    // The members, listed once (docs/formats/save.md, "Resident object").
    static const save_members::Member<ResidentInfo> kSaveMembers[5];

    ResidentConfigure* configure = nullptr;
    unsigned hall = 0;
    unsigned bed = 0;
    unsigned factory = 0;
    int work = 0;
};
