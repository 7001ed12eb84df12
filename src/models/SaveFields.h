#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>

#include <rapidjson/document.h>

// Small readers for save objects. A save file comes from disk and may be damaged or older than
// the tables, so every reader checks the JSON type and every table lookup may miss.
namespace save_fields {

// Whether a member name is `text`: the lengths first, so most names are told apart without
// reading their characters.
inline bool nameIs(const rapidjson::Value& name, std::string_view text) {
    return name.GetStringLength() == text.size() &&
           std::memcmp(name.GetString(), text.data(), text.size()) == 0;
}

// The first member `key` of an object, or null (also when `object` is not an object).
inline const rapidjson::Value* member(const rapidjson::Value& object, std::string_view key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    for (auto found = object.MemberBegin(); found != object.MemberEnd(); ++found) {
        if (nameIs(found->name, key)) {
            return &found->value;
        }
    }
    return nullptr;
}

// The members `names` of an object, found in one walk over it: element i is the first member
// named names[i], or null (all null when `object` is not an object).
template <std::size_t N>
std::array<const rapidjson::Value*, N> members(const rapidjson::Value& object,
                                               const std::string_view (&names)[N]) {
    std::array<const rapidjson::Value*, N> found{};
    if (!object.IsObject()) {
        return found;
    }
    for (auto entry = object.MemberBegin(); entry != object.MemberEnd(); ++entry) {
        for (std::size_t i = 0; i < N; ++i) {
            if (nameIs(entry->name, names[i])) {
                if (found[i] == nullptr) {
                    found[i] = &entry->value;
                }
                break;
            }
        }
    }
    return found;
}

// A member name written as a decimal key ("20003"). Anything else (signs, blanks, letters, a
// value past 32 bits) is refused.
inline bool parseKey(const char* text, unsigned& out) {
    if (text == nullptr || *text < '0' || *text > '9') {
        return false;
    }
    std::uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<unsigned>(*text - '0');
        if (value > 0xFFFFFFFFull) {
            return false;
        }
    }
    if (*text != '\0') {
        return false;
    }
    out = static_cast<unsigned>(value);
    return true;
}

// Reads an integer (or an unsigned) found by member or members: false, leaving `out` as it
// was, when it is missing or of another type.
inline bool readInt(const rapidjson::Value* value, int& out) {
    if (value == nullptr || !value->IsInt()) {
        return false;
    }
    out = value->GetInt();
    return true;
}

inline bool readUnsigned(const rapidjson::Value* value, unsigned& out) {
    if (value == nullptr || !value->IsUint()) {
        return false;
    }
    out = value->GetUint();
    return true;
}

inline bool readInt(const rapidjson::Value& object, std::string_view key, int& out) {
    return readInt(member(object, key), out);
}

inline bool readUnsigned(const rapidjson::Value& object, std::string_view key, unsigned& out) {
    return readUnsigned(member(object, key), out);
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
