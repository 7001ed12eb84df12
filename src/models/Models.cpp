#include "models/Models.h"

#include <initializer_list>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "component/core/Settings.h"
#include "component/crypto/ConfigLoader.h"
#include "component/crypto/DESCrypto.h"
#include "core/Utils.h"
#include "engine/base/Log.h"
#include "models/AppInfo.h"
#include "models/BuildingInfo.h"
#include "models/OrderFactoryInfo.h"
#include "models/UserInfo.h"

AppInfo* Models::app = nullptr;
UserInfo* Models::user = nullptr;
BuildingInfo* Models::building = nullptr;
OrderFactoryInfo* Models::order = nullptr;

namespace {

int skipCounter = 0;

// The DES key: the first 8 bytes of the key text, zero-filled when it is shorter.
std::vector<unsigned char> desKey(const std::string& key) {
    std::vector<unsigned char> bytes(8, 0);
    for (std::size_t i = 0; i < bytes.size() && i < key.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(key[i]);
    }
    return bytes;
}

const rapidjson::Value& memberOrEmpty(const rapidjson::Value& document, const char* name) {
    static const rapidjson::Value empty(rapidjson::kObjectType);
    if (!document.IsObject()) {
        return empty;
    }
    auto found = document.FindMember(name);
    return found != document.MemberEnd() ? found->value : empty;
}

}  // namespace

int Models::skipCount() {
    return skipCounter;
}

void Models::resetSkipCount() {
    skipCounter = 0;
}

std::string Models::encipherSave(const std::string& text) {
    return encipherSave(text, QN::settings::saveKey());
}

std::string Models::encipherSave(const std::string& text, const std::string& key) {
    const std::vector<unsigned char> keyBytes = desKey(key);
    // The cipher needs up to one block more than the text; the rest is headroom.
    std::vector<unsigned char> output(text.size() + 128);
    int outputSize = 0;
    DESCrypto::encode(keyBytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()), output.data(), outputSize);
    return std::string(reinterpret_cast<const char*>(output.data()),
                       static_cast<std::size_t>(outputSize));
}

bool Models::decipherSave(const std::string& bytes, std::string& text) {
    return decipherSave(bytes, text, QN::settings::saveKey());
}

bool Models::decipherSave(const std::string& bytes, std::string& text, const std::string& key) {
    text.clear();
    if (bytes.empty()) {
        return false;
    }
    const std::vector<unsigned char> keyBytes = desKey(key);
    std::vector<unsigned char> output(bytes.size() + 1, 0);
    int outputSize = 0;
    const int ok =
        DESCrypto::decode(keyBytes.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()), output.data(), outputSize, true);
    if (ok == 0 || outputSize < 0 || static_cast<std::size_t>(outputSize) > bytes.size()) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(output.data()), static_cast<std::size_t>(outputSize));
    return true;
}

void Models::parseLocalSave(rapidjson::Document*& document, const char* name) {
    document = nullptr;
    const engine::Data data = Utils::readResource(FilePathWritable, name);
    if (data.isNull()) {
        return;
    }
    std::string text;
    if (!decipherSave(data.toString(), text)) {
        engine::log("Save: %s cannot be deciphered", name);
        return;
    }
    auto* parsed = new rapidjson::Document();
    parsed->Parse(text.c_str(), text.size());
    if (parsed->HasParseError() || !parsed->IsObject()) {
        engine::log("Save: %s is not a JSON object", name);
        delete parsed;
        return;
    }
    document = parsed;
}

int Models::init() {
    rapidjson::Document* document = nullptr;
    parseLocalSave(document, kSaveFile);
    if (document == nullptr) {
        parseLocalSave(document, kBackupFile);
    }
    if (document == nullptr) {
        const std::string text = QN::ConfigLoader::loadFileForString(kDefaultStateFile);
        document = new rapidjson::Document();
        document->Parse(text.c_str(), text.size());
        if (document->HasParseError() || !document->IsObject()) {
            engine::log("Save: no default state, starting empty");
            document->SetObject();
        }
    }
    initWithDocument(*document);
    delete document;
    return 0;
}

int Models::initWithDocument(const rapidjson::Value& document) {
    clear();
    app = new AppInfo();
    auto found = document.IsObject() ? document.FindMember("app") : document.MemberEnd();
    if (document.IsObject() && found != document.MemberEnd()) {
        app->initWithJson(found->value);
    }
    user = new UserInfo();
    user->initWithJson(memberOrEmpty(document, "user"));
    building = new BuildingInfo();
    building->initWithJson(memberOrEmpty(document, "building"));
    order = new OrderFactoryInfo();
    order->initWithJson(memberOrEmpty(document, "order"));
    return 0;
}

std::string Models::buildSaveText() {
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    document.AddMember(
        "app",
        app != nullptr ? app->getJsonValue(allocator) : rapidjson::Value(rapidjson::kObjectType),
        allocator);
    document.AddMember(
        "user",
        user != nullptr ? user->getJsonValue(allocator) : rapidjson::Value(rapidjson::kObjectType),
        allocator);
    document.AddMember("building",
                       building != nullptr ? building->getJsonValue(allocator)
                                           : rapidjson::Value(rapidjson::kObjectType),
                       allocator);
    document.AddMember("order",
                       order != nullptr ? order->getJsonValue(allocator)
                                        : rapidjson::Value(rapidjson::kObjectType),
                       allocator);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

int Models::save() {
    const bool changed = (app != nullptr && app->dirty) || (user != nullptr && user->dirty) ||
                         (building != nullptr && building->dirty) ||
                         (order != nullptr && order->dirty);
    if (!changed && skipCounter <= kUnchangedSaveLimit) {
        ++skipCounter;
        return 0;
    }
    const std::string text = buildSaveText();
    const std::string bytes = encipherSave(text);
    Utils::renameResource(FilePathWritable, kSaveFile, kBackupFile);
    Utils::saveResource(FilePathWritable, kSaveFile, engine::Data(bytes.data(), bytes.size()));
    for (BaseInfo* model : std::initializer_list<BaseInfo*>{app, user, building, order}) {
        if (model != nullptr) {
            model->dirty = false;
        }
    }
    skipCounter = 0;
    return 0;
}

int Models::clear() {
    delete order;
    order = nullptr;
    delete building;
    building = nullptr;
    delete user;
    user = nullptr;
    delete app;
    app = nullptr;
    return 0;
}
