#pragma once

#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace engine::json {

// Deeper nesting than this is refused: no file or message of ours comes near it, and everything
// that walks a document afterwards (writers, copies, the layout and animation builders) recurses.
constexpr unsigned kMaxDepth = 256;

// The deepest nesting of arrays and objects in a JSON text (strings skipped), counted without
// recursion; it stops counting once `limit` is passed.
unsigned nestingDepth(const char* text, std::size_t size, unsigned limit = kMaxDepth);

// Parses JSON text of outside origin: iteratively (no recursion on the parser's side) and only
// when it is nested no deeper than `maxDepth`. On failure the document is left null and `error`
// (when given) holds a short reason with the offset.
bool parse(rapidjson::Document& document, const char* text, std::size_t size,
           std::string* error = nullptr, unsigned maxDepth = kMaxDepth);
bool parse(rapidjson::Document& document, const std::string& text, std::string* error = nullptr,
           unsigned maxDepth = kMaxDepth);

}  // namespace engine::json
