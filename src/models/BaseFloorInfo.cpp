/*
 * Runs a floor's decoration countdown and restores the members that floors have in common.
 * startBuild sets the seconds and updateBuildWithLeftTime starts the timer, whose ticks call
 * building until it ends the countdown, stops the timer and announces the floor. The timer's
 * callback holds a raw pointer to the floor, so the destructor has to stop it.
 */
#include "models/BaseFloorInfo.h"

#include <algorithm>

#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/Log.h"
#include "models/SaveFields.h"

BaseFloorInfo::~BaseFloorInfo() {
    stopBuildTimer();
}

void BaseFloorInfo::stopBuildTimer() {
    // Id 0 means that no timer runs, so a repeated call does nothing and a later countdown can
    // start a new timer.
    if (buildTimer != 0) {
        TimerManager::getInstance()->stop(buildTimer);
        buildTimer = 0;
    }
}

unsigned BaseFloorInfo::getKey() const {
    return configure != nullptr ? configure->id : savedKey_;
}

rapidjson::Value BaseFloorInfo::getJsonValue(Allocator& allocator) {
    rapidjson::Value value(rapidjson::kObjectType);
    value.AddMember("number", number, allocator);
    value.AddMember("left_time", leftTime, allocator);
    value.AddMember("activated", activated, allocator);
    value.AddMember("key", getKey(), allocator);
    return value;
}

int BaseFloorInfo::initWithJson(const rapidjson::Value& value) {
    return readFloor(value, true);
}

int BaseFloorInfo::readFloor(const rapidjson::Value& value, bool kindDefaults) {
    if (!value.IsObject()) {
        engine::log("Floor: save object is not an object");
        return 1;
    }
    unsigned key = 0;
    unsigned savedNumber = number;
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
        const rapidjson::Value& field = member->value;
        if (save_fields::nameIs(member->name, "key") && field.IsUint()) {
            key = field.GetUint();
        } else if (save_fields::nameIs(member->name, "number") && field.IsUint()) {
            savedNumber = field.GetUint();
        } else if (save_fields::nameIs(member->name, "left_time") && field.IsInt()) {
            // A negative time is read as 0, which means not under decoration.
            leftTime = std::max(0, field.GetInt());
        } else if (save_fields::nameIs(member->name, "activated")) {
            activated = field.IsTrue();
        }
    }
    // Set before the lookup, so getKey still gives the saved key when no record is found.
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
    // The first call is virtual and reaches the kind's own setup; the second names the base class
    // and so bypasses any override.
    if (kindDefaults) {
        initWithConfigure(savedNumber, record);
    } else {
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

void BaseFloorInfo::startBuild(unsigned) {
    if (configure == nullptr || configure->buildUnlock.empty()) {
        return;
    }
    leftTime = configure->buildTime;
    // Zero seconds takes nothing off; the call is there to start the timer. With a build time of 0
    // it returns at once and no Built notice is posted.
    updateBuildWithLeftTime(0);
}

void BaseFloorInfo::updateBuildWithLeftTime(long seconds) {
    if (leftTime <= 0) {
        return;
    }
    // Negative seconds count as 0, so they cannot lengthen the countdown. With 100 left, 30
    // seconds leave 70 and 500 leave 0.
    const long left = std::max(0L, static_cast<long>(leftTime) - std::max(0L, seconds));
    leftTime = static_cast<int>(left);
    if (leftTime == 0) {
        // Ended within a catch-up: nothing is announced here. A timer that still runs (the game
        // came back from the background) announces the floor on its next tick.
        return;
    }
    // A second timer would make the countdown run twice as fast.
    if (buildTimer == 0) {
        buildTimer = TimerManager::getInstance()->alloc([this](void* data) { building(data); },
                                                        1.0f, 0.0f, TimerManager::kRepeatForever);
    }
}

void BaseFloorInfo::building(void*) {
    // From 3 the ticks give 2, then 1, and the third one finishes. A countdown already brought to
    // 0 by a catch-up also finishes here.
    if (leftTime >= 2) {
        --leftTime;
        return;
    }
    leftTime = 0;
    stopBuildTimer();
    NotificationManager::getInstance()->post(FloorStatus::Built, this, nullptr);
    onBuilt();
}

void BaseFloorInfo::fastBuild() {
    // With 1 second left the tick goes straight to its finishing branch, whether or not a timer
    // runs.
    leftTime = 1;
    building(nullptr);
}

void BaseFloorInfo::activateFloor() {
    activated = true;
    NotificationManager::getInstance()->post(FloorStatus::Activated, this, nullptr);
}
