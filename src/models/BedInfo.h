#pragma once

#include <memory>
#include <vector>

#include "models/BaseInfo.h"
#include "models/SaveMembers.h"

class HallInfo;
class ResidentConfigure;
class ResidentInfo;

enum BedStates : int {
    BedStateResident = 0,      // occupied
    BedStateEmpty = 1,         // free
    BedStateEmploying = 2,     // hiring, countdown running
    BedStateEmployFinish = 3,  // hiring done, candidates waiting
    BedStateExpend = 4,        // the slot for buying more beds, always last, never saved
};

// The kinds of hiring, keys of the recruit table.
enum EmployType : unsigned {
    EmployTypeNormal = 1,    // paid in letters
    EmployTypeAdvanced = 2,  // paid in diamonds, limited per day
    EmployTypeAdvert = 3,    // paid by watching an advert
};

// One bed of a hall. A bed never changes kind: the hall puts a new bed in its place. While it
// lives, its resident kind (occupied) or its candidate kinds (hiring) are out of the recruit
// pool; destroying the bed, or putting another in its place, puts them back. A bed moved from
// holds nothing.
class BedInfo : public BaseInfo {
  public:
    BedInfo(HallInfo* hall, unsigned index);
    ~BedInfo() override;
    BedInfo(const BedInfo&) = delete;
    BedInfo& operator=(const BedInfo&) = delete;
    BedInfo(BedInfo&& other) noexcept;
    // Releases what this bed held, then takes over the other's place and holdings.
    BedInfo& operator=(BedInfo&& other) noexcept;

    // {"id", "state": 0}, {"empty": null, "state": 1} or {"employ": [keys], "state": 2 or 3}.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // An occupied bed takes its resident from the building; a hiring bed (saved while the
    // countdown ran or after it) comes back with its candidates, finished. Keys the building or
    // the tables no longer have are skipped with a log line; a bed left with nobody is empty.
    int initWithJson(const rapidjson::Value& value) override;

    void initWithEmpty();
    void initWithExpend();
    void initWithResident(ResidentInfo* resident);
    // Draws up to `numMax` candidates from the pool for hiring `kind` (one fixed candidate
    // while the guide runs). Returns 0, or non-zero when nobody could be drawn.
    int initWithEmploying(int numMax, EmployType kind);
    // Takes over the candidates of a finished hiring.
    void initWithEmployFinish(std::vector<std::unique_ptr<ResidentInfo>> list);

    // Hands the candidates over (to the bed that replaces this one); the bed is left empty.
    std::vector<std::unique_ptr<ResidentInfo>> takeCandidates();

    unsigned getIndex() const { return index; }
    HallInfo* getHall() const { return hall; }
    BedStates getState() const { return state; }
    bool hasState(BedStates s) const { return state == s; }
    ResidentInfo* getResident() const { return resident; }
    std::vector<ResidentInfo*> getCandidates() const;
    std::size_t getCandidateCount() const { return candidates.size(); }

    // The recruit pool (the configuration's residents by level, less every kind in a bed or
    // offered as a candidate). take returns false when the kind was not in it.
    static bool takeFromPool(ResidentConfigure* kind);
    static void returnToPool(ResidentConfigure* kind);
    static bool isInPool(const ResidentConfigure* kind);

    // What a bed object said: its state first, then the member that state reads.
    struct Saved {
        int state = BedStateEmpty;
        const rapidjson::Value* id = nullptr;
        const rapidjson::Value* employ = nullptr;
    };
    // The members, listed once (docs/formats/save.md, "Bed object"): a bed writes the one of
    // "id", "employ" and "empty" its state has, then "state".
    static const save_members::Member<BedInfo, Saved> kSaveMembers[4];

  private:
    void release();
    void addCandidate(ResidentConfigure* kind);

    unsigned index = 0;
    HallInfo* hall = nullptr;
    BedStates state = BedStateEmpty;
    ResidentInfo* resident = nullptr;
    // The occupant's kind, kept so that releasing the bed does not touch the resident, which
    // the building may have deleted already.
    ResidentConfigure* residentKind = nullptr;
    std::vector<std::unique_ptr<ResidentInfo>> candidates;
};
