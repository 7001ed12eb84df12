#pragma once

#include <functional>
#include <string>
#include <vector>

// The save inspector: reads and writes the game's enciphered save files for support and
// debugging, and tells what the game would skip when it loads one.
namespace save_inspector {

// The save file's bytes to indented JSON. False (with a reason in `error`) for a file that does
// not decipher with `key` or is not JSON.
bool decipherToPretty(const std::string& bytes, const std::string& key, std::string& pretty,
                      std::string& error);

// Edited JSON back to save-file bytes: the text is checked, written compact and enciphered.
bool encipherJson(const std::string& json, const std::string& key, std::string& bytes,
                  std::string& error);

// Reads one table file ("config_floor.json") of a tables folder; plain JSON (the content
// sources) or enciphered (the built resource tree) both work.
std::string readTable(const std::string& folder, const std::string& name);

// Loads the tables of `folder`, then the save through the game's own load path, and lists every
// element the load skips or replaces, with the reason the game logs. Returns 0 when the save
// loads whole, 1 when something would be skipped, 2 when the file or the tables are unusable.
int checkSave(const std::string& bytes, const std::string& key, const std::string& tablesFolder,
              std::vector<std::string>& findings);

}  // namespace save_inspector
