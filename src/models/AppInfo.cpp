/*
 * Writes the two sound switches into the save and reads them back by name; a switch the save does
 * not hold keeps its value.
 */
#include "models/AppInfo.h"

#include "models/SaveFields.h"

rapidjson::Value AppInfo::getJsonValue(Allocator& allocator) {
    rapidjson::Value value(rapidjson::kObjectType);
    value.AddMember("effectAudio", effectAudio, allocator);
    value.AddMember("bgAudio", bgAudio, allocator);
    return value;
}

int AppInfo::initWithJson(const rapidjson::Value& value) {
    // A save of another type changes nothing and still returns 0.
    if (!value.IsObject()) {
        return 0;
    }
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
        if (save_fields::nameIs(member->name, "bgAudio")) {
            bgAudio = member->value.IsTrue();
        } else if (save_fields::nameIs(member->name, "effectAudio")) {
            effectAudio = member->value.IsTrue();
        }
    }
    return 0;
}
