/*
 * Builds the collection room from the configuration table and keeps a free list of pointers to the
 * collectibles that can still be drawn as rewards. The lists in the field map own the
 * collectibles, and the free list only points into them, so those lists must not reallocate or be
 * rebuilt while a pointer is in use. Loading builds the full room first, then lays the saved flags
 * over it and derives the free list again. Drawing takes a collectible off the free list, and
 * marking it received is a separate, later step.
 */
#include "models/CollectionRoomInfo.h"

#include <string>

#include "configures/Configures.h"
#include "core/Utils.h"
#include "engine/base/Log.h"
#include "models/SaveFields.h"

// Safe to repeat for the room itself, but clearing the map destroys the old collectibles, so
// pointers handed out before the call must be dropped.
void CollectionRoomInfo::initWithConfigure(unsigned floorNumber, FloorConfigure* record) {
    BaseFloorInfo::initWithConfigure(floorNumber, record);
    activated = true;
    fields.clear();
    uncollected.clear();
    if (Configures::collection == nullptr) {
        return;
    }
    std::size_t count = 0;
    for (const auto& entry : *Configures::collection) {
        count += entry.second.stuff.size();
    }
    // Only spares reallocations of the pointer list; unlike the reserve on each field's list
    // below, correctness does not hang on it.
    uncollected.reserve(count);
    for (auto& [fieldKey, field] : *Configures::collection) {
        auto& list = fields[fieldKey];
        // This reserve is essential: the next loop stores the address of each new element, and
        // growth past the capacity would move the elements and leave those addresses dangling.
        list.reserve(field.stuff.size());
        for (unsigned key : field.stuff) {
            uncollected.push_back(&list.emplace_back(&field, key));
        }
    }
}

const save_members::Member<CollectionRoomInfo> CollectionRoomInfo::kSaveMembers[1] = {
    {"fields", "object",
     "one member per field, named by the field key in decimal: an array of collectible objects "
     "in the field's order",
     [](CollectionRoomInfo& room, rapidjson::Value& o, save_members::Allocator& a) {
         rapidjson::Value saved(rapidjson::kObjectType);
         for (auto& [fieldKey, list] : room.fields) {
             rapidjson::Value elements(rapidjson::kArrayType);
             for (auto& collection : list) {
                 elements.PushBack(collection.getJsonValue(a), a);
             }
             const std::string name = std::to_string(fieldKey);
             // The name is copied with the allocator because the local string dies at the end of
             // this pass, before the document is used.
             saved.AddMember(rapidjson::Value(name.c_str(), a), elements, a);
         }
         save_members::add(o, "fields", std::move(saved), a);
     },
     [](CollectionRoomInfo& room, const rapidjson::Value& saved) {
         if (!saved.IsObject()) {
             return;
         }
         for (auto entry = saved.MemberBegin(); entry != saved.MemberEnd(); ++entry) {
             unsigned fieldKey = 0;
             auto field = room.fields.end();
             // A name that is not a valid key leaves the iterator at the end, so it takes the same
             // skip path as a field missing from the table.
             if (save_fields::parseKey(entry->name.GetString(), fieldKey)) {
                 field = room.fields.find(fieldKey);
             }
             if (field == room.fields.end() || !entry->value.IsArray()) {
                 engine::log("Collection room: field \"%s\" skipped", entry->name.GetString());
                 continue;
             }
             auto& list = field->second;
             const auto& elements = entry->value.GetArray();
             for (rapidjson::SizeType i = 0; i < elements.Size(); ++i) {
                 const rapidjson::Value& element = elements[i];
                 CollectionInfo* target = nullptr;
                 unsigned key = 0;
                 // The collectible's key finds it; a collectible without one goes by position.
                 if (save_fields::readUnsigned(element, "key", key)) {
                     // The scan has no early exit, so if a key occurred twice in the list, the
                     // last match would be taken.
                     for (auto& collection : list) {
                         if (collection.key == key) {
                             target = &collection;
                         }
                     }
                 } else if (i < list.size()) {
                     target = &list[i];
                 }
                 if (target == nullptr) {
                     engine::log("Collection room: collectible %u of field %u skipped", key,
                                 fieldKey);
                     continue;
                 }
                 target->initWithJson(element);
             }
         }
     }},
};

int CollectionRoomInfo::initWithJson(const rapidjson::Value& value) {
    const int result = BaseFloorInfo::initWithJson(value);
    if (configure == nullptr) {
        // No record: the room is still built from the collection table.
        initWithConfigure(number, nullptr);
    }
    save_members::readInTurn(*this, kSaveMembers, value);
    // Has to follow the member reading, since the free list built by the configuration step still
    // holds every collectible, including those just marked received.
    rebuildUncollected();
    return result;
}

void CollectionRoomInfo::rebuildUncollected() {
    uncollected.clear();
    for (auto& [fieldKey, list] : fields) {
        for (auto& collection : list) {
            if (!collection.received) {
                uncollected.push_back(&collection);
            }
        }
    }
}

rapidjson::Value CollectionRoomInfo::getJsonValue(Allocator& allocator) {
    rapidjson::Value value = BaseFloorInfo::getJsonValue(allocator);
    save_members::writeInto(*this, kSaveMembers, value, allocator);
    return value;
}

// Scans the fields in ascending key order and returns the first match; the pointer stays owned by
// the room.
CollectionInfo* CollectionRoomInfo::getCollection(unsigned key) {
    for (auto& [fieldKey, list] : fields) {
        for (auto& collection : list) {
            if (collection.key == key) {
                return &collection;
            }
        }
    }
    return nullptr;
}

bool CollectionRoomInfo::isFieldGetAll(unsigned fieldKey) const {
    auto field = fields.find(fieldKey);
    if (field == fields.end()) {
        return false;
    }
    for (const auto& collection : field->second) {
        if (!collection.received) {
            return false;
        }
    }
    return true;
}

float CollectionRoomInfo::getAddtionForCoinOrder() const {
    float sum = 0.0f;
    for (const auto& [fieldKey, list] : fields) {
        // A partly complete field adds nothing: with bonuses 0.1 and 0.2 and only the second field
        // complete, the sum is 0.2.
        if (!isFieldGetAll(fieldKey)) {
            continue;
        }
        const CollectionFieldConfigure* field =
            save_fields::findRecord(Configures::collection, fieldKey);
        if (field != nullptr) {
            sum += field->buff;
        }
    }
    return sum;
}

std::vector<CollectionInfo*> CollectionRoomInfo::getRandomUncollectedCollections(unsigned count) {
    std::vector<CollectionInfo*> drawn;
    // The emptiness test also protects the bound below, as size() - 1 would wrap on an empty list.
    while (drawn.size() < count && !uncollected.empty()) {
        const unsigned i = Utils::getRandomNumber(0, static_cast<unsigned>(uncollected.size() - 1));
        drawn.push_back(uncollected[i]);
        // The last entry fills the gap, which avoids shifting the rest: drawing index 1 from A, B,
        // C, D leaves A, D, C.
        uncollected[i] = uncollected.back();
        uncollected.pop_back();
    }
    return drawn;
}

// Leaves the free list alone, as drawn collectibles are already off it. One that was drawn but
// never marked received becomes free again at the next rebuild.
void CollectionRoomInfo::receiveCollection(const std::vector<CollectionInfo*>& list) {
    markChanged();
    for (CollectionInfo* collection : list) {
        if (collection != nullptr) {
            collection->received = true;
        }
    }
}
