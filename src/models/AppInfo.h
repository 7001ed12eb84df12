#pragma once

#include <string>

#include "models/BaseInfo.h"
#include "models/SaveMembers.h"

// The app record: the two sound switches (saved) and the game version (set at start).
class AppInfo : public BaseInfo {
  public:
    // {"effectAudio": bool, "bgAudio": bool}.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // "bgAudio" and "effectAudio" are on only for a JSON true.
    int initWithJson(const rapidjson::Value& value) override;

    // The switches, marked for the next save.
    void setEffectAudio(bool on);
    void setBgAudio(bool on);
    // The saved members, listed once (docs/formats/save.md, "app").
    static const save_members::Member<AppInfo> kSaveMembers[2];

    bool bgAudio = true;
    bool effectAudio = true;
    std::string version = "unknown";
};
