/*
 * Tracks one achievement through the tiers of its type. updateFinishCount() compares a count with
 * the current tier's target and marks it reached, and receiveAchievement() moves on to the next
 * tier or closes the achievement after the last. Both post a notification. A save holds the type
 * and the tier number, from which initWithJson() finds the tier again.
 */
#include "models/AchievementInfo.h"

#include <algorithm>

#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "engine/base/Log.h"
#include "models/SaveFields.h"

namespace {

// Returns null for an unloaded table, an unknown type or an empty list, so a non-null result has
// at least one tier. Records keep pointers into these vectors, which must therefore not be
// reallocated while records exist.
std::vector<AchievementConfigure>* tiersOf(unsigned type) {
    if (Configures::achievement == nullptr) {
        return nullptr;
    }
    auto found = Configures::achievement->find(type);
    if (found == Configures::achievement->end() || found->second.empty()) {
        return nullptr;
    }
    return &found->second;
}

}  // namespace

unsigned AchievementInfo::getType() const {
    return configure != nullptr ? configure->type : 0;
}

void AchievementInfo::initWithConfigure(AchievementConfigure* record) {
    configure = record;
    finishedCount = 0;
    state = AchievementInProgress;
    progress = 0;
}

rapidjson::Value AchievementInfo::getJsonValue(Allocator& allocator) {
    rapidjson::Value value(rapidjson::kObjectType);
    value.AddMember("finishedCount", finishedCount, allocator);
    value.AddMember("state", state, allocator);
    value.AddMember("progress", progress, allocator);
    value.AddMember("type", getType(), allocator);
    return value;
}

int AchievementInfo::initWithJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return 1;
    }
    // Values are gathered in locals first, so a failed load leaves the record untouched. A field
    // that is absent or of the wrong type keeps its present value.
    int count = finishedCount;
    int savedState = state;
    unsigned savedProgress = progress;
    unsigned type = getType();
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
        const rapidjson::Value& field = member->value;
        if (save_fields::nameIs(member->name, "finishedCount") && field.IsInt()) {
            count = field.GetInt();
        } else if (save_fields::nameIs(member->name, "state") && field.IsInt()) {
            savedState = field.GetInt();
        } else if (save_fields::nameIs(member->name, "progress") && field.IsUint()) {
            savedProgress = field.GetUint();
        } else if (save_fields::nameIs(member->name, "type") && field.IsUint()) {
            type = field.GetUint();
        }
    }
    std::vector<AchievementConfigure>* tiers = tiersOf(type);
    if (tiers == nullptr) {
        engine::log("Achievement: no tiers of type %u, progress not restored", type);
        return 1;
    }
    if (savedState != AchievementInProgress && savedState != AchievementReached &&
        savedState != AchievementAllReceived) {
        engine::log("Achievement: state %d of type %u read as in progress", savedState, type);
        savedState = AchievementInProgress;
    }
    // After the last tier is received, progress equals the number of tiers. With 3 tiers a saved 3
    // selects index 2, while progress itself stays 3.
    const std::size_t tier = std::min<std::size_t>(savedProgress, tiers->size() - 1);
    configure = &(*tiers)[tier];
    finishedCount = count;
    state = savedState;
    progress = savedProgress;
    return 0;
}

bool AchievementInfo::updateFinishCount(int value) {
    if (configure == nullptr) {
        return false;
    }
    if (configure->accumulate) {
        // Saturating: a long game never wraps the count into the negatives.
        const long long sum = static_cast<long long>(value) + finishedCount;
        // The sum is formed in 64 bits, so 2147483647 plus 5 stays at 2147483647.
        value = static_cast<int>(std::clamp<long long>(sum, -2147483648LL, 2147483647LL));
    }
    if (state == AchievementAllReceived) {
        return false;
    }
    finishedCount = value;
    // Meeting the target exactly counts as reached.
    if (value < configure->num) {
        return false;
    }
    state = AchievementReached;
    NotificationManager::getInstance()->post(AchievementStatus::Finished, this, nullptr);
    return true;
}

void AchievementInfo::receiveAchievement() {
    if (configure == nullptr) {
        return;
    }
    ++progress;
    std::vector<AchievementConfigure>* tiers = tiersOf(configure->type);
    if (tiers != nullptr && progress < tiers->size()) {
        state = AchievementInProgress;
        configure = &(*tiers)[progress];
        // Tests the count already gathered against the new tier. An accumulating tier adds 0 to
        // it; the other kind passes the count in again. With targets 10 and 20 and a count of 25,
        // receiving the first tier reaches the second at once.
        const bool reached = updateFinishCount(configure->accumulate ? 0 : finishedCount);
        // In that case Finished has just been posted for the new tier, and Received is not posted.
        if (reached) {
            return;
        }
    } else {
        state = AchievementAllReceived;
    }
    NotificationManager::getInstance()->post(AchievementStatus::Received, this, nullptr);
}
