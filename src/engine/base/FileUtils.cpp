/*
 * Finds and reads files through an ordered list of directories, and replaces files so that the
 * target name holds either the old content or the new. Reads resolve the name first and then load
 * the whole file; a failure gives an empty result. Writes go to a temporary file in the target's
 * directory, which is synced and then renamed over the target. The clean-up of leftovers depends
 * on the temporary names chosen there, so the two patterns must change together.
 */
#include "engine/base/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/base/FileOps.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// An empty path stays empty, because "/" would turn it into the root directory. As a search path
// it therefore means the working directory.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    return path;
}

// stat follows symbolic links, so a link to a regular file counts, while a directory does not.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Unset and empty variables both come back empty, so callers need a single test.
std::string nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// HOME wins over the password database, and /tmp is the last resort, so the result is never empty.
std::string homeDirectory() {
    std::string home = nonEmptyEnv("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/tmp";
}

// The first variable is taken as the directory itself, while XDG_DATA_HOME gets a subfolder:
// "/data" becomes "/data/bazaarium/". Each result ends in a slash, so a file name can be appended
// directly.
std::string defaultWritablePath() {
    std::string fromEnv = nonEmptyEnv("BAZAARIUM_WRITABLE_PATH");
    if (!fromEnv.empty()) {
        return withSlash(fromEnv);
    }
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    std::string dataHome = nonEmptyEnv("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome[0] == '/') {
        return withSlash(dataHome) + "bazaarium/";
    }
    return withSlash(homeDirectory()) + ".local/share/bazaarium/";
}

// write may take fewer bytes than offered: if 4 of 10 go out, the next round offers the other 6.
// An interrupted call is repeated from the same place. On failure errno is left for the caller to
// report.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& path : paths) {
        searchPaths_.push_back(withSlash(path));
    }
}

// Earlier directories win, so a path added in front overrides files of the same name further back.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    const std::string normalised = withSlash(path);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), normalised);
    } else {
        searchPaths_.push_back(normalised);
    }
}

// An absolute name is returned without looking at the disk, so a non-empty result does not prove
// that the file exists.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) {
        return {};
    }
    if (isAbsolutePath(name)) {
        return name;
    }
    if (searchPaths_.empty()) {
        return isRegularFile(name) ? name : std::string();
    }
    // With "a/" and "b/" both holding x.png, the result is "a/x.png".
    for (const auto& directory : searchPaths_) {
        std::string candidate = directory + name;
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

// Creates the directory on every call, so one deleted meanwhile comes back. If that fails, the
// path is still returned and the failure only logged.
std::string FileUtils::getWritablePath() const {
    const std::string path = writablePath_.empty() ? defaultWritablePath() : writablePath_;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        log("FileUtils: cannot create the writable directory %s: %s", path.c_str(),
            error.message().c_str());
    }
    return path;
}

// An empty path brings back the default, since withSlash() leaves it empty.
void FileUtils::setWritablePath(const std::string& path) {
    writablePath_ = withSlash(path);
}

bool FileUtils::isFileExist(const std::string& path) const {
    // The second test is for absolute names, which come back unchecked.
    const std::string full = fullPathForFilename(path);
    return !full.empty() && isRegularFile(full);
}

// A missing file, a failed read and an empty file all give empty data; isFileExist() can tell a
// missing one apart.
Data FileUtils::getDataFromFile(const std::string& name) const {
    const std::string full = fullPathForFilename(name);
    if (full.empty()) {
        return {};
    }
    FILE* file = std::fopen(full.c_str(), "rb");
    if (file == nullptr) {
        return {};
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end and on an error, so the stream is asked before it is closed.
    // After an error the part already read is thrown away.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        log("FileUtils: read error in %s", full.c_str());
        return {};
    }
    return Data(std::move(bytes));
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    return getDataFromFile(name).toString();
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const {
    if (fullPath.empty() || fullPath.back() == '/') {
        log("FileUtils: not a file name: \"%s\"", fullPath.c_str());
        return false;
    }
    const std::size_t slash = fullPath.rfind('/');
    // The temporary file lies beside the target because rename cannot cross file systems. For
    // "save/a.json" the template is "save/.a.json.tmp.XXXXXX".
    const std::string directory = slash == std::string::npos ? "./" : fullPath.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
    std::string temp = directory + "." + base + ".tmp.XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        log("FileUtils: cannot create a temporary file beside %s: %s", fullPath.c_str(),
            std::strerror(errno));
        return false;
    }
    // mkstemp creates the file readable by its owner only, hence the fchmod. The sync has to come
    // before the rename, or a power cut could leave the new name on incomplete content.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data.getBytes(), data.getSize()) &&
              ::fsync(fd) == 0;
    // Saved because close may overwrite errno.
    const int savedErrno = errno;
    // close stands first so that the descriptor is released even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), fullPath.c_str()) != 0) {
        log("FileUtils: cannot write %s: %s", fullPath.c_str(),
            std::strerror(ok ? errno : savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    FileOps::system().syncDirectory(directory);
    // The target has already been replaced here, so the outcome of the directory sync does not
    // change the answer.
    return true;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    return writeDataToFile(Data(text.data(), text.size()), fullPath);
}

// Must not run during a write to the same target, whose temporary file matches the pattern too.
// Returns how many files were removed.
int FileUtils::removeStaleTemporaries(const std::string& fullPath) const {
    const std::filesystem::path target(fullPath);
    // The pattern of writeDataToFile's temporary names: mkstemp fills in six characters.
    // (Built by appending: GCC 12 at -O3 warns falsely of an overlapping copy in "." + name.)
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += ".tmp.";
    std::error_code error;
    std::filesystem::directory_iterator entries(
        target.has_parent_path() ? target.parent_path() : std::filesystem::path("."), error);
    // Names are gathered first and removed after the walk, so the directory does not change under
    // the iterator.
    std::vector<std::filesystem::path> stale;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        // For "a.json" the prefix ".a.json.tmp." has 12 characters, so only names of exactly 18
        // match.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            isRegularFile(entries->path().string())) {
            stale.push_back(entries->path());
        }
    }
    int removed = 0;
    for (const auto& path : stale) {
        if (::unlink(path.c_str()) == 0) {
            log("FileUtils: removed %s, left by a write that never ended", path.c_str());
            ++removed;
        }
    }
    if (removed > 0) {
        FileOps::system().syncDirectory(target.parent_path().string());
    }
    return removed;
}

// Moves a file aside under a UTC time stamp instead of deleting it, and returns the new path.
// Empty means the file is still in its old place.
std::string FileUtils::keepDamaged(const std::string& fullPath) const {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    const std::string base = fullPath + ".damaged-" + stamp;
    std::string aside = base;
    struct stat info {};
    // rename would silently replace an existing file, so a free name is sought: the second in the
    // same second ends in "-2". lstat also sees a link whose target is gone.
    for (int n = 2; ::lstat(aside.c_str(), &info) == 0; ++n) {
        aside = base + "-" + std::to_string(n);
    }
    if (::rename(fullPath.c_str(), aside.c_str()) != 0) {
        log("FileUtils: cannot move the damaged %s aside: %s", fullPath.c_str(),
            std::strerror(errno));
        return "";
    }
    const std::size_t slash = fullPath.rfind('/');
    FileOps::system().syncDirectory(slash == std::string::npos ? "./"
                                                               : fullPath.substr(0, slash + 1));
    return aside;
}

}  // namespace engine
