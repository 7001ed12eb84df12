/*
 * Saves and restores the two sound switches through one member table, and marks the model changed
 * when a setter is called.
 */
#include "models/AppInfo.h"

#include "models/SaveMembers.h"

const save_members::Member<AppInfo> AppInfo::kSaveMembers[2] = {
    {"effectAudio", "boolean", "sound effects on",
     [](AppInfo& app, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "effectAudio", rapidjson::Value(app.effectAudio), a);
     },
     [](AppInfo& app, const rapidjson::Value& field) { app.effectAudio = field.IsTrue(); }},
    {"bgAudio", "boolean", "music on",
     [](AppInfo& app, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "bgAudio", rapidjson::Value(app.bgAudio), a);
     },
     [](AppInfo& app, const rapidjson::Value& field) { app.bgAudio = field.IsTrue(); }},
};

rapidjson::Value AppInfo::getJsonValue(Allocator& allocator) {
    return save_members::write(*this, kSaveMembers, allocator);
}

// The table's readers set the fields directly and not through the setters, so they raise no change
// flag.
int AppInfo::initWithJson(const rapidjson::Value& value) {
    save_members::read(*this, kSaveMembers, value);
    return 0;
}

// Marks the model even when the switch already had this value.
void AppInfo::setEffectAudio(bool on) {
    effectAudio = on;
    markChanged();
}

void AppInfo::setBgAudio(bool on) {
    bgAudio = on;
    markChanged();
}
