#pragma once

#include <array>
#include <cstdint>
#include <string>

// Every cipher key and service address of the system, in one place. Each value is fixed at build
// time (CMake cache variables, see docs/settings.md); logic reads them from here and never holds
// a key or a host of its own.
namespace QN::settings {

// The save file's DES key text (its first 8 bytes form the key). 15 ASCII digits by default.
const std::string& saveKey();

// The 16-byte ASCII AES-128 key of the enciphered data files read by QN::ConfigLoader. The
// content build enciphers the shipped tables with the same value.
const std::string& dataFileKey();

// The 128-bit key of the token cipher (XXXX), as four 32-bit words.
const std::array<std::uint32_t, 4>& tokenKey();

// The default long-connection message key; AES_KEY_CONTENT starts with this value.
const std::string& longConnKey();

// Service addresses. None ends with "/"; callers append their own paths.
const std::string& commanderBaseUrl();     // the commander service ("/action" is appended)
const std::string& advertSwitchBaseUrl();  // the advert-switch service
const std::string& updateServerBaseUrl();  // the resource update server
const std::string& serverListBaseUrl();    // the game-server list host
const std::string& cloudBaseUrl();         // the cloud save service (HTTPS)

}  // namespace QN::settings

// The long connection's process-wide message key (its first 16 bytes are used). It starts as
// QN::settings::longConnKey(); the owner of the library may replace it before the first secure
// connection is opened.
extern std::string AES_KEY_CONTENT;
