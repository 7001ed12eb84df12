#pragma once

#include <string>

#include "models/BaseInfo.h"

// The app record: the two sound switches (saved) and the game version (set at start).
class AppInfo : public BaseInfo {
  public:
    // {"effectAudio": bool, "bgAudio": bool}.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // "bgAudio" and "effectAudio" are on only for a JSON true.
    int initWithJson(const rapidjson::Value& value) override;

    bool bgAudio = true;
    bool effectAudio = true;
    std::string version = "unknown";
};
