#pragma once

// A model's saved members, listed once: the name in the file, its type and meaning (the rows of
// the model's table in docs/formats/save.md, which a test holds against this list), how the
// member is written and how a value found under that name is read — a reader checks the JSON
// type itself and keeps what the model had for an odd value. Writing puts the members in the
// list's order; reading (`read` or `readInTurn`, as the model has always read) hands each
// member found to the entry of its name.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "models/SaveFields.h"

namespace save_members {

using Allocator = rapidjson::Document::AllocatorType;

// `Read` is what a reader fills: the model itself, or a small record of what the file said
// when the model takes the values only once they are all known (a key to look up first).
template <class Model, class Read = Model>
struct Member {
    std::string_view name;
    std::string_view type;
    std::string_view meaning;
    void (*write)(Model& model, rapidjson::Value& object, Allocator& allocator);
    // Null for a member another member's reader stands for (written for the reader's sake).
    void (*read)(Read& target, const rapidjson::Value& value);
};

// Adds `value` to `object` under a member's name (the name is the list's own string).
inline void add(rapidjson::Value& object, std::string_view name, rapidjson::Value value,
                Allocator& allocator) {
    object.AddMember(rapidjson::Value(rapidjson::StringRef(
                         name.data(), static_cast<rapidjson::SizeType>(name.size()))),
                     value, allocator);
}

// Adds the members to `object` in the list's order (a writer may add nothing: a member only
// some states have).
template <class Model, class Read, std::size_t N>
void writeInto(Model& model, const Member<Model, Read> (&members)[N], rapidjson::Value& object,
               Allocator& allocator) {
    for (const Member<Model, Read>& member : members) {
        member.write(model, object, allocator);
    }
}

template <class Model, class Read, std::size_t N>
rapidjson::Value write(Model& model, const Member<Model, Read> (&members)[N],
                       Allocator& allocator) {
    rapidjson::Value object(rapidjson::kObjectType);
    writeInto(model, members, object, allocator);
    return object;
}

// Hands every member of the object to the entry of its name, in the file's order (a name
// written twice: the later one is what stays).
template <class Read, class Model, std::size_t N>
void read(Read& target, const Member<Model, Read> (&members)[N], const rapidjson::Value& object) {
    if (!object.IsObject()) {
        return;
    }
    for (auto found = object.MemberBegin(); found != object.MemberEnd(); ++found) {
        for (const Member<Model, Read>& member : members) {
            if (save_fields::nameIs(found->name, member.name)) {
                if (member.read != nullptr) {
                    member.read(target, found->value);
                }
                break;
            }
        }
    }
}

// Hands each entry the first member of its name, in the list's order, so a reader may rely on
// the ones listed before it (the factory's queue before the job in production).
template <class Read, class Model, std::size_t N>
void readInTurn(Read& target, const Member<Model, Read> (&members)[N],
                const rapidjson::Value& object) {
    std::array<const rapidjson::Value*, N> found{};
    if (!object.IsObject()) {
        return;
    }
    for (auto entry = object.MemberBegin(); entry != object.MemberEnd(); ++entry) {
        for (std::size_t i = 0; i < N; ++i) {
            if (save_fields::nameIs(entry->name, members[i].name)) {
                if (found[i] == nullptr) {
                    found[i] = &entry->value;
                }
                break;
            }
        }
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (found[i] != nullptr && members[i].read != nullptr) {
            members[i].read(target, *found[i]);
        }
    }
}

// The list as the rows of a Markdown table: | `"name"` | type | meaning |.
template <class Model, class Read, std::size_t N>
std::string table(const Member<Model, Read> (&members)[N]) {
    std::string rows;
    for (const Member<Model, Read>& member : members) {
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
