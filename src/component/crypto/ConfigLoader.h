#pragma once

#include <string>

namespace QN {

// Reads the game's enciphered data files: AES-128 in CBC mode with PKCS#7 padding, the build's
// data-file key (QN::settings::dataFileKey()) serving as key and initialisation vector.
class ConfigLoader {
  public:
    // The deciphered text of a data file, found through engine::FileUtils (search paths, the
    // application package). Every such file is a required asset: a missing, empty or
    // undecipherable file gives an empty string and an error line in the log.
    static std::string loadFileForString(const std::string& path);
};

}  // namespace QN
