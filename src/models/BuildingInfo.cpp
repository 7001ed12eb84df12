/*
 * Holds the tower in memory and moves it to and from the save. Loading restores residents, then
 * the floors that point at them, and derives the rest from the configuration tables: building
 * level, factory choices and next expansion. Afterwards those derived values are moved forward
 * step by step as floors are decorated, added or activated, so they have to stay in line with the
 * floor list. Floors and the elevator are owned through raw pointers, residents live in the map,
 * and the records pointed at belong to the tables. A floor's number is its index in the list plus
 * one, and lookups rely on it.
 */
#include "models/BuildingInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "engine/base/Log.h"
#include "models/BedInfo.h"
#include "models/CollectionRoomInfo.h"
#include "models/ElevatorInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/Models.h"
#include "models/ResidentInfo.h"
#include "models/RoughInfo.h"
#include "models/SaveFields.h"
#include "models/SaveMembers.h"
#include "models/UserInfo.h"

// ---- The floor kinds and residents that live in their own files -------------------------------
namespace building_kinds {

// The caller owns the new floor. Pairing each type value with one class here is what makes the
// casts elsewhere in this code valid, so a changed pair needs those casts changed too.
BaseFloorInfo* makeFloor(unsigned floorType) {
    switch (floorType) {
        case FloorTypeHall:
            return new HallInfo();
        case FloorTypeFactory:
            return new FactoryInfo();
        case FloorTypeCollectionRoom:
            return new CollectionRoomInfo();
        case FloorTypeRough:
            return new RoughInfo();
        default:
            return nullptr;
    }
}

// Takes a resident off its factory line and out of its bed.
void detachResident(BuildingInfo* building, ResidentInfo* resident) {
    // The work slot is read from the resident, so the line is cleared while the resident still
    // knows its factory and slot. A factory number with no floor behind it gives null and the step
    // is passed over.
    if (resident->hasJob()) {
        if (BaseFloorInfo* factory = building->getFloor(resident->getFactoryNumber())) {
            factory->clearResident(static_cast<unsigned>(resident->getWork()));
        }
    }
    if (BaseFloorInfo* hall = building->getFloor(resident->getHallNumber())) {
        // The bed is emptied only if it still holds this very resident; if another one has the bed
        // by now, that one stays.
        if (hall->getResident(resident->getBed()) == resident) {
            hall->clearResident(resident->getBed());
        }
    }
}

// The cast is unchecked: the floor must be of type FloorTypeFactory, which
// updateFloorsWithLeftTime tests before calling.
void factoryCatchUp(BaseFloorInfo* floor, long seconds) {
    static_cast<FactoryInfo*>(floor)->updateStockingGoodsWithLeftTime(seconds);
}

}  // namespace building_kinds

namespace {

// Returns a pointer into the shared table, not a copy, so two floors of one kind have equal record
// pointers. Null means the table is not loaded or lacks the key.
FloorConfigure* floorRecord(unsigned key) {
    if (Configures::floors == nullptr) {
        return nullptr;
    }
    auto found = Configures::floors->find(key);
    return found != Configures::floors->end() ? &found->second : nullptr;
}

}  // namespace

BuildingInfo::BuildingInfo() = default;

BuildingInfo::~BuildingInfo() {
    clearAll();
}

// Used by the destructor and before a load. Floors go before residents, so no floor is destroyed
// after the residents it points at. The level and expansion pointers lead into the tables and are
// only reset, never deleted.
void BuildingInfo::clearAll() {
    delete elevator;
    elevator = nullptr;
    for (BaseFloorInfo* floor : floors) {
        delete floor;
    }
    floors.clear();
    residents.clear();
    factoryChoices.clear();
    configure = nullptr;
    nextExpand = nullptr;
}

const save_members::Member<BuildingInfo> BuildingInfo::kSaveMembers[2] = {
    {"resident", "object",
     "one member per employed resident, named by the resident key in decimal: a resident object",
     [](BuildingInfo& b, rapidjson::Value& o, save_members::Allocator& a) {
         rapidjson::Value residentValue(rapidjson::kObjectType);
         for (auto& entry : b.residents) {
             const std::string key = std::to_string(entry.first);
             // The key string dies at the end of each turn, so the constructor taking the
             // allocator is needed: it copies the text into the document.
             residentValue.AddMember(rapidjson::Value(key.c_str(), a), entry.second.getJsonValue(a),
                                     a);
         }
         save_members::add(o, "resident", std::move(residentValue), a);
     },
     [](BuildingInfo& b, const rapidjson::Value& field) {
         // A member of another JSON type is ignored and the map stays empty; walking its members
         // as an object would be invalid.
         if (field.IsObject()) {
             b.loadResidents(field);
         }
     }},
    {"floor", "array",
     "one floor object per floor, bottom floor first (the residents first: a floor refers to them)",
     [](BuildingInfo& b, rapidjson::Value& o, save_members::Allocator& a) {
         rapidjson::Value floorValue(rapidjson::kArrayType);
         for (BaseFloorInfo* floor : b.floors) {
             floorValue.PushBack(floor->getJsonValue(a), a);
         }
         save_members::add(o, "floor", std::move(floorValue), a);
     },
     [](BuildingInfo& b, const rapidjson::Value& field) {
         if (field.IsArray()) {
             b.loadFloors(field);
         }
     }},
};

rapidjson::Value BuildingInfo::getJsonValue(Allocator& allocator) {
    return save_members::write(*this, kSaveMembers, allocator);
}

// Can run on a tower already in use, since the old contents are dropped first. Level, choices and
// expansion are all counted from the floors, so they come after the read. Bad entries are skipped
// or replaced on the way, so the result is 0 in every case.
int BuildingInfo::initWithJson(const rapidjson::Value& value) {
    clearAll();
    save_members::readInTurn(*this, kSaveMembers, value);
    resolveBuildingLevel();
    resolveFactoryChoices();
    elevator = new ElevatorInfo(this);
    resolveNextExpand();
    // Time away is applied last, when the floors and everything derived from them are in place.
    // Without a user there is no time to apply.
    if (Models::user != nullptr) {
        updateFloorsWithLeftTime(Models::user->getLastLeftSecond());
    }
    return 0;
}

void BuildingInfo::loadResidents(const rapidjson::Value& value) {
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
        unsigned key = 0;
        ResidentConfigure* record = nullptr;
        // The key is looked up only if the name parses and the table is loaded; otherwise the
        // record stays null and the member is skipped below.
        if (save_fields::parseKey(member->name.GetString(), key) &&
            Configures::residents != nullptr) {
            auto found = Configures::residents->find(key);
            if (found != Configures::residents->end()) {
                record = &found->second;
            }
        }
        if (record == nullptr) {
            engine::log("Building: resident %s skipped: not in the resident table",
                        member->name.GetString());
            continue;
        }
        // The member name decides the key, whatever the object's "id" says; the first member
        // of a key wins. Saves list the residents in key order, so each goes in at the end
        // without a search.
        const std::size_t before = residents.size();
        auto resident = residents.try_emplace(residents.end(), key, record);
        // The hinted try_emplace returns just an iterator, with no flag for a new entry, so an
        // unchanged size is the sign of a duplicate key.
        if (residents.size() == before) {
            continue;
        }
        if (resident->second.initWithJson(member->value) != 0) {
            engine::log("Building: resident %u skipped: unreadable", key);
            // The half-read resident must not stay in the map, where floors could find it. With
            // the key free again, a later member of the same key can still be loaded.
            residents.erase(resident);
        }
    }
}

void BuildingInfo::loadFloors(const rapidjson::Value& value) {
    FloorConfigure* rough = floorRecord(BaseFloorInfo::kRoughFloorKey);
    floors.reserve(value.Size());
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
        const rapidjson::Value& element = value[i];
        // Counted from the floors kept so far, not from the array index, so the list never has a
        // hole. If the fourth element is dropped, the fifth becomes floor 4.
        const unsigned number = static_cast<unsigned>(floors.size()) + 1;
        unsigned key = 0;
        if (element.IsObject()) {
            auto found = element.FindMember("key");
            if (found != element.MemberEnd() && found->value.IsUint()) {
                key = found->value.GetUint();
            }
        }
        FloorConfigure* record = floorRecord(key);
        // A missing, non-numeric or unknown key ends in a null floor here, as does a record whose
        // type makes no floor; both take the same fallback as a floor that fails to load.
        BaseFloorInfo* floor = record != nullptr ? generateFloorInfo(record) : nullptr;
        if (floor != nullptr && floor->initWithJson(element) != 0) {
            delete floor;
            floor = nullptr;
        }
        if (floor == nullptr) {
            // Keep the floor numbers of the rest: an empty rough floor takes the place.
            if (rough == nullptr) {
                engine::log("Building: floor %u (key %u) skipped", number, key);
                continue;
            }
            engine::log("Building: floor %u (key %u) not restored, left rough", number, key);
            // Built without generateFloorInfo, so the change owner has to be set by hand before
            // the floor gets its number and record.
            floor = new RoughInfo();
            floor->changeOwner = this;
            floor->initWithConfigure(number, rough);
        }
        if (floor->getNumber() != number) {
            engine::log("Building: floor saved as number %u is floor %u", floor->getNumber(),
                        number);
            // The place in the array wins over the saved number, because getFloor finds floor n at
            // index n - 1.
            floor->number = number;
        }
        floors.push_back(floor);
    }
}

void BuildingInfo::resolveBuildingLevel() {
    configure = nullptr;
    if (Configures::building == nullptr || Configures::building->empty()) {
        return;
    }
    // Activated floors only: a floor that waits for its activation earns its level then
    // (updateConfigure), so counting it here would leave the tower one level ahead for good.
    const unsigned count = static_cast<unsigned>(getHallAndFactoryCount(true));
    // The table is searched by count only while it has more entries than that. With 10 levels, a
    // count of 3 looks up key 3, while 10 or more goes straight to the last level.
    if (Configures::building->size() > count) {
        auto found = Configures::building->find(count);
        if (found != Configures::building->end()) {
            configure = &found->second;
            return;
        }
        // A level table with a gap: the closest level below, or the first.
        auto above = Configures::building->upper_bound(count);
        // With keys 0, 1, 2 and 5 and a count of 3, upper_bound gives 5 and the step back gives
        // level 2. Stepping back from the first entry would be invalid, hence the test for begin.
        configure =
            above == Configures::building->begin() ? &above->second : &std::prev(above)->second;
        engine::log("Building: no building level %u, level %d is used", count, configure->num);
        return;
    }
    configure = &std::prev(Configures::building->end())->second;
}

void BuildingInfo::resolveFactoryChoices() {
    factoryChoices.clear();
    if (Configures::floors == nullptr) {
        return;
    }
    // The records of the factories, sorted, so each kind's count is one search, not a walk over
    // the tower per kind.
    std::vector<FloorConfigure*> factories;
    factories.reserve(floors.size());
    unsigned active = 0;
    for (BaseFloorInfo* floor : floors) {
        if (floor->getType() == FloorTypeFactory) {
            factories.push_back(floor->getConfigure());
            // Only activated factories count towards unlocking, while the sorted list above takes
            // in those still being built, since they use up a floor of their kind too.
            active += floor->isActivated() ? 1u : 0u;
        }
    }
    // std::less gives a total order even for pointers to unrelated objects, which the plain
    // operator does not promise. The sort and the search must use the same order.
    const std::less<FloorConfigure*> order;
    std::sort(factories.begin(), factories.end(), order);
    for (auto& entry : *Configures::floors) {
        FloorConfigure* record = &entry.second;
        if (floorTypeOfKey(entry.first) != FloorTypeFactory) {
            continue;
        }
        // A kind is offered while it has floors left to build: its unlock list says how many.
        const auto [first, last] =
            std::equal_range(factories.begin(), factories.end(), record, order);
        const auto built = static_cast<std::size_t>(last - first);
        // The test for a built floor keeps a kind with an empty unlock list on offer until its
        // first floor stands.
        if (built > 0 && built >= record->buildUnlock.size()) {
            continue;
        }
        // The number already built is the index of the next floor's requirement. With a list of 0,
        // 2, 5 and one floor built, 2 activated factories are needed: with one active the
        // requirement is 2, with two it is 0.
        const unsigned need = built < record->buildUnlock.size() ? record->buildUnlock[built] : 0;
        factoryChoices.push_back({record, active < need ? need : 0});
    }
    sortFactoryChoices();
}

void BuildingInfo::sortFactoryChoices() {
    // Open kinds first, then the locked ones by what they need; key order within each.
    std::stable_sort(factoryChoices.begin(), factoryChoices.end(),
                     [](const FactoryChoice& a, const FactoryChoice& b) {
                         return a.requirement < b.requirement;
                     });
}

void BuildingInfo::resolveNextExpand() {
    nextExpand = nullptr;
    if (Configures::expand == nullptr) {
        return;
    }
    long long sum = 0;
    // Adds up the expansion sizes until the sum passes the present floor count. With sizes 3, 2, 4
    // and 3 floors, the sums are 3 and 5, so the second is next; with 9 floors none is left and
    // the result stays null.
    for (auto& entry : *Configures::expand) {
        sum += entry.second.expandCount;
        if (sum > static_cast<long long>(floors.size())) {
            nextExpand = &entry.second;
            return;
        }
    }
}

BaseFloorInfo* BuildingInfo::getFirstFloor(unsigned floorType) {
    for (BaseFloorInfo* floor : floors) {
        if (floor->getType() == floorType) {
            return floor;
        }
    }
    return nullptr;
}

HallInfo* BuildingInfo::getHall() {
    // The cast holds because makeFloor creates a HallInfo for this type; a null result passes
    // through unchanged.
    return static_cast<HallInfo*>(getFirstFloor(FloorTypeHall));
}

CollectionRoomInfo* BuildingInfo::getCollectionRoom() {
    return static_cast<CollectionRoomInfo*>(getFirstFloor(FloorTypeCollectionRoom));
}

BaseFloorInfo* BuildingInfo::getFloor(unsigned number) {
    // Zero is tested first because number - 1 would wrap around for an unsigned value.
    if (number == 0 || number > floors.size()) {
        return nullptr;
    }
    return floors[number - 1];
}

int BuildingInfo::getFloorCount(FloorConfigure* record, bool activatedOnly) {
    return getFloorCount([record, activatedOnly](BaseFloorInfo* floor) {
        // Comparing pointers is enough to compare kinds, since floors take their record from the
        // one table.
        return floor->getConfigure() == record && (!activatedOnly || floor->isActivated());
    });
}

int BuildingInfo::getFloorCount(FloorTypes type, bool activatedOnly) {
    return getFloorCount([type, activatedOnly](BaseFloorInfo* floor) {
        return floor->getType() == static_cast<unsigned>(type) &&
               (!activatedOnly || floor->isActivated());
    });
}

int BuildingInfo::getFloorCount(const std::function<bool(BaseFloorInfo*)>& predicate) {
    return static_cast<int>(std::count_if(floors.begin(), floors.end(), predicate));
}

int BuildingInfo::getHallAndFactoryCount(bool activatedOnly) {
    return getFloorCount([activatedOnly](BaseFloorInfo* floor) {
        const unsigned type = floor->getType();
        return (type == FloorTypeHall || type == FloorTypeFactory) &&
               (!activatedOnly || floor->isActivated());
    });
}

// The result has its change owner set but no number or record yet: the caller must initialise it,
// put it into the floor list or delete it.
BaseFloorInfo* BuildingInfo::generateFloorInfo(FloorConfigure* record) {
    if (record == nullptr) {
        return nullptr;
    }
    BaseFloorInfo* floor = building_kinds::makeFloor(floorTypeOfKey(record->id));
    if (floor != nullptr) {
        floor->changeOwner = this;
    }
    return floor;
}

// The change is marked even if the call is then refused. The refusals all come before the list is
// touched, so on null the rough floor is still in place and still valid.
BaseFloorInfo* BuildingInfo::decorateFloor(RoughInfo* rough, FloorConfigure* record) {
    markChanged();
    if (rough == nullptr || record == nullptr) {
        return nullptr;
    }
    auto place = std::find(floors.begin(), floors.end(), static_cast<BaseFloorInfo*>(rough));
    if (place == floors.end()) {
        engine::log("Building: the floor to decorate is not in the building");
        return nullptr;
    }
    // Taken before the new floor joins the list, so it is the number of earlier floors of this
    // kind: 0 for the first, 1 for the second. It goes to startBuild and picks the next unlock
    // entry below.
    const unsigned count = static_cast<unsigned>(getFloorCount(record, false));
    BaseFloorInfo* floor = generateFloorInfo(record);
    if (floor == nullptr) {
        engine::log("Building: floor record %u makes no floor", record->id);
        return nullptr;
    }
    floor->initWithConfigure(rough->getNumber(), record);
    floor->startBuild(count);
    *place = floor;
    // The slot already points at the new floor and the old number has been read, so nothing here
    // needs the rough floor any more. The caller's pointer to it is dead from now on.
    delete rough;
    if (floorTypeOfKey(record->id) == FloorTypeFactory) {
        // The kind stays on the list for its next floor; after its last floor it leaves.
        const std::size_t next = static_cast<std::size_t>(count) + 1;
        const unsigned active = static_cast<unsigned>(getFloorCount(FloorTypeFactory, true));
        for (auto it = factoryChoices.begin(); it != factoryChoices.end(); ++it) {
            if (it->configure != record) {
                continue;
            }
            // With a list of 0, 2, 5 and the second floor just placed, next is 2 and the kind
            // needs 5 activated factories. After the third floor next is 3, past the end, and the
            // kind is removed.
            if (next < record->buildUnlock.size()) {
                const unsigned need = record->buildUnlock[next];
                it->requirement = active < need ? need : 0;
            } else {
                // Erasing invalidates the iterator; the break below leaves the loop before it
                // could be advanced.
                factoryChoices.erase(it);
            }
            break;
        }
        sortFactoryChoices();
    }
    NotificationManager::getInstance()->notify<BuildingStatus::FloorDecorated>(this, floor);
    return floor;
}

BaseFloorInfo* BuildingInfo::fastBuildFloor(FloorConfigure* record) {
    markChanged();
    BaseFloorInfo* floor = generateFloorInfo(record);
    if (floor == nullptr) {
        engine::log("Building: floor record %u makes no floor", record != nullptr ? record->id : 0);
        return nullptr;
    }
    // The number is the present size plus one, so the floor has to be pushed at the end right
    // after. Unlike decorateFloor, no build is started.
    floor->initWithConfigure(static_cast<unsigned>(floors.size()) + 1, record);
    floors.push_back(floor);
    NotificationManager::getInstance()->notify<BuildingStatus::FloorFastBuilt>(this, floor);
    return floor;
}

void BuildingInfo::expandFloor() {
    markChanged();
    if (nextExpand == nullptr) {
        return;
    }
    FloorConfigure* rough = floorRecord(BaseFloorInfo::kRoughFloorKey);
    if (rough == nullptr) {
        engine::log("Building: no rough floor record %u, no expansion",
                    BaseFloorInfo::kRoughFloorKey);
        return;
    }
    for (int i = 0; i < nextExpand->expandCount; ++i) {
        fastBuildFloor(rough);
    }
    // Follows the table's own link instead of adding up the sizes again; a null link means no
    // further expansion.
    nextExpand = nextExpand->next;
}

// Moves one level per call. At the last level, or with none set, it returns before the factory
// choices are looked at.
void BuildingInfo::updateConfigure() {
    markChanged();
    if (configure == nullptr || configure->next == nullptr) {
        return;
    }
    configure = configure->next;
    const unsigned active = static_cast<unsigned>(getFloorCount(FloorTypeFactory, true));
    for (FactoryChoice& choice : factoryChoices) {
        // Choices are sorted by requirement, so those reached form the front of the list, and
        // setting them to 0 keeps the requirements in ascending order.
        if (choice.requirement <= active) {
            choice.requirement = 0;
        }
    }
}

bool BuildingInfo::hasBuildingFloor() {
    return std::any_of(floors.begin(), floors.end(),
                       [](BaseFloorInfo* floor) { return floor->getLeftTime() > 0; });
}

void BuildingInfo::updateFloorsWithLeftTime(long seconds) {
    for (BaseFloorInfo* floor : floors) {
        // A floor takes one branch per call: one still being built gets the time for its build and
        // no factory production in the same pass.
        if (floor->getLeftTime() > 0) {
            floor->updateBuildWithLeftTime(seconds);
        } else if (floor->getType() == FloorTypeFactory) {
            building_kinds::factoryCatchUp(floor, seconds);
        }
    }
}

// An empty filter lets everyone through. The pointers lead into the resident map, so they must not
// be kept past an expulsion or a reload.
std::vector<ResidentInfo*> BuildingInfo::getResidents(std::function<bool(ResidentInfo*)> filter) {
    struct Entry {
        ResidentInfo* resident;
        bool working;
        unsigned level;
    };
    std::vector<Entry> entries;
    for (auto& item : residents) {
        ResidentInfo* resident = &item.second;
        if (filter && !filter(resident)) {
            continue;
        }
        // Working state and level are read once per resident, so the sort compares fixed values.
        // Working at level 2, idle at 5 and working at 3 come out as working 3, working 2, idle 5.
        entries.push_back({resident, resident->isWorking(), resident->getLevel()});
    }
    // Key order is the map's; a stable sort keeps it among equals.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.working != b.working) {
            return a.working;
        }
        return a.level > b.level;
    });
    std::vector<ResidentInfo*> result;
    result.reserve(entries.size());
    for (const Entry& entry : entries) {
        result.push_back(entry.resident);
    }
    return result;
}

std::vector<ResidentInfo*> BuildingInfo::getResidents() {
    return getResidents(nullptr);
}

ResidentInfo* BuildingInfo::getResident(unsigned key) {
    auto found = residents.find(key);
    return found != residents.end() ? &found->second : nullptr;
}

ResidentInfo* BuildingInfo::empolyNewResident(ResidentInfo* candidate, BedInfo* bed) {
    markChanged();
    if (candidate == nullptr || bed == nullptr) {
        return nullptr;
    }
    HallInfo* hall = bed->getHall();
    if (candidate->getConfigure() == nullptr || hall == nullptr) {
        return nullptr;
    }
    // A kind is employed once: a resident already there takes the bed.
    auto [entry, added] = residents.try_emplace(candidate->getKey(), candidate->getConfigure());
    ResidentInfo* resident = &entry->second;
    // A resident who was already employed keeps its own place data; only a new entry copies the
    // candidate's.
    if (added) {
        resident->copyPlaceFrom(*candidate);
    }
    // Comes last because the hall puts a new bed in the place, which may destroy the old bed and
    // the candidates it owns. Neither pointer should be used after this.
    hall->setResident(resident, bed->getIndex());
    return resident;
}

void BuildingInfo::expelResident(ResidentInfo* resident) {
    markChanged();
    if (resident == nullptr) {
        return;
    }
    // Must come before the erase: the line and the bed hold pointers to the resident, which would
    // be left dangling.
    building_kinds::detachResident(this, resident);
    for (auto entry = residents.begin(); entry != residents.end(); ++entry) {
        // Matched by address, so only an object living in this map is removed. The caller's
        // pointer is invalid afterwards.
        if (&entry->second == resident) {
            residents.erase(entry);
            break;
        }
    }
}

int BuildingInfo::waitPrice(long seconds) {
    const BuildingConfigure* level =
        Models::building != nullptr ? Models::building->getConfigure() : nullptr;
    if (level == nullptr) {
        return 0;
    }
    // The rate is applied to the seconds as it stands, and any fraction costs a full diamond: 10
    // seconds at a rate of 0.25 give 2.5, so 3.
    return static_cast<int>(std::ceil(static_cast<float>(seconds) * level->valueMinute));
}
