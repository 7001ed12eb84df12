/*
 * Keeps one process-wide table of wordings and looks English texts up in it. A load parses JSON,
 * rebuilds the list of languages and fills one hash map per language, so tr needs a single lookup
 * in the map of the current one. English is entry 0 and its map stays empty, because an English
 * text is its own key. Every load returns the choice to English, so setLanguage has to come after
 * it.
 */
#include "core/Texts.h"

#include <rapidjson/document.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/base/FileUtils.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace texts {

namespace {

constexpr const char* kSource = "en";

struct Language {
    std::string code;
    std::string name;
    std::string font;
    // English text -> this language's wording
    std::unordered_map<std::string, std::string> words;
};

struct Table {
    std::vector<Language> languages;
    // Mirrors the codes of languages index for index, so languages() can hand out a plain list;
    // both vectors must grow together.
    std::vector<std::string> codes;
    std::size_t current = 0;  // index into languages; 0 is English
};

// The table starts without a single entry, not even English, so functions that need entry 0 check
// for that and call clearTable first.
Table& table() {
    static Table t;
    return t;
}

// Leaves English as the one language rather than nothing, which keeps index 0 valid. Clearing also
// destroys the wordings, so references obtained earlier from tr or language must not be kept
// across a load.
void clearTable() {
    Table& t = table();
    t.languages.clear();
    t.languages.push_back({kSource, "English", "", {}});
    t.codes.assign(1, kSource);
    t.current = 0;
}

// The pointer aims into the languages vector and goes stale once that vector grows or is cleared.
const Language* find(const std::string& code) {
    for (const Language& l : table().languages) {
        if (l.code == code) {
            return &l;
        }
    }
    return nullptr;
}

// A value that is not an object, a missing member and a non-string member all give an empty
// string, which callers treat as absent.
std::string member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) {
        return "";
    }
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

}  // namespace

bool loadTable(const std::string& json) {
    // Clearing comes before parsing, so a failed load ends with English alone instead of the
    // previous table.
    clearTable();
    rapidjson::Document doc;
    std::string error;
    if (!engine::json::parse(doc, json, &error) || !doc.IsObject()) {
        engine::log("Texts: the text table cannot be read (%s); every text stays English",
                    error.empty() ? "not an object" : error.c_str());
        return false;
    }
    Table& t = table();
    auto langs = doc.FindMember("languages");
    if (langs != doc.MemberEnd() && langs->value.IsObject()) {
        for (auto it = langs->value.MemberBegin(); it != langs->value.MemberEnd(); ++it) {
            const std::string code = it->name.GetString();
            if (code == kSource) {
                t.languages[0].name = member(it->value, "name").empty() ? t.languages[0].name
                                                                        : member(it->value, "name");
                continue;
            }
            // A repeated code keeps its first entry.
            if (code.empty() || find(code) != nullptr) {
                continue;
            }
            t.languages.push_back({code,
                                   member(it->value, "name"),
                                   code.empty() ? "" : "fonts/text-" + code + ".ttf",
                                   {}});
            t.codes.push_back(code);
        }
    }
    // Languages must be registered before this pass, since each row is searched only for their
    // codes; a column for an undeclared language is ignored.
    auto rows = doc.FindMember("texts");
    if (rows != doc.MemberEnd() && rows->value.IsObject()) {
        for (auto row = rows->value.MemberBegin(); row != rows->value.MemberEnd(); ++row) {
            if (!row->value.IsObject()) {
                continue;
            }
            const std::string english = row->name.GetString();
            for (std::size_t i = 1; i < t.languages.size(); ++i) {
                const std::string wording = member(row->value, t.languages[i].code.c_str());
                if (wording.empty()) {
                    continue;
                }
                // A wording that swaps "%d %s" into "%s %d" would make a printf call read its
                // arguments as the wrong types, so it is dropped and tr falls back to English.
                if (placeholders(wording) != placeholders(english)) {
                    engine::log(
                        "Texts: the %s wording of \"%s\" changes its placeholders; "
                        "shown in English",
                        t.languages[i].code.c_str(), english.c_str());
                    continue;
                }
                // emplace does not overwrite, so the first accepted wording of a repeated English
                // text wins.
                t.languages[i].words.emplace(english, wording);
            }
        }
    }
    return true;
}

bool loadShippedTable() {
    auto* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename("texts/texts.json");
    if (path.empty()) {
        clearTable();
        engine::log("Texts: texts/texts.json is missing; every text stays English");
        return false;
    }
    return loadTable(files->getStringFromFile(path));
}

const std::vector<std::string>& languages() {
    if (table().languages.empty()) {
        clearTable();
    }
    return table().codes;
}

std::string languageName(const std::string& code) {
    const Language* l = find(code);
    return l != nullptr && !l->name.empty() ? l->name : code;
}

std::string languageFont(const std::string& code) {
    const Language* l = find(code);
    return l != nullptr ? l->font : "";
}

bool setLanguage(const std::string& code) {
    Table& t = table();
    if (t.languages.empty()) {
        clearTable();
    }
    for (std::size_t i = 0; i < t.languages.size(); ++i) {
        if (t.languages[i].code == code) {
            t.current = i;
            return true;
        }
    }
    return false;
}

const std::string& language() {
    Table& t = table();
    if (t.languages.empty()) {
        clearTable();
    }
    return t.languages[t.current].code;
}

// May return the argument itself, so the result must not outlive the string passed in.
const std::string& tr(const std::string& english) {
    const Table& t = table();
    if (t.current == 0 || t.current >= t.languages.size()) {
        return english;
    }
    const auto& words = t.languages[t.current].words;
    auto it = words.find(english);
    return it != words.end() ? it->second : english;
}

// Cuts the name at the first separator and lowers it: "zh_CN.UTF-8" and "zh-Hans-CN" both become
// "zh". The comparison is exact, so only a lower-case table code without those separators can
// match.
std::string matchLanguage(const std::string& systemName) {
    std::string head;
    for (char c : systemName) {
        if (c == '-' || c == '_' || c == '.' || c == '@') {
            break;
        }
        head.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    for (const std::string& code : languages()) {
        if (code == head) {
            return code;
        }
    }
    return kSource;
}

std::string systemLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is set and not empty decides, even if its language is not in the
        // table; later ones are then not consulted.
        if (value != nullptr && *value != '\0') {
            return matchLanguage(value);
        }
    }
    return kSource;
}

// Joins the specifiers with flags, width and precision included: "%-5.2f of %d%%" gives
// "%-5.2f%d". Comparing two results therefore checks order and formatting as well as types.
std::string placeholders(const std::string& format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0123456789.lhz", format[j]) != nullptr) {
            ++j;
        }
        if (j < format.size() && format[j] != '%') {
            out += format.substr(i, j - i + 1);
        }
        // Resumes behind the character that ended the scan, so the second sign of "%%" is not
        // taken for the start of a new placeholder.
        i = j;
    }
    return out;
}

void resetForTest() {
    clearTable();
}

}  // namespace texts
