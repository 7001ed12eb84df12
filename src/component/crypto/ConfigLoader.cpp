/*
 * Reads a whole data file into memory, deciphers it into a scratch buffer and returns the text.
 * Each failure logs its own line and returns an empty string, so a caller cannot tell the causes
 * apart.
 */
#include "component/crypto/ConfigLoader.h"

#include <climits>
#include <vector>

#include "component/core/Settings.h"
#include "component/crypto/AESCrypto.h"
#include "engine/base/Data.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace QN {

std::string ConfigLoader::loadFileForString(const std::string& path) {
    const engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull()) {
        engine::log("ConfigLoader: data file %s is missing or empty", path.c_str());
        return {};
    }
    // Keeps the size plus the 128 spare bytes within an int, the type the cipher works with.
    if (data.getSize() > static_cast<std::size_t>(INT_MAX - 128)) {
        engine::log("ConfigLoader: data file %s is too large", path.c_str());
        return {};
    }
    const int size = static_cast<int>(data.getSize());
    std::vector<unsigned char> plain(static_cast<std::size_t>(size) + 128);
    int plainSize = 0;
    // The key is passed without a length; the assertion in Settings.cpp guarantees the 16 bytes
    // that 128 bits need.
    const auto* key = reinterpret_cast<const unsigned char*>(settings::dataFileKey().data());
    if (AESCrypto::decode(key, 128, data.getBytes(), size, plain.data(), plainSize) != 1) {
        engine::log("ConfigLoader: data file %s cannot be deciphered", path.c_str());
        return {};
    }
    // The explicit length keeps any zero bytes in the text.
    return std::string(reinterpret_cast<const char*>(plain.data()),
                       static_cast<std::size_t>(plainSize));
}

}  // namespace QN
