#pragma once

#include "models/BaseInfo.h"
#include "models/SaveMembers.h"

class AchievementConfigure;

// Progress states of an achievement.
enum AchievementState : int {
    AchievementInProgress = 0,
    AchievementReached = 2,  // target reached, reward waiting
    AchievementAllReceived = 3,
};

// The player's progress through the tiers of one achievement type.
class AchievementInfo : public BaseInfo {
  public:
    // {"finishedCount", "state", "progress", "type"}.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // Reads the four keys; the tier is min(progress, tiers - 1) of the type's list. A type the
    // table lacks leaves the achievement as it was and returns 1.
    int initWithJson(const rapidjson::Value& value) override;
    // Starts at `configure`, the first tier of its type: count 0, in progress.
    void initWithConfigure(AchievementConfigure* configure);

    // Feeds a progress value (added to the count for an accumulating tier). Returns whether the
    // tier's target is reached.
    bool updateFinishCount(int value);
    // Moves to the next tier once the reward was paid.
    void receiveAchievement();

    AchievementConfigure* getConfigure() const { return configure; }
    int getFinishedCount() const { return finishedCount; }
    int getState() const { return state; }
    unsigned getProgress() const { return progress; }
    unsigned getType() const;

    // What an achievement object said, taken once the type's tiers are found.
    struct Saved {
        int count = 0;
        int state = AchievementInProgress;
        unsigned progress = 0;
        unsigned type = 0;
    };
    // The members, listed once (docs/formats/save.md, "Achievement object").
    static const save_members::Member<AchievementInfo, Saved> kSaveMembers[4];

    AchievementConfigure* configure = nullptr;
    int finishedCount = 0;
    int state = AchievementInProgress;
    unsigned progress = 0;
};
