/*
 * Settles which app and resource version the game treats as its own: the packaged version file is
 * compared with the pair kept in UserDefault and the higher one is used. The launch callback calls
 * init, which fixes both file paths, then reads and compares; local_ and build_ keep the outcome
 * for the getters. Once a resource update is applied, updateResVersion changes local_ and the
 * stored pair together. Before init has run, the getters give only the members' initial zeros and
 * empty paths.
 */
#include "component/updater/VersionManager.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "component/utils/JsonUtils.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

namespace {

const char* const kAppVersion = "appVersion";
const char* const kResVersion = "resVersion";
const char* const kBuildFile = "buildv";

// The number the build file starts with (after white space, as atoi reads it); -1, with a log
// line, when it holds none or one that does not fit an int.
int readBuildNumber(const std::string& text) {
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like ERANGE.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    // An unmoved end pointer means no digits were found. "12abc" gives 12, "abc" gives -1, and
    // 3000000000 parses as a long long but fails the int range test.
    if (end == text.c_str() || errno == ERANGE || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
        engine::log("build version file [%s] holds no build number, ignore it.", kBuildFile);
        return -1;
    }
    return static_cast<int>(number);
}

}  // namespace

VersionManager* VersionManager::getInstance() {
    static auto* instance = new VersionManager();
    return instance;
}

void VersionManager::applicationDidFinishLaunching() {
    init("version.json");
}

void VersionManager::init(const std::string& versionFileName) {
    auto* files = engine::FileUtils::getInstance();
    versionFilePath_ = files->fullPathForFilename(versionFileName);
    buildFilePath_ = files->fullPathForFilename(kBuildFile);
    if (versionFilePath_.empty()) {
        versionFilePath_ = versionFileName;
    }
    if (buildFilePath_.empty()) {
        buildFilePath_ = kBuildFile;
    }
    initFromVersionFile();
    engine::log("local version : app=%d ,res=%d, build=%d", local_.appVersion, local_.resVersion,
                build_);
}

void VersionManager::initFromVersionFile() {
    auto* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(versionFilePath_)) {
        engine::log("raw version file [%s] not found, please put it in \"Resources\".",
                    versionFilePath_.c_str());
    }
    // A missing file is only logged above; it then counts as 0/0, which still beats the -1/-1 of
    // settings never written.
    const Version packaged = readVersionFile(versionFilePath_);
    const Version stored = readUpVersion();
    // The app version decides first: stored 5/12 wins over packaged 5/10, but packaged 6/1 wins
    // over stored 5/12.
    if (stored >= packaged) {
        local_ = stored;
        packageNewer_ = 0;
    } else {
        local_ = packaged;
        packageNewer_ = 1;
        // Storing the packaged pair makes the next start compare equal, so packageNewer_ is 1 only
        // for the first start with a newer package.
        writeUpVersion(packaged);
    }
    if (files->isFileExist(buildFilePath_)) {
        build_ = readBuildNumber(files->getStringFromFile(buildFilePath_));
    } else {
        engine::log("build version file [%s] not found, ignore it.", buildFilePath_.c_str());
        build_ = -1;
    }
}

Version VersionManager::readVersionFile(const std::string& path) const {
    auto* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(path)) {
        return Version();
    }
    rapidjson::Document document;
    if (!JsonUtils::parseFromString(document, files->getStringFromFile(path))) {
        engine::log("parse version file occur error [%s]", path.c_str());
        return Version();
    }
    return Version(JsonUtils::getInt(document, kAppVersion, 0),
                   JsonUtils::getInt(document, kResVersion, 0));
}

Version VersionManager::readUpVersion() const {
    auto* settings = engine::UserDefault::getInstance();
    return Version(settings->getIntegerForKey(kAppVersion, -1),
                   settings->getIntegerForKey(kResVersion, -1));
}

void VersionManager::writeUpVersion(const Version& version) {
    auto* settings = engine::UserDefault::getInstance();
    settings->setIntegerForKey(kAppVersion, version.appVersion);
    settings->setIntegerForKey(kResVersion, version.resVersion);
}

void VersionManager::updateResVersion(int resVersion) {
    // local_ changes first because the whole pair is written from it, which keeps the stored app
    // version in step.
    local_.resVersion = resVersion;
    writeUpVersion(local_);
}
