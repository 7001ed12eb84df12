#pragma once

#include <rapidjson/document.h>

// The kind of a cost or a reward (orders, the elevator, the collection room).
enum BazaariumItemTypes : int {
    BazaariumItemCoin = 0,
    BazaariumItemDiamond = 1,
    BazaariumItemGoods = 2,
    BazaariumItemStuff = 3,
    BazaariumItemCollection = 4,
    BazaariumItemLetter = 5,
};

// Base of every model object: it restores itself from its save object and builds that object
// again. `dirty` is raised by whoever changes the model and cleared by every completed save.
class BaseInfo {
  public:
    using Allocator = rapidjson::Document::AllocatorType;

    virtual ~BaseInfo() = default;
    // The model's save object, built with `allocator`.
    virtual rapidjson::Value getJsonValue(Allocator& allocator) = 0;
    // Restores the model from its save object; unknown members are ignored and missing ones keep
    // the constructor's state. Returns 0.
    virtual int initWithJson(const rapidjson::Value& value) = 0;

    bool dirty = false;
};
