/*
 * Holds the settings in a map that answers the reads, with a JSON file as its copy on disk.
 * reload() fills the map from the file, once in the constructor and again on request. Each setter
 * changes the map and then calls flush(), which writes the entire map out, so a change costs one
 * file write however small it is. An entry is either an integer or a string, and a read with the
 * other type gets the caller's default.
 */
#include "engine/base/UserDefault.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace engine {

UserDefault* UserDefault::getInstance() {
    // Built on the first call, and building it reads the file, so the writable path should be set
    // by then; reload() is there for a path that changes later.
    static UserDefault instance;
    return &instance;
}

UserDefault::UserDefault() {
    reload();
}

std::string UserDefault::getFilePath() const {
    return FileUtils::getInstance()->getWritablePath() + "UserDefault.json";
}

void UserDefault::reload() {
    // Cleared before the early returns below, so a missing or damaged file leaves an empty map
    // rather than the old values.
    values_.clear();
    const std::string path = getFilePath();
    FileUtils* files = FileUtils::getInstance();
    files->removeStaleTemporaries(path);
    if (!files->isFileExist(path)) {
        return;
    }
    const std::string text = files->getStringFromFile(path);
    rapidjson::Document document;
    std::string error;
    if (!json::parse(document, text, &error) || !document.IsObject()) {
        // Kept aside, not written over by the next change: what it held (advert counters,
        // stored versions) can still be looked at.
        const std::string aside = files->keepDamaged(path);
        log("UserDefault: %s is damaged (%s); %s%s; starting empty", path.c_str(),
            error.empty() ? "not an object" : error.c_str(),
            aside.empty() ? "left in place" : "kept as ", aside.c_str());
        return;
    }
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        Value value;
        // Only numbers that fit an int pass: 3000000000 or 1.5 is logged and skipped, and the next
        // flush() then writes the file without that entry.
        if (it->value.IsInt()) {
            value.isInt = true;
            value.integer = it->value.GetInt();
        } else if (it->value.IsString()) {
            value.text.assign(it->value.GetString(), it->value.GetStringLength());
        } else {
            log("UserDefault: ignoring \"%s\" in %s: neither an integer nor a string", key.c_str(),
                path.c_str());
            continue;
        }
        values_[key] = std::move(value);
    }
}

void UserDefault::flush() {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : values_) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        if (value.isInt) {
            writer.Int(value.integer);
        } else {
            writer.String(value.text.data(), static_cast<rapidjson::SizeType>(value.text.size()));
        }
    }
    writer.EndObject();
    const std::string path = getFilePath();
    // A failed write is only logged. The new value stays in memory, and the next change tries
    // again with the full map.
    if (!FileUtils::getInstance()->writeStringToFile(
            std::string(buffer.GetString(), buffer.GetSize()), path)) {
        log("UserDefault: could not save %s", path.c_str());
    }
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    // No conversion between types: a key holding the string "5" gives defaultValue here.
    return it != values_.end() && it->second.isInt ? it->second.integer : defaultValue;
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    // Creates the entry if needed; the lines after it also reset the string half, since a key may
    // change its type.
    Value& stored = values_[key];
    stored.isInt = true;
    stored.integer = value;
    stored.text.clear();
    flush();
}

std::string UserDefault::getStringForKey(const std::string& key,
                                         const std::string& defaultValue) const {
    auto it = values_.find(key);
    return it != values_.end() && !it->second.isInt ? it->second.text : defaultValue;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    Value& stored = values_[key];
    stored.isInt = false;
    stored.integer = 0;
    stored.text = value;
    flush();
}

void UserDefault::deleteValueForKey(const std::string& key) {
    // Deleting an unknown key writes nothing.
    if (values_.erase(key) != 0) {
        flush();
    }
}

}  // namespace engine
