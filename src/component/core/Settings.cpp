#include "component/core/Settings.h"

#include <cstddef>
#include <string_view>

#include "component/utils/Hex.h"

// Build-time values. The build passes a definition only when its CMake cache variable is set;
// otherwise the default below holds. docs/settings.md lists every value and its default.
#ifndef BZ_SAVE_KEY
#define BZ_SAVE_KEY "907318264075391"
#endif
#ifndef BZ_DATA_FILE_KEY
#define BZ_DATA_FILE_KEY "bzm-tables-7Kq2W"
#endif
#ifndef BZ_TOKEN_KEY
#define BZ_TOKEN_KEY "5A3C96E1B2074DF8C61E9A2B7F30D845"
#endif
#ifndef BZ_LONGCONN_KEY
#define BZ_LONGCONN_KEY "bzm-longconn-K9x"
#endif
// A page in a browser asks no host it was not built for: there the services the game asks at
// every start are off (empty) unless the build names them.
#ifndef BZ_COMMANDER_BASE_URL
#ifdef __EMSCRIPTEN__
#define BZ_COMMANDER_BASE_URL ""
#else
#define BZ_COMMANDER_BASE_URL "http://127.0.0.1:5201"
#endif
#endif
#ifndef BZ_ADVERT_SWITCH_BASE_URL
#ifdef __EMSCRIPTEN__
#define BZ_ADVERT_SWITCH_BASE_URL ""
#else
#define BZ_ADVERT_SWITCH_BASE_URL "https://127.0.0.1"
#endif
#endif
#ifndef BZ_UPDATE_SERVER_BASE_URL
#define BZ_UPDATE_SERVER_BASE_URL "http://127.0.0.1:5202/update"
#endif
#ifndef BZ_SERVER_LIST_BASE_URL
#define BZ_SERVER_LIST_BASE_URL "http://127.0.0.1:5203/serverlist"
#endif
#ifndef BZ_CLOUD_BASE_URL
#define BZ_CLOUD_BASE_URL "https://127.0.0.1:8443"
#endif

namespace {

constexpr std::string_view kSaveKey = BZ_SAVE_KEY;
constexpr std::string_view kDataFileKey = BZ_DATA_FILE_KEY;
constexpr std::string_view kTokenKey = BZ_TOKEN_KEY;
constexpr std::string_view kLongConnKey = BZ_LONGCONN_KEY;

static_assert(kSaveKey.size() >= 8, "the save key needs at least 8 bytes (the DES key)");
static_assert(kDataFileKey.size() == 16, "the data-file key is exactly 16 ASCII bytes");
static_assert(kLongConnKey.size() >= 16, "the long-connection key needs at least 16 bytes");
// parseTokenKey reads 32 characters without looking at the length, so this check has to hold.
static_assert(kTokenKey.size() == 32, "the token key is 32 hexadecimal digits");

// A negative digit value cast to an unsigned word would set its high bits and spoil the digits
// already gathered, so every character is checked first.
constexpr bool allHex(std::string_view text) {
    for (char c : text) {
        if (hexDigitValue(c) < 0) {
            return false;
        }
    }
    return true;
}
static_assert(allHex(kTokenKey), "the token key is 32 hexadecimal digits");

// Eight digits per word, most significant digit first: "01234567..." gives word 0 = 0x01234567.
constexpr std::array<std::uint32_t, 4> parseTokenKey(std::string_view hex) {
    std::array<std::uint32_t, 4> words{};
    for (std::size_t i = 0; i < 32; ++i) {
        // Each digit moves the word up four bits and fills the low four: "5A" goes 0, 0x5, 0x5A.
        // Digits 0 to 7 go to word 0, 8 to 15 to word 1.
        words[i / 8] = (words[i / 8] << 4) | static_cast<std::uint32_t>(hexDigitValue(hex[i]));
    }
    return words;
}

}  // namespace

namespace QN::settings {

const std::string& saveKey() {
    static const std::string value(kSaveKey);
    return value;
}

const std::string& dataFileKey() {
    static const std::string value(kDataFileKey);
    return value;
}

const std::array<std::uint32_t, 4>& tokenKey() {
    // Computed by the compiler, so no parsing happens at run time.
    static constexpr std::array<std::uint32_t, 4> value = parseTokenKey(kTokenKey);
    return value;
}

const std::string& longConnKey() {
    static const std::string value(kLongConnKey);
    return value;
}

const std::string& commanderBaseUrl() {
    static const std::string value(BZ_COMMANDER_BASE_URL);
    return value;
}

const std::string& advertSwitchBaseUrl() {
    static const std::string value(BZ_ADVERT_SWITCH_BASE_URL);
    return value;
}

const std::string& updateServerBaseUrl() {
    static const std::string value(BZ_UPDATE_SERVER_BASE_URL);
    return value;
}

const std::string& serverListBaseUrl() {
    static const std::string value(BZ_SERVER_LIST_BASE_URL);
    return value;
}

const std::string& cloudBaseUrl() {
    static const std::string value(BZ_CLOUD_BASE_URL);
    return value;
}

}  // namespace QN::settings

// A separate, writable copy: replacing it leaves longConnKey() unchanged.
std::string AES_KEY_CONTENT(kLongConnKey);
