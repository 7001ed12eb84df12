#pragma once

#include <string>

#include <rapidjson/document.h>

// Helpers over RapidJSON documents (UTF-8, memory-pool allocator). The getters never fail: any
// missing member or member of another type gives the caller's default.
class JsonUtils {
  public:
    // The member's text when `value` is an object and the member is a string.
    static std::string getString(const rapidjson::Value& value, const char* name,
                                 const std::string& defaultValue);
    // The member when `value` is an object and the member is an integer that fits an int.
    static int getInt(const rapidjson::Value& value, const char* name, int defaultValue);
    // The member when `value` is an object and the member is stored as a floating-point number;
    // an integer member gives the default.
    static double getDouble(const rapidjson::Value& value, const char* name, double defaultValue);

    // Append a member to `object` (never merged with an existing member of the same name). The
    // name is referenced, not copied: it must outlive the document (pass string literals).
    // `node` is moved into the object and left null. Nothing happens when `object` is not an
    // object.
    static void addNode(rapidjson::Document& document, rapidjson::Value& object, const char* name,
                        rapidjson::Value& node);
    static void addString(rapidjson::Document& document, rapidjson::Value& object, const char* name,
                          const std::string& text);  // copies the text
    static void addInt(rapidjson::Document& document, rapidjson::Value& object, const char* name,
                       int number);
    static void addDouble(rapidjson::Document& document, rapidjson::Value& object, const char* name,
                          double number);

    // Compact JSON text (no blanks, no line breaks).
    static std::string parseToString(const rapidjson::Document& document);
    // Parses `text` into `document`; true when there was no parse error. Nesting depth is not
    // limited by the call stack.
    static bool parseFromString(rapidjson::Document& document, const std::string& text);
};
