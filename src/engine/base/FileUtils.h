#pragma once

#include <string>
#include <vector>

#include "engine/base/Data.h"

namespace engine {

// Resolves resource names through search paths and owns the writable directory.
// The writable directory is, in order of precedence: setWritablePath(), the environment
// variable BAZAARIUM_WRITABLE_PATH, $XDG_DATA_HOME/bazaarium/, ~/.local/share/bazaarium/.
// It is created on first use and always ends with "/".
class FileUtils {
  public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // An absolute name is returned as it is; a relative one is looked up in the search paths in
    // order and the first existing file wins. Empty when nothing is found.
    std::string fullPathForFilename(const std::string& name) const;

    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    bool isFileExist(const std::string& path) const;  // resolves through the search paths
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

    // Whole-file reads through fullPathForFilename(); empty on any failure.
    Data getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;
    // Writes the whole file atomically (a temporary file renamed over the target).
    bool writeDataToFile(const Data& data, const std::string& fullPath) const;
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    // Removes the temporary files a write of `fullPath` left when the program ended between
    // creating one and renaming it (".<name>.tmp.XXXXXX" beside it). The number removed.
    int removeStaleTemporaries(const std::string& fullPath) const;
    // Renames a damaged file to "<name>.damaged-YYYYMMDD-HHMMSS" (UTC, now), with "-2", "-3"...
    // when that name is taken, so what it held stays for a look. The new name, or "".
    std::string keepDamaged(const std::string& fullPath) const;

  private:
    FileUtils() = default;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace engine
