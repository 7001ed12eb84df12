#pragma once

#include "models/BaseInfo.h"
#include "models/SaveMembers.h"

class CollectionFieldConfigure;

// One collectible of the collection room.
class CollectionInfo : public BaseInfo {
  public:
    CollectionInfo() = default;
    CollectionInfo(CollectionFieldConfigure* field, unsigned key);

    // {"isReceived", "key"}.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // Reads "isReceived" (true only for JSON true); "key" is matched by the room.
    int initWithJson(const rapidjson::Value& value) override;

    bool isReceived() const { return received; }
    CollectionFieldConfigure* getField() const { return field; }
    unsigned getKey() const { return key; }

    // The members, listed once (docs/formats/save.md, "Collectible object").
    static const save_members::Member<CollectionInfo> kSaveMembers[2];

    bool received = false;
    CollectionFieldConfigure* field = nullptr;
    unsigned key = 0;
};
