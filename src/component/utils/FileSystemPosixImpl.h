#pragma once

#include "utils/FileSystemIntf.h"

// The file system through POSIX calls. Walks never follow symbolic links.
class FileSystemPosixImpl : public FileSystemIntf {
  public:
    // Nothing for an empty or existing path; otherwise the missing parents first, then the
    // directory itself (mode 0775).
    void createDir(const std::string& path) override;
    // The directory with everything below it, deepest first.
    void removeDir(const std::string& path) override;
    void removeFile(const std::string& path) override;
    // True when the path can be reached (existence only, no permission check).
    bool isAbsolutePathExists(const std::string& path) override;
    // Every entry below `path` that is not a directory, recursively.
    std::vector<FileInfo> getFileList(const std::string& path) override;
};
