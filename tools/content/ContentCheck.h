#pragma once

#include <string>
#include <vector>

namespace content {

// The faults of the table sources under `contentDir`/configures/, one readable line each; empty
// when the content is sound. Goes beyond loading: reachable building levels, recipe order,
// resident reductions, the texts the code uses, the new player's state and how the models load
// it. The pictures the tables name (goods, materials, collectibles, floors, roofs, badges,
// resident parts, sounds) are checked against the generated resource tree by
// tools/art/check_names.py, which the art_names test runs.
std::vector<std::string> checkContent(const std::string& contentDir);

// Enciphers every table source of `contentDir`/configures/ into `outDir`/configures/ with the
// data-file key, after validating its JSON. Returns the number of faults (0 on success).
int buildContent(const std::string& contentDir, const std::string& outDir);

// The deciphered text of a shipped table; false when the file cannot be read or deciphered.
bool decipherFile(const std::string& path, std::string& text);

}  // namespace content
