/*
 * Stores where a resident sleeps and works as plain numbers and looks the floors up again on each
 * query. getFactory and getHall go through floorOf, so a number that is 0, above the top floor or
 * of another kind of floor gives null. The work queries build on getFactory and pass that null on
 * as false or null. The setters and the loading code do not check the numbers against the
 * building.
 */
#include "models/ResidentInfo.h"

#include "configures/Configures.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/Models.h"
#include "models/SaveFields.h"

namespace {

// Floor numbers start at 1: with five floors, 5 gives floors[4] and 6 gives null. The test for 0
// must come first, as number - 1 would wrap around.
BaseFloorInfo* floorOf(unsigned number) {
    if (number == 0 || Models::building == nullptr) {
        return nullptr;
    }
    const auto& floors = Models::building->getFloors();
    return number <= floors.size() ? floors[number - 1] : nullptr;
}

}  // namespace

ResidentInfo::ResidentInfo(ResidentConfigure* record) : configure(record) {}

unsigned ResidentInfo::getKey() const {
    return configure != nullptr ? configure->id : 0;
}

unsigned ResidentInfo::getLevel() const {
    // Integer division drops the lower four digits: key 20003 gives level 2, and a resident
    // without a record gets level 0.
    return getKey() / 10000;
}

namespace {

// An unsigned member of a resident: kept when the value is no unsigned.
template <unsigned ResidentInfo::*Field>
void readPlace(ResidentInfo& r, const rapidjson::Value& field) {
    save_fields::readUnsigned(&field, r.*Field);
}

}  // namespace

const save_members::Member<ResidentInfo> ResidentInfo::kSaveMembers[5] = {
    {"id", "unsigned", "the resident key (the member's name decides it on reading)",
     [](ResidentInfo& r, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "id", rapidjson::Value(r.getKey()), a);
     },
     nullptr},
    {"factory", "unsigned", "number of the factory floor it works on, 0 for none",
     [](ResidentInfo& r, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "factory", rapidjson::Value(r.factory), a);
     },
     readPlace<&ResidentInfo::factory>},
    {"work", "integer", "index of its goods line there",
     [](ResidentInfo& r, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "work", rapidjson::Value(r.work), a);
     },
     [](ResidentInfo& r, const rapidjson::Value& field) { save_fields::readInt(&field, r.work); }},
    {"hall", "unsigned", "number of its hall floor",
     [](ResidentInfo& r, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "hall", rapidjson::Value(r.hall), a);
     },
     readPlace<&ResidentInfo::hall>},
    {"bed", "unsigned", "index of its bed in that hall",
     [](ResidentInfo& r, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "bed", rapidjson::Value(r.bed), a);
     },
     readPlace<&ResidentInfo::bed>},
};

rapidjson::Value ResidentInfo::getJsonValue(Allocator& allocator) {
    return save_members::write(*this, kSaveMembers, allocator);
}

int ResidentInfo::initWithJson(const rapidjson::Value& value) {
    save_members::readInTurn(*this, kSaveMembers, value);
    return 0;
}

FactoryInfo* ResidentInfo::getFactory() const {
    // dynamic_cast turns both a null floor and a floor of another type into null, so callers need
    // just one test.
    return dynamic_cast<FactoryInfo*>(floorOf(factory));
}

HallInfo* ResidentInfo::getHall() const {
    return dynamic_cast<HallInfo*>(floorOf(hall));
}

void ResidentInfo::setWork(FactoryInfo* place, int line) {
    // Clears only the work fields; the bed and hall stay as they are.
    if (place == nullptr) {
        factory = 0;
        work = 0;
        return;
    }
    factory = place->getNumber();
    work = line;
}

void ResidentInfo::setHall(HallInfo* place, unsigned index) {
    // Without a hall the number becomes 0, which makes getHall return null, while the bed index is
    // still stored.
    hall = place != nullptr ? place->getNumber() : 0;
    bed = index;
}

// The record is not copied, so this resident keeps its own key and level.
void ResidentInfo::copyPlaceFrom(const ResidentInfo& other) {
    hall = other.hall;
    bed = other.bed;
    factory = other.factory;
    work = other.work;
}

float ResidentInfo::getTimeReduction() const {
    const int per =
        Configures::system != nullptr ? Configures::system->residentStockReduceTimePer : 0;
    // The product is whole percent and the float divisor keeps the fraction: level 2 at 5 per
    // level gives 10 / 100 = 0.1. Without the system table the result is 0.
    return static_cast<float>(static_cast<int>(getLevel()) * per) / 100.0f;
}

bool ResidentInfo::isWorking() const {
    FactoryInfo* place = getFactory();
    // A save may hold a negative line, and the cast would turn -1 into 4294967295, so the sign is
    // tested first.
    return place != nullptr && work >= 0 && place->isResidentWorking(static_cast<unsigned>(work));
}

GoodsConfigure* ResidentInfo::getWorkingGoods() const {
    FactoryInfo* place = getFactory();
    return place != nullptr && work >= 0 ? place->getLineGoods(static_cast<unsigned>(work))
                                         : nullptr;
}

bool ResidentInfo::isDreamGoods() const {
    GoodsConfigure* goods = getWorkingGoods();
    // Compares record addresses, so both pointers must lead to the same goods record. Testing
    // goods for null first keeps an idle resident without expert goods from counting as a match.
    return goods != nullptr && configure != nullptr && configure->expertGoods == goods;
}
