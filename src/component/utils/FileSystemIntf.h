#pragma once

#include <string>
#include <vector>

// One entry of a file listing.
struct FileInfo {
    std::string fullPath;
    int kind = 0;  // the listing sets 0 (a plain entry)
};

// File-system operations. Every default does nothing: the query answers false and the listing
// is empty. Failures are not reported; callers check isAbsolutePathExists when it matters.
class FileSystemIntf {
  public:
    virtual ~FileSystemIntf() = default;

    virtual void createDir(const std::string& path) { (void)path; }
    virtual void removeDir(const std::string& path) { (void)path; }
    virtual void removeFile(const std::string& path) { (void)path; }
    virtual bool isAbsolutePathExists(const std::string& path) {
        (void)path;
        return false;
    }
    virtual std::vector<FileInfo> getFileList(const std::string& path) {
        (void)path;
        return {};
    }
};
