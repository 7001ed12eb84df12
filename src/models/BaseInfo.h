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
// again. `dirty` is raised by the model's own mutators (markChanged) and cleared by every
// completed save; countdowns that tick on their own leave it to the save's fallback write.
class BaseInfo {
  public:
    using Allocator = rapidjson::Document::AllocatorType;

    virtual ~BaseInfo() = default;
    // The model's save object, built with `allocator`.
    virtual rapidjson::Value getJsonValue(Allocator& allocator) = 0;
    // Restores the model from its save object; unknown members are ignored and missing ones keep
    // the constructor's state. Returns 0.
    virtual int initWithJson(const rapidjson::Value& value) = 0;

    // Raises the change flag of this model and of every model whose save holds it (a floor's
    // building), so the next save tick writes.
    void markChanged() {
        for (BaseInfo* model = this; model != nullptr; model = model->changeOwner) {
            model->dirty = true;
        }
    }

    bool dirty = false;
    // The model whose save object holds this one, or null for a root of the save.
    BaseInfo* changeOwner = nullptr;
};
