#pragma once

#include <map>
#include <vector>

#include "models/BaseInfo.h"

class CollectionInfo;

// The reward of an order: a count (coins, diamonds, letters), a map key -> count (goods,
// materials) or a list of collectibles, by item type.
class OrderRewardNode {
  public:
    explicit OrderRewardNode(BazaariumItemTypes type);

    BazaariumItemTypes getItemType() const { return itemType; }
    bool holdsCount() const;
    bool holdsMap() const;
    bool holdsCollections() const;

    // The reward's value in its save form: an integer, an object {key: count} or an array of
    // collectible keys.
    rapidjson::Value getValueJson(BaseInfo::Allocator& allocator) const;

    BazaariumItemTypes itemType;
    int count = 0;
    std::map<unsigned, int> items;
    std::vector<CollectionInfo*> collections;
};
