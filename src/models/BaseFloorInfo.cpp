/*
 * Runs a floor's decoration countdown, its opening, and the part of its save object that floors
 * have in common. startBuild loads the build time and updateBuildWithLeftTime starts a one-second
 * timer, whose ticks go to building until the floor is announced as built. Loading goes through
 * readFloor, which restores leftTime but starts no timer; a later updateBuildWithLeftTime call
 * does that and takes off the time passed. The resident methods and onBuilt are empty hooks for
 * derived kinds.
 */
#include "models/BaseFloorInfo.h"

#include <algorithm>

#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/Log.h"
#include "models/SaveFields.h"
#include "models/SaveMembers.h"

// The timer's callback holds a bare this pointer, so the timer must not outlast the floor.
BaseFloorInfo::~BaseFloorInfo() {
    stopBuildTimer();
}

// An id of 0 means that no timer runs. Resetting it lets updateBuildWithLeftTime start a new one
// later.
void BaseFloorInfo::stopBuildTimer() {
    if (buildTimer != 0) {
        TimerManager::getInstance()->stop(buildTimer);
        buildTimer = 0;
    }
}

unsigned BaseFloorInfo::getKey() const {
    return configure != nullptr ? configure->id : savedKey_;
}

// The readers put left_time and activated straight into the floor, so these two are restored even
// when the key has no record. The number and the key wait in Saved, because they are needed for
// the record lookup and initWithConfigure.
const save_members::Member<BaseFloorInfo, BaseFloorInfo::Saved> BaseFloorInfo::kSaveMembers[4] = {
    {"number", "unsigned", "floor number, from 1 (read again from the floor's place)",
     [](BaseFloorInfo& f, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "number", rapidjson::Value(f.number), a);
     },
     [](Saved& saved, const rapidjson::Value& field) {
         if (field.IsUint()) {
             saved.number = field.GetUint();
         }
     }},
    {"left_time", "integer", "seconds of decoration left, 0 once built",
     [](BaseFloorInfo& f, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "left_time", rapidjson::Value(f.leftTime), a);
     },
     [](Saved& saved, const rapidjson::Value& field) {
         if (field.IsInt()) {
             // A negative time counts as finished: -5 is read as 0.
             saved.floor.leftTime = std::max(0, field.GetInt());
         }
     }},
    {"activated", "boolean", "the floor has been opened after its decoration",
     [](BaseFloorInfo& f, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "activated", rapidjson::Value(f.activated), a);
     },
     [](Saved& saved, const rapidjson::Value& field) { saved.floor.activated = field.IsTrue(); }},
    {"key", "unsigned", "the floor record's key (its kind: the key divided by 1000)",
     [](BaseFloorInfo& f, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "key", rapidjson::Value(f.getKey()), a);
     },
     [](Saved& saved, const rapidjson::Value& field) {
         if (field.IsUint()) {
             saved.key = field.GetUint();
         }
     }},
};

rapidjson::Value BaseFloorInfo::getJsonValue(Allocator& allocator) {
    return save_members::write(*this, kSaveMembers, allocator);
}

int BaseFloorInfo::initWithJson(const rapidjson::Value& value) {
    return readFloor(value, true);
}

int BaseFloorInfo::readFloor(const rapidjson::Value& value, bool kindDefaults) {
    if (!value.IsObject()) {
        engine::log("Floor: save object is not an object");
        return 1;
    }
    Saved saved{*this, 0, number};
    save_members::read(saved, kSaveMembers, value);
    const unsigned key = saved.key;
    const unsigned savedNumber = saved.number;
    // Kept before the lookup, so that a floor without a record still writes the same key back
    // through getKey.
    savedKey_ = key;
    FloorConfigure* record = nullptr;
    if (Configures::floors != nullptr) {
        auto found = Configures::floors->find(key);
        if (found != Configures::floors->end()) {
            record = &found->second;
        }
    }
    if (record == nullptr) {
        engine::log("Floor: no floor record %u, floor %u not restored", key, savedNumber);
        number = savedNumber;
        return 1;
    }
    if (kindDefaults) {
        initWithConfigure(savedNumber, record);
    } else {
        // The qualified name bypasses the virtual call, so no derived set-up runs here.
        BaseFloorInfo::initWithConfigure(savedNumber, record);
    }
    return 0;
}

void BaseFloorInfo::initWithConfigure(unsigned floorNumber, FloorConfigure* record) {
    number = floorNumber;
    configure = record;
    if (record != nullptr) {
        savedKey_ = record->id;
    }
}

void BaseFloorInfo::clearResident(unsigned) {}

void BaseFloorInfo::setResident(ResidentInfo*, unsigned) {}

ResidentInfo* BaseFloorInfo::getResident(unsigned) {
    return nullptr;
}

std::vector<ResidentInfo*> BaseFloorInfo::getResidents() {
    return {};
}

void BaseFloorInfo::onBuilt() {}

// With an empty buildUnlock list leftTime stays as it is, no timer starts and Built is not
// notified.
void BaseFloorInfo::startBuild(unsigned) {
    if (configure == nullptr || configure->buildUnlock.empty()) {
        return;
    }
    leftTime = configure->buildTime;
    // Taking off 0 seconds changes nothing in the countdown and only gets the timer started.
    updateBuildWithLeftTime(0);
}

void BaseFloorInfo::updateBuildWithLeftTime(long seconds) {
    if (leftTime <= 0) {
        return;
    }
    // Negative seconds count as 0, and the result stops at 0: with 100 left, 30 gives 70 and 250
    // gives 0. The arithmetic is done in long, and the result always fits back into int because it
    // never exceeds the old leftTime.
    const long left = std::max(0L, static_cast<long>(leftTime) - std::max(0L, seconds));
    leftTime = static_cast<int>(left);
    if (leftTime == 0) {
        // Ended within a catch-up: nothing is announced here. A timer that still runs (the game
        // came back from the background) announces the floor on its next tick.
        return;
    }
    if (buildTimer == 0) {
        buildTimer = TimerManager::getInstance()->alloc([this](void* data) { building(data); },
                                                        1.0f, 0.0f, TimerManager::kRepeatForever);
    }
}

// A countdown of 3 takes three ticks: 3 to 2, 2 to 1, then the tick at 1 ends it. A tick that
// finds 0 ends it as well, which is how a catch-up to 0 gets announced.
void BaseFloorInfo::building(void*) {
    if (leftTime >= 2) {
        --leftTime;
        return;
    }
    // The time is cleared and the timer stopped before the notification, so observers already see
    // a floor that is no longer building. onBuilt runs after them.
    leftTime = 0;
    stopBuildTimer();
    NotificationManager::getInstance()->notify<FloorStatus::Built>(this, nullptr);
    onBuilt();
}

// Setting 1 makes the direct building call take its finishing branch, so the timer is stopped and
// Built is notified before this returns.
void BaseFloorInfo::fastBuild() {
    markChanged();
    leftTime = 1;
    building(nullptr);
}

void BaseFloorInfo::activateFloor() {
    markChanged();
    activated = true;
    NotificationManager::getInstance()->notify<FloorStatus::Activated>(this, nullptr);
}
