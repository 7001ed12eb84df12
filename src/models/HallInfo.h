#pragma once

#include <vector>

#include "models/BaseFloorInfo.h"
#include "models/BedInfo.h"

// The residents' hall: an ordered list of beds. While the hall may still grow, its last entry
// is the placeholder for buying more beds.
class HallInfo : public BaseFloorInfo {
  public:
    HallInfo() = default;
    // Stops the hiring timer.
    ~HallInfo() override;

    // The common floor keys, then "bed": every bed but the placeholder, in order.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // A saved "bed" list replaces the initial beds; the placeholder follows the size rule.
    int initWithJson(const rapidjson::Value& value) override;
    // "grid_init" empty beds and the placeholder.
    void initWithConfigure(unsigned number, FloorConfigure* configure) override;
    // The hall's own member, listed once (docs/formats/save.md, "Hall"), after the common ones.
    static const save_members::Member<HallInfo> kSaveMembers[1];

    // Empties an occupied bed (its kind goes back to the pool).
    void clearResident(unsigned index) override;
    // Puts `resident` into bed `index`, replacing whatever the bed held.
    void setResident(ResidentInfo* resident, unsigned index) override;
    // The resident of an occupied bed, else null.
    ResidentInfo* getResident(unsigned index) override;
    // One entry per bed, placeholder included: its resident or null.
    std::vector<ResidentInfo*> getResidents() override;

    bool hasState(BedStates state) const;
    // Starts hiring `kind` in bed `index`. Returns 0, or non-zero when no candidate could be
    // drawn (the bed is unchanged).
    int startEmploy(unsigned index, EmployType kind);
    void cancelEmploy(unsigned index);
    // Adds "bedExpendCount" beds before the placeholder (or at the end once it is gone).
    void addCapacity();

    // The daily limit of advanced hiring; other kinds are always enabled.
    bool checkTodayEmployEnable(EmployType kind);
    void incTodayEmployCount(EmployType kind);

    BedInfo* getBed(unsigned index);
    std::size_t getBedCount() const { return beds.size(); }
    bool hasPlaceholder() const;
    unsigned getEmployTimer() const { return employTimer; }

  private:
    // Puts a new bed at `index`; the old one's kinds go back to the pool first.
    BedInfo* replaceBed(unsigned index, BedInfo&& bed);
    // Room for every bed the hall may reach, so that the beds never move while it grows.
    void reserveBeds(std::size_t count);
    void finishEmploy(unsigned index);
    void stopEmployTimer();
    // Appends the placeholder while the list with it stays below "hallBedMaxSize", and removes
    // it once the list has reached that size.
    void applyPlaceholderRule();
    // Today's count of `kind` (rolling the stored day over first).
    int rollTodayEmployCount(EmployType kind);

    // The beds by value; a bed's address stays valid while the hall lives (see reserveBeds).
    std::vector<BedInfo> beds;
    unsigned employTimer = 0;
    unsigned employBed = 0;
};
