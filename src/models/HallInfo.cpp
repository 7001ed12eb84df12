/*
 * Keeps the hall's beds in one vector by value and changes a bed by building a fresh BedInfo and
 * moving it into the same slot, so pointers to beds stay usable. Hiring passes through
 * startEmploy(), a one-shot timer and finishEmploy(), with employTimer and employBed telling which
 * bed counts down. Steps that change the number of beds end in applyPlaceholderRule(), which keeps
 * the purchase slot last or takes it away at the limit. Observers are told through the
 * notification hub after the bed has its new content. The daily hiring counts live in UserDefault,
 * apart from the hall's JSON.
 */
#include "models/HallInfo.h"

#include <algorithm>
#include <string>

#include "configures/Configures.h"
#include "core/GameClock.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "models/ResidentInfo.h"
#include "models/SaveFields.h"

namespace {

constexpr long long kSecondsPerDay = 86400;

NotificationManager* hub() {
    return NotificationManager::getInstance();
}

}  // namespace

// The timer's callback holds `this`, so the timer has to stop before the hall is gone.
HallInfo::~HallInfo() {
    stopEmployTimer();
    NotificationManager::getInstance()->removeObserver(this);
}

// An id of 0 means that no hiring is counting down, which makes a repeated call harmless.
// employBed keeps its old value, so it means something only while employTimer is not 0.
void HallInfo::stopEmployTimer() {
    if (employTimer != 0) {
        TimerManager::getInstance()->stop(employTimer);
        employTimer = 0;
    }
}

void HallInfo::initWithConfigure(unsigned floorNumber, FloorConfigure* record) {
    BaseFloorInfo::initWithConfigure(floorNumber, record);
    beds.clear();
    const unsigned count = record != nullptr ? record->gridInit : 0;
    // Room is made before the first bed is placed, so that no bed moves afterwards. A null record
    // gives no beds, only the placeholder if the limit allows one.
    reserveBeds(count);
    for (unsigned i = 0; i < count; ++i) {
        beds.emplace_back(this, i);
    }
    applyPlaceholderRule();
}

const save_members::Member<HallInfo> HallInfo::kSaveMembers[1] = {
    {"bed", "array",
     "one bed object per bed, in bed order (the slot for buying more beds is not saved)",
     [](HallInfo& h, rapidjson::Value& o, save_members::Allocator& a) {
         rapidjson::Value list(rapidjson::kArrayType);
         for (auto& bed : h.beds) {
             // The placeholder is left out because the limit decides on loading whether there is
             // one.
             if (!bed.hasState(BedStateExpend)) {
                 list.PushBack(bed.getJsonValue(a), a);
             }
         }
         save_members::add(o, "bed", std::move(list), a);
     },
     [](HallInfo& h, const rapidjson::Value& saved) {
         if (!saved.IsArray()) {
             return;
         }
         // The saved beds replace the initial ones (the caller has not made those).
         h.beds.clear();
         h.reserveBeds(saved.Size());
         for (const auto& element : saved.GetArray()) {
             // The index is the list's size before the bed is added, so the beds get 0, 1, 2 and
             // so on. The bed reads its JSON when it already stands at its final address.
             h.beds.emplace_back(&h, static_cast<unsigned>(h.beds.size())).initWithJson(element);
         }
         h.applyPlaceholderRule();
     }},
};

// The "bed" member is tested first because it chooses the path: without an array the base class
// does the whole load, with one readFloor() gets false and the member's reader builds the beds.
int HallInfo::initWithJson(const rapidjson::Value& value) {
    const rapidjson::Value* saved = save_fields::member(value, "bed");
    if (saved == nullptr || !saved->IsArray()) {
        return BaseFloorInfo::initWithJson(value);
    }
    const int result = readFloor(value, false);
    save_members::readInTurn(*this, kSaveMembers, value);
    return result;
}

rapidjson::Value HallInfo::getJsonValue(Allocator& allocator) {
    rapidjson::Value value = BaseFloorInfo::getJsonValue(allocator);
    save_members::writeInto(*this, kSaveMembers, value, allocator);
    return value;
}

// Looking at the last entry is enough because the placeholder is appended last, and addCapacity()
// takes it off before adding beds.
bool HallInfo::hasPlaceholder() const {
    return !beds.empty() && beds.back().hasState(BedStateExpend);
}

namespace {

// A missing table or a limit that is not positive gives 0, and with 0 no placeholder is ever
// added.
std::size_t maxBeds() {
    return Configures::system != nullptr && Configures::system->hallBedMaxSize > 0
               ? static_cast<std::size_t>(Configures::system->hallBedMaxSize)
               : 0;
}

}  // namespace

void HallInfo::reserveBeds(std::size_t count) {
    // Beds are bought through the placeholder, which is there only below the limit, so a hall
    // holds at most the limit and one purchase; a damaged save may hold more, and the
    // placeholder follows them.
    const std::size_t purchase =
        Configures::system != nullptr && Configures::system->bedExpendCount > 0
            ? static_cast<std::size_t>(Configures::system->bedExpendCount)
            : 0;
    // The extra one is for the placeholder. With 4 beds, a limit of 20 and purchases of 2, this is
    // max(5, 22) = 22 places.
    beds.reserve(std::max(count + 1, maxBeds() + purchase));
}

// With a limit of 10, 8 beds get a placeholder (9 entries, below 10), while 9 beds get none
// because the list would reach 10. After a removal the list is at least the limit less one, so
// nothing needs to be appended again and the early return is right.
void HallInfo::applyPlaceholderRule() {
    const std::size_t max = maxBeds();
    if (hasPlaceholder()) {
        if (beds.size() >= max) {
            beds.pop_back();
        }
        return;
    }
    if (beds.size() + 1 < max) {
        beds.emplace_back(this, static_cast<unsigned>(beds.size())).initWithExpend();
    }
}

BedInfo* HallInfo::getBed(unsigned index) {
    return index < beds.size() ? &beds[index] : nullptr;
}

// Moves into the existing element, so the bed's address does not change. There is no range check
// here: the caller must have checked `index`.
BedInfo* HallInfo::replaceBed(unsigned index, BedInfo&& bed) {
    beds[index] = std::move(bed);
    return &beds[index];
}

bool HallInfo::hasState(BedStates state) const {
    for (const auto& bed : beds) {
        if (bed.hasState(state)) {
            return true;
        }
    }
    return false;
}

ResidentInfo* HallInfo::getResident(unsigned index) {
    BedInfo* bed = getBed(index);
    return bed != nullptr && bed->hasState(BedStateResident) ? bed->getResident() : nullptr;
}

std::vector<ResidentInfo*> HallInfo::getResidents() {
    std::vector<ResidentInfo*> list;
    list.reserve(beds.size());
    for (unsigned i = 0; i < beds.size(); ++i) {
        list.push_back(getResident(i));
    }
    return list;
}

void HallInfo::setResident(ResidentInfo* resident, unsigned index) {
    markChanged();
    if (resident == nullptr || index >= beds.size()) {
        engine::log("Hall: no bed %u for a resident", index);
        return;
    }
    // The resident ends a hiring in this bed, so its countdown goes too. A hiring in another bed
    // runs on.
    if (employTimer != 0 && employBed == index) {
        stopEmployTimer();
    }
    // Its candidates go back to the pool before the resident leaves it.
    replaceBed(index, BedInfo(this, index))->initWithResident(resident);
    // The resident's link back to the hall is set before the notification, so observers find both
    // sides in agreement.
    resident->setHall(this, index);
    hub()->notify<HallStatus::ResidentSettled>(this, resident->getKey());
}

void HallInfo::clearResident(unsigned index) {
    markChanged();
    ResidentInfo* resident = getResident(index);
    if (resident == nullptr) {
        engine::log("Hall: bed %u holds no resident", index);
        return;
    }
    // The key is read while the bed still holds the resident; after the replacement the pointer is
    // no longer used.
    const unsigned key = resident->getKey();
    replaceBed(index, BedInfo(this, index));
    hub()->notify<HallStatus::ResidentCleared>(this, key);
}

int HallInfo::startEmploy(unsigned index, EmployType kind) {
    markChanged();
    if (index >= beds.size()) {
        engine::log("Hall: no bed %u to hire into", index);
        return 1;
    }
    RecruitConfigure* recruit =
        save_fields::findRecord(Configures::recruit, static_cast<unsigned>(kind));
    // The candidates are drawn into a separate bed first, so a failed draw leaves both the old bed
    // and a running hiring as they were. A missing recruit record counts as a maximum of 0.
    BedInfo bed(this, index);
    if (bed.initWithEmploying(recruit != nullptr ? recruit->numMax : 0, kind) != 0) {
        return 1;
    }
    if (employTimer != 0) {
        // One hiring runs per hall; an earlier one still counting is finished now so that no
        // countdown is left without its timer.
        const unsigned earlier = employBed;
        stopEmployTimer();
        finishEmploy(earlier);
    }
    BedInfo* placed = replaceBed(index, std::move(bed));
    const int seconds =
        Configures::system != nullptr ? Configures::system->residentEmployWaitingSec : 0;
    employBed = index;
    employTimer = TimerManager::getInstance()->alloc(
        [this, index](void*) {
            // Cleared before finishEmploy(), because an observer told there may start the next
            // hiring: it must not find this spent timer, and its new id must not be wiped
            // afterwards.
            employTimer = 0;
            finishEmploy(index);
        },
        static_cast<float>(seconds > 0 ? seconds : 0), 0.0f, 1);
    hub()->notify<HallStatus::EmployStarted>(this, placed);
    return 0;
}

// Does nothing unless the bed is still hiring, so a late call cannot overwrite a resident or an
// empty bed.
void HallInfo::finishEmploy(unsigned index) {
    BedInfo* current = getBed(index);
    if (current == nullptr || !current->hasState(BedStateEmploying)) {
        return;
    }
    BedInfo bed(this, index);
    // The candidates are taken out of the old bed before it is replaced, so they pass to the
    // finished bed.
    bed.initWithEmployFinish(current->takeCandidates());
    BedInfo* placed = replaceBed(index, std::move(bed));
    hub()->notify<HallStatus::EmployFinished>(this, placed);
}

void HallInfo::cancelEmploy(unsigned index) {
    markChanged();
    if (index >= beds.size()) {
        engine::log("Hall: no bed %u to cancel", index);
        return;
    }
    if (employTimer != 0 && employBed == index) {
        stopEmployTimer();
    }
    // The bed's state is not tested: whatever it held gives way to an empty bed, so the caller
    // must pass the right index.
    BedInfo* placed = replaceBed(index, BedInfo(this, index));
    hub()->notify<HallStatus::EmployCancelled>(this, placed);
}

void HallInfo::addCapacity() {
    markChanged();
    const int n = Configures::system != nullptr ? Configures::system->bedExpendCount : 0;
    // The placeholder comes off first so that the new beds take its index. With a limit of 10, 6
    // beds and a purchase of 2, the new beds get 6 and 7 and the placeholder returns at 8.
    if (hasPlaceholder()) {
        beds.pop_back();
    }
    reserveBeds(beds.size() + static_cast<std::size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        beds.emplace_back(this, static_cast<unsigned>(beds.size()));
    }
    applyPlaceholderRule();
    hub()->notify<HallStatus::CapacityAdded>(this, n > 0 ? n : 0);
}

// Days are whole multiples of 86400 seconds: 172799 is day 1 and 172800 is day 2. Any stored day
// other than today's, a later one too, sets the count back to 0. Each kind has its own pair of
// keys.
int HallInfo::rollTodayEmployCount(EmployType kind) {
    const std::string suffix = std::to_string(static_cast<unsigned>(kind));
    engine::UserDefault* store = engine::UserDefault::getInstance();
    const int today = static_cast<int>(gameNow() / kSecondsPerDay);
    if (store->getIntegerForKey("employ_days_" + suffix, 0) != today) {
        store->setIntegerForKey("employ_days_" + suffix, today);
        store->setIntegerForKey("employ_count_" + suffix, 0);
        return 0;
    }
    return store->getIntegerForKey("employ_count_" + suffix, 0);
}

bool HallInfo::checkTodayEmployEnable(EmployType kind) {
    if (kind != EmployTypeAdvanced) {
        return true;
    }
    // With a maximum of 3, counts 0 to 2 pass and 3 is refused. Without the system table the
    // maximum is 0 and advanced hiring is off.
    const int max = Configures::system != nullptr ? Configures::system->employAdvanceMax : 0;
    return rollTodayEmployCount(kind) < max;
}

void HallInfo::incTodayEmployCount(EmployType kind) {
    // Rolling first keeps an old count from being carried on: 3 hirings yesterday and one today
    // give 1, not 4.
    const int count = rollTodayEmployCount(kind);
    engine::UserDefault::getInstance()->setIntegerForKey(
        "employ_count_" + std::to_string(static_cast<unsigned>(kind)), count + 1);
}
