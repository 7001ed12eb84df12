/*
 * Takes paths apart as text, builds paths under the engine's writable directory and forwards file
 * operations to a file-system object. getInstance runs init before handing out the singleton,
 * which is why the forwarding methods use fileSystem_ without a null check. The two static path
 * helpers do not touch the disk, so they also work for paths that do not exist.
 */
#include "utils/FileUtilsExt.h"

#include "engine/base/FileUtils.h"
#include "utils/FileSystemPosixImpl.h"

namespace QN {

FileUtilsExt* FileUtilsExt::getInstance() {
    static FileUtilsExt* instance = [] {
        auto* created = new FileUtilsExt();
        created->init();
        return created;
    }();
    return instance;
}

bool FileUtilsExt::init() {
    // A second call would replace the object and destroy the earlier one.
    fileSystem_ = std::make_unique<FileSystemPosixImpl>();
    return true;
}

std::string FileUtilsExt::getDirPath(const std::string& path) {
    // Unlike getParentPath, a trailing slash counts: "a/b/" gives "a/b/" again.
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileUtilsExt::getParentPath(const std::string& path) {
    std::string::size_type end = path.find_last_not_of('/');
    if (end == std::string::npos) {
        return std::string();
    }
    // Searching back from end passes over trailing slashes: for "a/b/c//" end is 4 and slash is 3,
    // giving "a/b/".
    std::string::size_type slash = path.rfind('/', end);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileUtilsExt::getWriteablePath() const {
    return engine::FileUtils::getInstance()->getWritablePath();
}

std::string FileUtilsExt::getAbsolutePathByWriteablePath(const std::string& relativePath) const {
    return getWriteablePath() + relativePath;
}

void FileUtilsExt::createDir(const std::string& path) {
    fileSystem_->createDir(path);
}

void FileUtilsExt::removeDir(const std::string& path) {
    fileSystem_->removeDir(path);
}

void FileUtilsExt::removeFile(const std::string& path) {
    fileSystem_->removeFile(path);
}

bool FileUtilsExt::isAbsolutePathExists(const std::string& path) {
    return fileSystem_->isAbsolutePathExists(path);
}

std::vector<FileInfo> FileUtilsExt::getFileList(const std::string& path) {
    return fileSystem_->getFileList(path);
}

}  // namespace QN
