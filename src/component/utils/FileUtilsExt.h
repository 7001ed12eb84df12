#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "utils/FileSystemIntf.h"

namespace QN {

// Process singleton over the file system: path helpers, the engine's writable directory and the
// POSIX file operations.
class FileUtilsExt : public engine::Ref {
  public:
    // Created and initialised on first use (first called on the GL thread); never destroyed.
    static FileUtilsExt* getInstance();

    // Creates the POSIX file system the operations below forward to.
    bool init();

    // The path up to and including its last "/"; "" when there is none.
    static std::string getDirPath(const std::string& path);
    // The directory holding the last path element, with a trailing "/". Trailing slashes are
    // ignored first, so "a/b/c/" and "a/b/c" both give "a/b/"; "" when no "/" precedes the
    // element.
    static std::string getParentPath(const std::string& path);

    // The engine's writable directory, ending with "/".
    std::string getWriteablePath() const;
    // The writable directory followed directly by `relativePath`.
    std::string getAbsolutePathByWriteablePath(const std::string& relativePath) const;

    void createDir(const std::string& path);
    void removeDir(const std::string& path);
    void removeFile(const std::string& path);
    bool isAbsolutePathExists(const std::string& path);
    std::vector<FileInfo> getFileList(const std::string& path);

  private:
    FileUtilsExt() = default;
    std::unique_ptr<FileSystemIntf> fileSystem_;
};

}  // namespace QN
