#pragma once

#include "models/BaseInfo.h"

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

    bool received = false;
    CollectionFieldConfigure* field = nullptr;
    unsigned key = 0;
};
