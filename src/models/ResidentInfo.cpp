/*
 * Keeps a resident's bed and factory line as floor numbers and turns them into floors on demand.
 * Each lookup goes through the building's current floor list, so a missing floor or one of another
 * kind gives null. The questions about its work build on that lookup and answer false or null when
 * it fails.
 */
#include "models/ResidentInfo.h"

#include "configures/Configures.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/Models.h"
#include "models/SaveFields.h"

namespace {

// Floors count from 1 and 0 means none, so number 3 is element 2 of the list. A number past the
// end, as a damaged save may hold, gives null.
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
    // Integer division drops the rest: key 20003 is level 2, and a resident without a record is
    // level 0.
    return getKey() / 10000;
}

rapidjson::Value ResidentInfo::getJsonValue(Allocator& allocator) {
    rapidjson::Value value(rapidjson::kObjectType);
    value.AddMember("id", getKey(), allocator);
    value.AddMember("factory", factory, allocator);
    value.AddMember("work", work, allocator);
    value.AddMember("hall", hall, allocator);
    value.AddMember("bed", bed, allocator);
    return value;
}

int ResidentInfo::initWithJson(const rapidjson::Value& value) {
    const auto [savedFactory, savedWork, savedHall, savedBed] =
        save_fields::members(value, {"factory", "work", "hall", "bed"});
    save_fields::readUnsigned(savedFactory, factory);
    save_fields::readInt(savedWork, work);
    save_fields::readUnsigned(savedHall, hall);
    save_fields::readUnsigned(savedBed, bed);
    return 0;
}

FactoryInfo* ResidentInfo::getFactory() const {
    // The cast gives null when the floor is not a factory, so a stale number cannot pass for one.
    return dynamic_cast<FactoryInfo*>(floorOf(factory));
}

HallInfo* ResidentInfo::getHall() const {
    return dynamic_cast<HallInfo*>(floorOf(hall));
}

void ResidentInfo::setWork(FactoryInfo* place, int line) {
    if (place == nullptr) {
        factory = 0;
        work = 0;
        return;
    }
    factory = place->getNumber();
    work = line;
}

void ResidentInfo::setHall(HallInfo* place, unsigned index) {
    hall = place != nullptr ? place->getNumber() : 0;
    bed = index;
}

void ResidentInfo::copyPlaceFrom(const ResidentInfo& other) {
    hall = other.hall;
    bed = other.bed;
    factory = other.factory;
    work = other.work;
}

float ResidentInfo::getTimeReduction() const {
    // Without the system table nothing is saved. At level 2 and a setting of 5 the share is 10 /
    // 100, or 0.1.
    const int per =
        Configures::system != nullptr ? Configures::system->residentStockReduceTimePer : 0;
    return static_cast<float>(static_cast<int>(getLevel()) * per) / 100.0f;
}

bool ResidentInfo::isWorking() const {
    FactoryInfo* place = getFactory();
    // The line is tested for a negative value before the cast, which would turn -1 into a huge
    // index.
    return place != nullptr && work >= 0 && place->isResidentWorking(static_cast<unsigned>(work));
}

GoodsConfigure* ResidentInfo::getWorkingGoods() const {
    FactoryInfo* place = getFactory();
    return place != nullptr && work >= 0 ? place->getLineGoods(static_cast<unsigned>(work))
                                         : nullptr;
}

bool ResidentInfo::isDreamGoods() const {
    GoodsConfigure* goods = getWorkingGoods();
    // Compares record addresses, so both must come from the same table. The null test on the goods
    // keeps an idle line from matching a resident without expert goods.
    return goods != nullptr && configure != nullptr && configure->expertGoods == goods;
}
