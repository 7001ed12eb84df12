#include "engine/base/Json.h"

#include <rapidjson/error/en.h>

namespace engine::json {

unsigned nestingDepth(const char* text, std::size_t size, unsigned limit) {
    unsigned depth = 0;
    unsigned deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > limit) {
                        return deepest;
                    }
                }
                break;
            case ']':
            case '}':
                if (depth > 0) {
                    --depth;
                }
                break;
            default:
                break;
        }
    }
    return deepest;
}

bool parse(rapidjson::Document& document, const char* text, std::size_t size, std::string* error,
           unsigned maxDepth) {
    if (text == nullptr) {
        text = "";
        size = 0;
    }
    if (nestingDepth(text, size, maxDepth) > maxDepth) {
        document.SetNull();
        if (error != nullptr) {
            *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        }
        return false;
    }
    document.Parse<rapidjson::kParseIterativeFlag>(text, size);
    if (document.HasParseError()) {
        if (error != nullptr) {
            *error = std::string(rapidjson::GetParseError_En(document.GetParseError())) +
                     " at offset " + std::to_string(document.GetErrorOffset());
        }
        document.SetNull();
        return false;
    }
    return true;
}

bool parse(rapidjson::Document& document, const std::string& text, std::string* error,
           unsigned maxDepth) {
    return parse(document, text.data(), text.size(), error, maxDepth);
}

}  // namespace engine::json
