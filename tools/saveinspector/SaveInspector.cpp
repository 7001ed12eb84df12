/*
 * Converts save files between enciphered bytes and readable JSON, and reports what the game logs
 * while loading one. The two converters share the JSON parsing helper and the Models cipher calls.
 * checkSave goes further: it loads the tables through readTable, then feeds the save to the real
 * model loader while a log sink collects the lines that become findings. It works on the global
 * Configures and Models state, so it replaces the tables loaded before and leaves the models
 * cleared.
 */
#include "SaveInspector.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "component/core/Settings.h"
#include "component/crypto/AESCrypto.h"
#include "configures/Configures.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "models/Models.h"

namespace save_inspector {

namespace {

// A file that cannot be opened reads as an empty string, which readTable passes on as an empty
// table text.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// error is written only on a parse failure; checkSave relies on it staying empty for text that is
// JSON but not an object.
bool parseJson(const std::string& text, rapidjson::Document& document, std::string& error) {
    std::string reason;
    if (!engine::json::parse(document, text, &reason)) {
        error = "not JSON: " + reason;
        return false;
    }
    return true;
}

}  // namespace

bool decipherToPretty(const std::string& bytes, const std::string& key, std::string& pretty,
                      std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    // Tested ahead of the deciphering so that a cut-off file gets its own reason: 13 bytes are
    // refused here, 16 go on.
    if (bytes.size() % 8 != 0) {
        error = "the length " + std::to_string(bytes.size()) + " is not a multiple of 8";
        return false;
    }
    std::string text;
    if (!Models::decipherSave(bytes, text, key)) {
        error = "bad padding: a damaged file or another save key";
        return false;
    }
    rapidjson::Document document;
    // Wrong keys that happen to leave valid padding are normally caught here. Any JSON value
    // passes, not just an object, so odd content can still be looked at.
    if (!parseJson(text, document, error)) {
        return false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    document.Accept(writer);
    pretty.assign(buffer.GetString(), buffer.GetSize());
    pretty += '\n';
    return true;
}

bool encipherJson(const std::string& json, const std::string& key, std::string& bytes,
                  std::string& error) {
    rapidjson::Document document;
    if (!parseJson(json, document, error)) {
        return false;
    }
    // An array or a plain value is refused, since checkSave would call such a save unusable.
    if (!document.IsObject()) {
        error = "the save is not a JSON object";
        return false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // The compact writer drops the indentation of the edited text but keeps the order of the
    // members.
    document.Accept(writer);
    bytes = Models::encipherSave(std::string(buffer.GetString(), buffer.GetSize()), key);
    return true;
}

std::string readTable(const std::string& folder, const std::string& name) {
    const std::string bytes = readWhole(folder + "/" + name);
    std::size_t first = 0;
    // The cast matters: isspace is undefined for negative char values, which enciphered bytes can
    // produce.
    while (first < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[first]))) {
        ++first;
    }
    // The first visible character decides: an opening brace or bracket means plain JSON, and the
    // bytes are returned as they are, leading blanks included.
    if (first < bytes.size() && (bytes[first] == '{' || bytes[first] == '[')) {
        return bytes;
    }
    if (bytes.empty() || bytes.size() % 16 != 0) {
        return "";
    }
    const std::string& key = QN::settings::dataFileKey();
    // The output buffer is as long as the input; decode reports the real length in size, and the
    // resize below cuts the rest off.
    std::string text(bytes.size(), '\0');
    int size = 0;
    if (AESCrypto::decode(reinterpret_cast<const unsigned char*>(key.data()), 128,
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()),
                          reinterpret_cast<unsigned char*>(text.data()), size) == 0) {
        return "";
    }
    text.resize(static_cast<std::size_t>(size));
    return text;
}

// findings is appended to, not cleared, and the final result depends on it being empty, so the
// caller must pass an empty list to get 0 for a whole save.
int checkSave(const std::string& bytes, const std::string& key, const std::string& tablesFolder,
              std::vector<std::string>& findings) {
    std::string text;
    std::string error;
    if (bytes.empty() || !Models::decipherSave(bytes, text, key)) {
        findings.push_back(
            "the file does not decipher (empty, not whole blocks, or bad padding):"
            " the game would fall back to the backup or the default state");
        return 2;
    }
    rapidjson::Document document;
    if (!parseJson(text, document, error) || !document.IsObject()) {
        findings.push_back(error.empty() ? std::string("the save is not a JSON object") : error);
        findings.back() += ": the game would fall back to the backup or the default state";
        return 2;
    }
    std::vector<std::string> lines;
    // The sink holds a reference to the local lines, so each return below must be preceded by
    // resetting it.
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    const int tables = Configures::init([&tablesFolder](const std::string& path) {
        // Keeps the part after the last slash. Without a slash rfind gives npos, and npos + 1 is
        // 0, so the whole name is used.
        return readTable(tablesFolder, path.substr(path.rfind('/') + 1));
    });
    if (tables != 0) {
        engine::setLogSink({});
        for (const auto& line : lines) {
            findings.push_back("tables: " + line);
        }
        findings.push_back("the tables in " + tablesFolder + " do not load");
        return 2;
    }
    // Whatever a successful table load logged says nothing about the save and must not count
    // against it.
    lines.clear();
    for (const char* member : {"app", "user", "building", "order"}) {
        if (!document.HasMember(member)) {
            lines.push_back(std::string("no \"") + member + "\" member: it starts as new");
        }
    }
    // The load is run for its log lines alone; the models are cleared straight after it.
    Models::initWithDocument(document);
    Models::clear();
    engine::setLogSink({});
    findings.insert(findings.end(), lines.begin(), lines.end());
    return findings.empty() ? 0 : 1;
}

}  // namespace save_inspector
