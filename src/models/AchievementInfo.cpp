/*
 * Keeps one achievement's place in the tier list that Configures::achievement holds for its type,
 * counts towards the current tier's target and announces the result. Progress values enter through
 * updateFinishCount, which sets the state to reached and notifies Finished. receiveAchievement
 * then steps to the next tier and notifies Received, or leaves it at a new Finished when that tier
 * is met at once. A record has to be set first, by initWithConfigure or a successful initWithJson,
 * because updating and receiving do nothing without one. Saving and loading share the kSaveMembers
 * table.
 */
#include "models/AchievementInfo.h"

#include <algorithm>

#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "engine/base/Log.h"
#include "models/SaveFields.h"
#include "models/SaveMembers.h"

namespace {

// Gives null for a missing table, an unknown type and an empty list alike, so a caller with a
// non-null result may use size() - 1. The result points into the table itself, and so does a
// configure taken from it, which must not outlive those vectors.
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

// The readers fill a Saved and not the achievement, so nothing changes until initWithJson has
// found the type's tiers.
const save_members::Member<AchievementInfo, AchievementInfo::Saved>
    AchievementInfo::kSaveMembers[4] = {
        {"finishedCount", "integer", "progress towards the current tier",
         [](AchievementInfo& ach, rapidjson::Value& o, save_members::Allocator& a) {
             save_members::add(o, "finishedCount", rapidjson::Value(ach.finishedCount), a);
         },
         [](Saved& saved, const rapidjson::Value& field) {
             save_fields::readInt(&field, saved.count);
         }},
        {"state", "integer",
         "0 in progress, 2 reached with the reward waiting, 3 every tier received",
         [](AchievementInfo& ach, rapidjson::Value& o, save_members::Allocator& a) {
             save_members::add(o, "state", rapidjson::Value(ach.state), a);
         },
         [](Saved& saved, const rapidjson::Value& field) {
             save_fields::readInt(&field, saved.state);
         }},
        {"progress", "unsigned", "index of the current tier",
         [](AchievementInfo& ach, rapidjson::Value& o, save_members::Allocator& a) {
             save_members::add(o, "progress", rapidjson::Value(ach.progress), a);
         },
         [](Saved& saved, const rapidjson::Value& field) {
             save_fields::readUnsigned(&field, saved.progress);
         }},
        {"type", "unsigned", "the achievement type",
         [](AchievementInfo& ach, rapidjson::Value& o, save_members::Allocator& a) {
             save_members::add(o, "type", rapidjson::Value(ach.getType()), a);
         },
         [](Saved& saved, const rapidjson::Value& field) {
             save_fields::readUnsigned(&field, saved.type);
         }},
};

rapidjson::Value AchievementInfo::getJsonValue(Allocator& allocator) {
    return save_members::write(*this, kSaveMembers, allocator);
}

int AchievementInfo::initWithJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return 1;
    }
    // Seeded with the present values, which stand for a member the object lacks.
    Saved saved{finishedCount, state, progress, getType()};
    save_members::read(saved, kSaveMembers, value);
    int savedState = saved.state;
    const unsigned savedProgress = saved.progress;
    const unsigned type = saved.type;
    const int count = saved.count;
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
    // After the last reward progress equals the number of tiers: with 3 tiers a saved 3 gives
    // index 2, so configure stays on the last record while progress keeps 3.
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
        value = static_cast<int>(std::clamp<long long>(sum, -2147483648LL, 2147483647LL));
    }
    // Once every tier is received, neither the count nor the state moves again.
    if (state == AchievementAllReceived) {
        return false;
    }
    finishedCount = value;
    if (value < configure->num) {
        return false;
    }
    state = AchievementReached;
    NotificationManager::getInstance()->notify<AchievementStatus::Finished>(this, nullptr);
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
        // The count carries over, so the next tier may already be met. An accumulating tier is fed
        // 0 because updateFinishCount adds the old count itself: 12 + 0 against a target of 10 is
        // reached. Another tier gets the old count as its value, since there the value replaces
        // the count.
        const bool reached = updateFinishCount(configure->accumulate ? 0 : finishedCount);
        if (reached) {
            return;
        }
    } else {
        state = AchievementAllReceived;
    }
    NotificationManager::getInstance()->notify<AchievementStatus::Received>(this, nullptr);
}
