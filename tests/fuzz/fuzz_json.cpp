// JSON helpers on arbitrary bytes: parse, then read members of every kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "utils/JsonUtils.h"

// Parses the input and runs the typed getters over the document and its first member's value, so
// they meet absent keys, members of another kind and values that are not objects.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document doc;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!JsonUtils::parseFromString(doc, text)) {
        return 0;
    }
    const rapidjson::Value* values[] = {&doc, nullptr};
    if (doc.IsObject() && doc.MemberCount() > 0) {
        // For {"a":[1]} this is the array, so the getters below also run on a value without
        // members. An empty or non-object document leaves the slot null, and the loop skips it.
        values[1] = &doc.MemberBegin()->value;
    }
    for (const rapidjson::Value* value : values) {
        if (value == nullptr) {
            continue;
        }
        if (value->IsObject()) {
            for (auto it = value->MemberBegin(); it != value->MemberEnd(); ++it) {
                const char* name = it->name.GetString();
                JsonUtils::getString(*value, name, "");
                JsonUtils::getInt(*value, name, 0);
                JsonUtils::getDouble(*value, name, 0.0);
            }
        }
        JsonUtils::getString(*value, "", "");
        JsonUtils::getInt(*value, "a", 0);
        JsonUtils::getDouble(*value, "a", 0.0);
    }
    return 0;
}
