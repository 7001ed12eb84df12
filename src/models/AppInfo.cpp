#include "models/AppInfo.h"

#include <cstring>

rapidjson::Value AppInfo::getJsonValue(Allocator& allocator) {
    rapidjson::Value value(rapidjson::kObjectType);
    value.AddMember("effectAudio", effectAudio, allocator);
    value.AddMember("bgAudio", bgAudio, allocator);
    return value;
}

int AppInfo::initWithJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return 0;
    }
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
        const char* name = member->name.GetString();
        if (std::strcmp(name, "bgAudio") == 0) {
            bgAudio = member->value.IsTrue();
        } else if (std::strcmp(name, "effectAudio") == 0) {
            effectAudio = member->value.IsTrue();
        }
    }
    return 0;
}
