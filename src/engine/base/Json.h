#pragma once

#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace engine::json {

// Deeper nesting than this is refused: no file or message of ours comes near it, and everything
// that walks a document afterwards (writers, copies, the layout and animation builders) recurses.
constexpr unsigned kMaxDepth = 256;

// Parses JSON text of outside origin: iteratively (no recursion on the parser's side), refusing
// it as soon as it nests deeper than `maxDepth`, within the same single pass. On failure the
// document is left null and `error` (when given) holds a short reason with the offset.
bool parse(rapidjson::Document& document, const char* text, std::size_t size,
           std::string* error = nullptr, unsigned maxDepth = kMaxDepth);
bool parse(rapidjson::Document& document, const std::string& text, std::string* error = nullptr,
           unsigned maxDepth = kMaxDepth);

}  // namespace engine::json
