/*
 * Pairs a collectible's key with its received flag and converts both to JSON; loading takes back
 * only the flag, the key stays as constructed, and a missing flag counts as not received.
 */
#include "models/CollectionInfo.h"

#include "models/SaveFields.h"

CollectionInfo::CollectionInfo(CollectionFieldConfigure* owner, unsigned collectible)
    : field(owner), key(collectible) {}

rapidjson::Value CollectionInfo::getJsonValue(Allocator& allocator) {
    rapidjson::Value value(rapidjson::kObjectType);
    value.AddMember("isReceived", received, allocator);
    value.AddMember("key", key, allocator);
    return value;
}

int CollectionInfo::initWithJson(const rapidjson::Value& value) {
    const rapidjson::Value* saved = save_fields::member(value, "isReceived");
    received = saved != nullptr && saved->IsTrue();
    return 0;
}
