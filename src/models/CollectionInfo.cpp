/*
 * Holds one collectible's received flag and moves it to and from JSON through a two-entry member
 * table. Writing emits both the flag and the key, while reading restores the flag alone: the key
 * entry has no reader, so the key given at construction survives a load.
 */
#include "models/CollectionInfo.h"

#include "models/SaveFields.h"
#include "models/SaveMembers.h"

CollectionInfo::CollectionInfo(CollectionFieldConfigure* owner, unsigned collectible)
    : field(owner), key(collectible) {}

const save_members::Member<CollectionInfo> CollectionInfo::kSaveMembers[2] = {
    {"isReceived", "boolean", "the collectible is received (true only for a JSON true)",
     [](CollectionInfo& c, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "isReceived", rapidjson::Value(c.received), a);
     },
     [](CollectionInfo& c, const rapidjson::Value& value) { c.received = value.IsTrue(); }},
    {"key", "integer", "the collectible's key (the room finds the collectible by it)",
     [](CollectionInfo& c, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "key", rapidjson::Value(c.key), a);
     },
     nullptr},
};

rapidjson::Value CollectionInfo::getJsonValue(Allocator& allocator) {
    return save_members::write(*this, kSaveMembers, allocator);
}

int CollectionInfo::initWithJson(const rapidjson::Value& value) {
    // Cleared before the table is read, so a true flag from earlier use does not outlast a load
    // that fails to set it.
    received = false;
    save_members::readInTurn(*this, kSaveMembers, value);
    return 0;
}
