/*
 * Creates, deletes, tests and lists files through POSIX calls. Removal and listing share walk,
 * which hands each entry to a callback and reports children before their directory, the order
 * rmdir needs. The existence test uses access, which follows links, whereas walk and removeDir use
 * lstat, which describes the link itself.
 */
#include "utils/FileSystemPosixImpl.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

namespace {

std::string joinPath(const std::string& dir, const char* name) {
    if (!dir.empty() && dir.back() == '/') {
        return dir + name;
    }
    return dir + "/" + name;
}

bool isDotOrDotDot(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Depth-first walk of `dir` without following links. Calls onEntry(path, isDirectory) for each
// entry below `dir`; a directory is reported after everything inside it.
template <typename OnEntry>
void walk(const std::string& dir, OnEntry&& onEntry) {
    DIR* handle = opendir(dir.c_str());
    if (handle == nullptr) {
        return;
    }
    while (dirent* entry = readdir(handle)) {
        // readdir returns these two as well; entering them would recurse without end or climb out
        // of the tree.
        if (isDotOrDotDot(entry->d_name)) {
            continue;
        }
        std::string path = joinPath(dir, entry->d_name);
        struct stat info;
        // An entry that has vanished or cannot be examined is skipped, and the walk goes on with
        // the next.
        if (lstat(path.c_str(), &info) != 0) {
            continue;
        }
        bool isDirectory = S_ISDIR(info.st_mode);
        if (isDirectory) {
            // The handle stays open during the recursion, so one directory stream is held per
            // level of nesting.
            walk(path, onEntry);
        }
        onEntry(path, isDirectory);
    }
    closedir(handle);
}

}  // namespace

void FileSystemPosixImpl::createDir(const std::string& path) {
    if (path.empty() || isAbsolutePathExists(path)) {
        return;
    }
    // Trailing slashes are passed over to find the real parent: for "/a/b//" end is 3 and slash is
    // 2, so "/a" is created first. The recursion ends at an existing directory, or when no slash
    // after position 0 is left.
    std::string::size_type end = path.find_last_not_of('/');
    if (end != std::string::npos) {
        std::string::size_type slash = path.rfind('/', end);
        if (slash != std::string::npos && slash > 0) {
            createDir(path.substr(0, slash));
        }
    }
    // The process umask can take permission bits away from this mode.
    mkdir(path.c_str(), 0775);
}

void FileSystemPosixImpl::removeDir(const std::string& path) {
    struct stat info;
    if (path.empty() || lstat(path.c_str(), &info) != 0) {
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        // A link to a directory goes, never what it points at.
        unlink(path.c_str());
        return;
    }
    walk(path, [](const std::string& entry, bool isDirectory) {
        if (isDirectory) {
            rmdir(entry.c_str());
        } else {
            unlink(entry.c_str());
        }
    });
    // rmdir refuses a directory that is not empty, so an entry that could not be deleted keeps the
    // directories above it as well.
    rmdir(path.c_str());
}

void FileSystemPosixImpl::removeFile(const std::string& path) {
    if (isAbsolutePathExists(path)) {
        std::remove(path.c_str());
    }
}

bool FileSystemPosixImpl::isAbsolutePathExists(const std::string& path) {
    return !path.empty() && access(path.c_str(), F_OK) == 0;
}

std::vector<FileInfo> FileSystemPosixImpl::getFileList(const std::string& path) {
    std::vector<FileInfo> files;
    if (path.empty()) {
        return files;
    }
    // Links are listed as entries even when they point at directories. The order is the one
    // readdir gives, not sorted.
    walk(path, [&files](const std::string& entry, bool isDirectory) {
        if (!isDirectory) {
            files.push_back(FileInfo{entry, 0});
        }
    });
    return files;
}
