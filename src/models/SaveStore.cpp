/*
 * Replaces the save file in steps, so that a failed write leaves the previous main file in place.
 * New bytes go to a flushed temporary file, a good main file is kept as a backup candidate, the
 * temporary is renamed over the main file, and the candidate becomes the backup last. The
 * remembered state of the main file steers this: only a good one may become the backup, and a bad
 * one is first moved aside. Changing the directory or the file operations makes that state unknown
 * again.
 */
#include "models/SaveStore.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "engine/base/FileOps.h"
#include "engine/base/Log.h"

namespace {

// Writes a whole new file and flushes it; removes it again on failure.
SaveStore::Result writeFlushed(engine::FileOps& ops, const std::string& path,
                               const std::string& bytes) {
    int handle = -1;
    if (const int error = ops.createFile(path, handle); error != 0) {
        return {error, "creating " + path};
    }
    int error = ops.write(handle, bytes.data(), bytes.size());
    std::string step = "writing " + path;
    if (error == 0) {
        // The data is flushed before the caller renames the file; otherwise the new name could
        // reach the disk ahead of its contents.
        error = ops.sync(handle);
        step = "flushing " + path;
    }
    // Closed after a failed write too, so the handle does not leak. A close error counts only when
    // nothing failed earlier, which keeps the first cause in the report.
    const int closed = ops.close(handle);
    if (error == 0 && closed != 0) {
        error = closed;
        step = "closing " + path;
    }
    if (error != 0) {
        ops.remove(path);
        return {error, step};
    }
    return {};
}

// Uses UTC, so the stamp does not depend on the local time zone; 0 gives 19700101-000000.
std::string utcStamp(long long now) {
    const std::time_t seconds = static_cast<std::time_t>(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

}  // namespace

SaveStore::SaveStore(std::string mainName, std::string backupName)
    : mainName_(std::move(mainName)), backupName_(std::move(backupName)) {}

void SaveStore::setDirectory(const std::string& directory) {
    std::string withSlash = directory;
    if (!withSlash.empty() && withSlash.back() != '/') {
        withSlash.push_back('/');
    }
    // Compared after the slash is added, so "saves" and "saves/" are the same directory and what
    // is known about the main file is kept.
    if (withSlash != directory_) {
        directory_ = withSlash;
        mainState_ = MainState::Unknown;
    }
}

void SaveStore::setFileOps(engine::FileOps* ops) {
    ops_ = ops;
    mainState_ = MainState::Unknown;
}

engine::FileOps& SaveStore::ops() const {
    return ops_ != nullptr ? *ops_ : engine::FileOps::system();
}

int SaveStore::read(const std::string& name, std::string& bytes) const {
    return ops().readFile(directory_ + name, bytes);
}

std::string SaveStore::setAside(const std::string& name, long long now) {
    const std::string base = name + ".damaged-" + utcStamp(now);
    std::string aside = base;
    // Files set aside within the same second share a stamp, so the later ones get -2, -3 and so on
    // instead of replacing the first.
    for (int n = 2; ops().exists(directory_ + aside); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    if (const int error = ops().rename(directory_ + name, directory_ + aside); error != 0) {
        engine::log("Save: cannot move the unreadable %s aside: %s", name.c_str(),
                    std::strerror(error));
        // The empty name tells write that the file is still in place and must not be overwritten.
        return "";
    }
    if (const int error = ops().syncDirectory(directory_); error != 0) {
        engine::log("Save: cannot flush %s after moving %s aside: %s", directory_.c_str(),
                    name.c_str(), std::strerror(error));
    }
    engine::log("Save: %s could not be read; kept as %s", name.c_str(), aside.c_str());
    if (name == mainName_) {
        mainState_ = MainState::Unknown;
    }
    return aside;
}

SaveStore::Result SaveStore::keepMainAsBackupCandidate(const std::string& candidate) {
    engine::FileOps& fs = ops();
    // A candidate left by an interrupted write would make the link fail, since link does not
    // replace an existing name.
    fs.remove(candidate);
    // A second name for the same data. When write later renames the new file over the main name,
    // the old contents live on under this one without being copied.
    const int linked = fs.link(mainPath(), candidate);
    if (linked == 0) {
        return {};
    }
    // These errors mean that linking is not possible here, so copying is tried. Any other error
    // ends the attempt.
    if (linked != EPERM && linked != ENOTSUP && linked != EOPNOTSUPP && linked != EMLINK &&
        linked != EXDEV) {
        return {linked, "linking " + mainPath() + " as the next backup"};
    }
    // No hard links here: a flushed copy of the main file serves the same way.
    std::string previous;
    if (const int error = fs.readFile(mainPath(), previous); error != 0) {
        return {error, "reading " + mainPath() + " to keep it as the backup"};
    }
    return writeFlushed(fs, candidate, previous);
}

SaveStore::Result SaveStore::write(const std::string& bytes, long long now) {
    engine::FileOps& fs = ops();
    const std::string fresh = mainPath() + ".tmp";
    const std::string candidate = backupPath() + ".tmp";

    if (mainState_ == MainState::Bad && fs.exists(mainPath())) {
        if (setAside(mainName_, now).empty()) {
            return {EEXIST, "moving the unreadable " + mainPath() + " aside"};
        }
    }
    // Read after the step above, because setAside resets the state to unknown: a file just moved
    // aside never becomes the backup.
    const bool keepBackup = mainState_ == MainState::Good && fs.exists(mainPath());

    fs.remove(fresh);
    if (Result result = writeFlushed(fs, fresh, bytes); !result.ok()) {
        return result;
    }
    if (keepBackup) {
        // Must happen before the rename below, after which the main name no longer leads to the
        // old contents.
        if (Result result = keepMainAsBackupCandidate(candidate); !result.ok()) {
            fs.remove(fresh);
            fs.remove(candidate);
            return result;
        }
    }
    // The main file changes only here, in one step. A failure up to this point leaves it as it
    // was, and the temporaries are removed.
    if (const int error = fs.rename(fresh, mainPath()); error != 0) {
        fs.remove(fresh);
        fs.remove(candidate);
        return {error, "renaming " + fresh + " over " + mainPath()};
    }
    // The new main file is complete whether or not the flush below goes through.
    mainState_ = MainState::Good;
    if (const int error = fs.syncDirectory(directory_); error != 0) {
        // The old backup is left untouched, since the new main file's name may not have reached
        // the disk yet.
        return {error, "flushing " + directory_};
    }
    // From here on failures are only logged: the new save is already in place, and at worst the
    // backup is older.
    if (keepBackup) {
        if (const int error = fs.rename(candidate, backupPath()); error != 0) {
            engine::log("Save: the backup stays as it was: renaming %s failed: %s",
                        candidate.c_str(), std::strerror(error));
            fs.remove(candidate);
        } else if (const int flushed = fs.syncDirectory(directory_); flushed != 0) {
            engine::log("Save: cannot flush %s after keeping the backup: %s", directory_.c_str(),
                        std::strerror(flushed));
        }
    }
    return {};
}

// Groups error codes by what the player can act on. EEXIST is also what write returns when an
// unreadable main file cannot be moved aside.
std::string SaveStore::reason(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case EACCES:
        case EPERM:
        case EROFS:
            return "the save folder is not writable";
        case EISDIR:
        case EEXIST:
            return "something else is in the save file's place";
        default:
            return std::strerror(error);
    }
}
