#pragma once

#include <cerrno>
#include <cstdlib>
#include <map>

#include <rapidjson/document.h>

// Small readers for save objects. A save file comes from disk and may be damaged or older than
// the tables, so every reader checks the JSON type and every table lookup may miss.
namespace save_fields {

// The member `key` of an object, or null (also when `object` is not an object).
inline const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// A member name written as a decimal key ("20003"). Anything else (signs, blanks, letters, a
// value past 32 bits) is refused.
inline bool parseKey(const char* text, unsigned& out) {
    if (text == nullptr || *text < '0' || *text > '9') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFul) {
        return false;
    }
    out = static_cast<unsigned>(value);
    return true;
}

inline bool readInt(const rapidjson::Value& object, const char* key, int& out) {
    const rapidjson::Value* value = member(object, key);
    if (value == nullptr || !value->IsInt()) {
        return false;
    }
    out = value->GetInt();
    return true;
}

inline bool readUnsigned(const rapidjson::Value& object, const char* key, unsigned& out) {
    const rapidjson::Value* value = member(object, key);
    if (value == nullptr || !value->IsUint()) {
        return false;
    }
    out = value->GetUint();
    return true;
}

// The record under `key` of a configuration table, or null when the table (or the key) is
// missing.
template <class Record>
Record* findRecord(std::map<unsigned, Record>* table, unsigned key) {
    if (table == nullptr) {
        return nullptr;
    }
    auto found = table->find(key);
    return found == table->end() ? nullptr : &found->second;
}

// The key a new entry of a serial map gets: 0 for an empty map, else the largest key + 1.
template <class Map>
unsigned nextSerialKey(const Map& map) {
    return map.empty() ? 0u : map.rbegin()->first + 1u;
}

}  // namespace save_fields
