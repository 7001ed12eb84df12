#pragma once

// A model's saved members, listed once: the name in the file, its type and meaning (the rows of
// the model's table in docs/formats/save.md, which a test holds against this list), how the
// member is written and how a value found under that name is read — a reader checks the JSON
// type itself and keeps what the model had for an odd value. Writing puts the members in the
// list's order; reading hands every member of the object to the entry of its name, in the
// file's order (a name written twice: the later one is what stays).

#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "models/SaveFields.h"

namespace save_members {

using Allocator = rapidjson::Document::AllocatorType;

template <class Model>
struct Member {
    std::string_view name;
    std::string_view type;
    std::string_view meaning;
    void (*write)(Model& model, rapidjson::Value& object, Allocator& allocator);
    void (*read)(Model& model, const rapidjson::Value& value);
};

// Adds `value` to `object` under a member's name (the name is the list's own string).
inline void add(rapidjson::Value& object, std::string_view name, rapidjson::Value value,
                Allocator& allocator) {
    object.AddMember(rapidjson::Value(rapidjson::StringRef(
                         name.data(), static_cast<rapidjson::SizeType>(name.size()))),
                     value, allocator);
}

template <class Model, std::size_t N>
rapidjson::Value write(Model& model, const Member<Model> (&members)[N], Allocator& allocator) {
    rapidjson::Value object(rapidjson::kObjectType);
    for (const Member<Model>& member : members) {
        member.write(model, object, allocator);
    }
    return object;
}

template <class Model, std::size_t N>
void read(Model& model, const Member<Model> (&members)[N], const rapidjson::Value& object) {
    if (!object.IsObject()) {
        return;
    }
    for (auto found = object.MemberBegin(); found != object.MemberEnd(); ++found) {
        for (const Member<Model>& member : members) {
            if (save_fields::nameIs(found->name, member.name)) {
                member.read(model, found->value);
                break;
            }
        }
    }
}

// The list as the rows of a Markdown table: | `"name"` | type | meaning |.
template <class Model, std::size_t N>
std::string table(const Member<Model> (&members)[N]) {
    std::string rows;
    for (const Member<Model>& member : members) {
        rows += "| `\"";
        rows += member.name;
        rows += "\"` | ";
        rows += member.type;
        rows += " | ";
        rows += member.meaning;
        rows += " |\n";
    }
    return rows;
}

}  // namespace save_members
