// What the version manager makes of the packaged "version.json" and "buildv" and of the versions
// stored in the device settings. The input is up to three parts separated by 0xFF bytes: the
// version file, the build file and the settings file; the first byte's low three bits say which
// of them exist (a part of an absent file is skipped). Whatever the bytes, the local version is
// the newer of the packaged and the stored one, a newer packaged version is stored, and the build
// number is the one "buildv" starts with, or -1 when there is none or it is out of range.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "component/updater/VersionManager.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Json.h"
#include "engine/base/UserDefault.h"

namespace {

const std::string& packageDir() {
    static const std::string dir = fuzzsupport::scratch() + "package/";
    return dir;
}

const std::string& writableDir() {
    static const std::string dir = fuzzsupport::scratch() + "writable/";
    return dir;
}

void place(const std::string& path, bool exists, const std::string& text) {
    std::remove(path.c_str());
    if (exists) {
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }
}

Version packagedOf(bool exists, const std::string& text) {
    rapidjson::Document document;
    if (!exists || !engine::json::parse(document, text)) {
        return Version();
    }
    return Version(JsonUtils::getInt(document, "appVersion", 0),
                   JsonUtils::getInt(document, "resVersion", 0));
}

int buildOf(bool exists, const std::string& text) {
    if (!exists) {
        return -1;
    }
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) {
        return -1;
    }
    return static_cast<int>(number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quiet();
    static const bool placed = [] {
        std::filesystem::create_directories(packageDir());
        std::filesystem::create_directories(writableDir());
        engine::FileUtils::getInstance()->setSearchPaths({packageDir()});
        engine::FileUtils::getInstance()->setWritablePath(writableDir());
        return true;
    }();
    (void)placed;
    if (size == 0) {
        return 0;
    }
    std::vector<std::string> parts(3);
    std::size_t part = 0;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF && part < 2) {
            ++part;
        } else {
            parts[part].push_back(static_cast<char>(data[i]));
        }
    }
    const bool hasVersion = (data[0] & 1) != 0;
    const bool hasBuild = (data[0] & 2) != 0;
    const bool hasSettings = (data[0] & 4) != 0;
    place(packageDir() + "version.json", hasVersion, parts[0]);
    place(packageDir() + "buildv", hasBuild, parts[1]);
    place(writableDir() + "UserDefault.json", hasSettings, parts[2]);

    auto* settings = engine::UserDefault::getInstance();
    settings->reload();
    const Version stored(settings->getIntegerForKey("appVersion", -1),
                         settings->getIntegerForKey("resVersion", -1));
    const Version packaged = packagedOf(hasVersion, parts[0]);

    auto* versions = VersionManager::getInstance();
    versions->init("version.json");
    const Version expected = stored >= packaged ? stored : packaged;
    if (!(versions->getLocalVersion() == expected) ||
        versions->getPackageNewerFlag() != (stored >= packaged ? 0 : 1) ||
        !(versions->readUpVersion() == (stored >= packaged ? stored : packaged)) ||
        versions->getBuildVersion() != buildOf(hasBuild, parts[1])) {
        __builtin_trap();
    }
    // What the settings hold now is read back the same from the disk.
    settings->reload();
    if (!(versions->readUpVersion() == expected)) {
        __builtin_trap();
    }
    return 0;
}
