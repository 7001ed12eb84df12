#pragma once

#include <map>
#include <vector>

#include "models/BaseFloorInfo.h"
#include "models/CollectionInfo.h"

// The collection room: every field of the collection table with its collectibles, and the
// collectibles still free to be offered as order rewards.
class CollectionRoomInfo : public BaseFloorInfo {
  public:
    // The common floor keys, then "fields": {field key: [collectible, ...]}.
    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // Restores the received flags and rebuilds the free list from them. A field or collectible
    // the table no longer has is skipped with a log line.
    int initWithJson(const rapidjson::Value& value) override;
    // Active at once; one collectible per key of every field, none received.
    void initWithConfigure(unsigned number, FloorConfigure* configure) override;

    // The collectible `key` of any field, or null.
    CollectionInfo* getCollection(unsigned key);
    // Every collectible of the field is received (true for an empty field, false for a field
    // the room does not have).
    bool isFieldGetAll(unsigned fieldKey) const;
    // Sum of the bonuses of the complete fields, added to 1 as the coin-order multiplier.
    float getAddtionForCoinOrder() const;
    // Up to `count` distinct free collectibles, taken off the free list at once.
    std::vector<CollectionInfo*> getRandomUncollectedCollections(unsigned count);
    void receiveCollection(const std::vector<CollectionInfo*>& list);

    const std::map<unsigned, std::vector<CollectionInfo>>& getFields() const { return fields; }
    const std::vector<CollectionInfo*>& getUncollected() const { return uncollected; }

    // The room's own member, listed once (docs/formats/save.md, "Collection room"), after the
    // common ones.
    static const save_members::Member<CollectionRoomInfo> kSaveMembers[1];

  private:
    void rebuildUncollected();

    // Each field's list is made once at its full size and never grows, so the free list (and
    // whoever was handed a collectible) can point into it.
    std::map<unsigned, std::vector<CollectionInfo>> fields;
    std::vector<CollectionInfo*> uncollected;
};
