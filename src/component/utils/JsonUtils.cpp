/*
 * Reads single members of JSON objects with a fallback, appends members, and turns documents into
 * text and back. The getters look a member up through findMember and then test its stored type,
 * without converting between types. The add methods first ask canAddTo, which logs and refuses a
 * value that is not an object or a null name. They allocate from the given document, so `object`
 * should belong to that document and must not outlive it.
 */
#include "utils/JsonUtils.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace {

const rapidjson::Value* findMember(const rapidjson::Value& value, const char* name) {
    // RapidJSON asserts when FindMember is called on a value that is not an object, so the type is
    // tested first.
    if (!value.IsObject() || name == nullptr) {
        return nullptr;
    }
    auto it = value.FindMember(name);
    return it == value.MemberEnd() ? nullptr : &it->value;
}

bool canAddTo(const rapidjson::Value& object, const char* name) {
    if (object.IsObject() && name != nullptr) {
        return true;
    }
    engine::log("JsonUtils: cannot add member \"%s\" to a value that is not an object",
                name != nullptr ? name : "");
    return false;
}

}  // namespace

std::string JsonUtils::getString(const rapidjson::Value& value, const char* name,
                                 const std::string& defaultValue) {
    const rapidjson::Value* member = findMember(value, name);
    if (member == nullptr || !member->IsString()) {
        return defaultValue;
    }
    // Passing the length keeps text that contains zero characters whole.
    return std::string(member->GetString(), member->GetStringLength());
}

int JsonUtils::getInt(const rapidjson::Value& value, const char* name, int defaultValue) {
    const rapidjson::Value* member = findMember(value, name);
    // 3 is returned, while "3", 3.0 and 3000000000 give the default: a string, a floating-point
    // number and a value beyond int.
    return member != nullptr && member->IsInt() ? member->GetInt() : defaultValue;
}

double JsonUtils::getDouble(const rapidjson::Value& value, const char* name, double defaultValue) {
    const rapidjson::Value* member = findMember(value, name);
    return member != nullptr && member->IsDouble() ? member->GetDouble() : defaultValue;
}

void JsonUtils::addNode(rapidjson::Document& document, rapidjson::Value& object, const char* name,
                        rapidjson::Value& node) {
    if (!canAddTo(object, name)) {
        return;
    }
    object.AddMember(rapidjson::StringRef(name), node, document.GetAllocator());
}

void JsonUtils::addString(rapidjson::Document& document, rapidjson::Value& object, const char* name,
                          const std::string& text) {
    if (!canAddTo(object, name)) {
        return;
    }
    // The characters go into the document's own pool, because `text` may be gone before the
    // document is written out. The explicit size keeps zero characters inside it.
    rapidjson::Value copy(text.data(), static_cast<rapidjson::SizeType>(text.size()),
                          document.GetAllocator());
    object.AddMember(rapidjson::StringRef(name), copy, document.GetAllocator());
}

void JsonUtils::addInt(rapidjson::Document& document, rapidjson::Value& object, const char* name,
                       int number) {
    if (!canAddTo(object, name)) {
        return;
    }
    // The number is held in the value itself, so no copy has to be made first as in addString.
    object.AddMember(rapidjson::StringRef(name), number, document.GetAllocator());
}

void JsonUtils::addDouble(rapidjson::Document& document, rapidjson::Value& object, const char* name,
                          double number) {
    if (!canAddTo(object, name)) {
        return;
    }
    // An infinity or NaN is accepted here, but makes parseToString fail later.
    object.AddMember(rapidjson::StringRef(name), number, document.GetAllocator());
}

std::string JsonUtils::parseToString(const rapidjson::Document& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!document.Accept(writer)) {
        // Only non-finite numbers stop the writer; what was written so far is not valid JSON.
        engine::log("JsonUtils: document holds a value JSON cannot express");
        // The partial text is discarded. No valid document has empty text, so callers can take ""
        // as failure.
        return std::string();
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool JsonUtils::parseFromString(rapidjson::Document& document, const std::string& text) {
    return engine::json::parse(document, text);
}
