#pragma once

#include <string>
#include <vector>

namespace content {

// The faults of the table sources under `contentDir`/configures/, one readable line each; empty
// when the content is sound. Goes beyond loading: reachable building levels, recipe order,
// resident reductions, the texts the code uses, the new player's state.
std::vector<std::string> checkContent(const std::string& contentDir);

// Enciphers every table source of `contentDir`/configures/ into `outDir`/configures/ with the
// data-file key, after validating its JSON. Returns the number of faults (0 on success).
int buildContent(const std::string& contentDir, const std::string& outDir);

// The deciphered text of a shipped table; false when the file cannot be read or deciphered.
bool decipherFile(const std::string& path, std::string& text);

}  // namespace content
