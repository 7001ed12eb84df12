#pragma once

#include <string>
#include <vector>

// The game's words in every language it ships. The source language is English: the tables, the
// layouts and the code hold English texts, and the text table ("texts/texts.json", built from
// content/texts/texts.json) gives each English text its wording in the other languages, one
// column per language. A text without a wording in the chosen language is shown in English.
namespace texts {

// Reads a text table; false (with a log line) when the text is not one, and the table is then
// empty: every text stays English.
bool loadTable(const std::string& json);
// Reads "texts/texts.json" through the search paths.
bool loadShippedTable();

// The languages of the table, English first.
const std::vector<std::string>& languages();
// The language's own name for itself ("English", "简体中文"); the code when it has none.
std::string languageName(const std::string& code);
// The font the language's glyphs are set in, in the resource tree; empty for English.
std::string languageFont(const std::string& code);

// Shows every text in `code`; false and nothing changes when the table has no such language.
bool setLanguage(const std::string& code);
const std::string& language();

// The current language's wording of an English text, or the text itself.
const std::string& tr(const std::string& english);

// The language of the table that best matches a system's language name ("zh_CN.UTF-8",
// "zh-Hans-CN", "en-GB"); English when none does.
std::string matchLanguage(const std::string& systemName);
// The desktop's language from the locale environment (LC_ALL, LC_MESSAGES, LANG), matched.
std::string systemLanguage();

// Placeholders of a printf format in order ("%d", "%s", "%%" left out): each wording must keep
// those of its English text.
std::string placeholders(const std::string& format);

// Tests only: an empty table, English.
void resetForTest();

}  // namespace texts
