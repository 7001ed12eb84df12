/*
 * Sorts a reward into one of three shapes by its item type and writes it to JSON in that shape.
 * Loading an order applies the same tests, so a saved value is read back in the form it was
 * written.
 */
#include "models/OrderRewardNode.h"

#include <string>

#include "models/CollectionInfo.h"

OrderRewardNode::OrderRewardNode(BazaariumItemTypes type) : itemType(type) {}

bool OrderRewardNode::holdsCount() const {
    return itemType == BazaariumItemCoin || itemType == BazaariumItemDiamond ||
           itemType == BazaariumItemLetter;
}

bool OrderRewardNode::holdsMap() const {
    return itemType == BazaariumItemGoods || itemType == BazaariumItemStuff;
}

bool OrderRewardNode::holdsCollections() const {
    return itemType == BazaariumItemCollection;
}

rapidjson::Value OrderRewardNode::getValueJson(BaseInfo::Allocator& allocator) const {
    if (holdsMap()) {
        rapidjson::Value object(rapidjson::kObjectType);
        for (const auto& [key, value] : items) {
            const std::string name = std::to_string(key);
            object.AddMember(rapidjson::Value(name.c_str(), allocator), rapidjson::Value(value),
                             allocator);
        }
        return object;
    }
    if (holdsCollections()) {
        rapidjson::Value keys(rapidjson::kArrayType);
        for (const CollectionInfo* collection : collections) {
            // Only the key is saved, so loading has to find the collectible again by it.
            keys.PushBack(collection->key, allocator);
        }
        return keys;
    }
    // Reached by whatever is neither a map nor a list, so an item type outside the three shapes is
    // also written as its count.
    return rapidjson::Value(count);
}
