/*
 * Replaces a save by building complete files under temporary names and renaming them into place,
 * so a step that fails before the rename is undone by removing the temporaries. `write` drives the
 * private helpers and decides from mainState_ what happens to the present main file: Bad moves it
 * aside, Good makes it the next backup, Unknown lets it be replaced with no new backup. A change
 * of directory or of file calls puts the state back to Unknown. Disk calls go through ops() and
 * report an errno, 0 for success.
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
    // The flush comes before the caller's rename: a rename that reached the disk ahead of the
    // bytes could leave an empty or short file under the final name after a power cut.
    if (error == 0) {
        error = ops.sync(handle);
        step = "flushing " + path;
    }
    // Closed after a failed write too, so no handle leaks. A close error counts only when the
    // earlier steps went well, which keeps the first failure as the one reported.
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

// 86461 gives "19700102-000101": one day, one minute and one second after the epoch.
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
    // Compared with the slash added, so "saves" after "saves/" is the same directory and keeps
    // what is known of its main file. An empty directory stays empty, which makes the paths
    // relative.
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
    const std::string aside = moveAside(name, now);
    if (aside.empty()) {
        engine::log("Save: cannot move the unreadable %s aside", name.c_str());
        return "";
    }
    engine::log("Save: %s could not be read; kept as %s", name.c_str(), aside.c_str());
    // The main name is free now, so an earlier Good or Bad describes nothing. After a failed move
    // the state stays, and a Bad file is tried again by the next `write`.
    if (name == mainName_) {
        mainState_ = MainState::Unknown;
    }
    return aside;
}

std::string SaveStore::moveAside(const std::string& name, long long now) {
    const std::string base = name + ".damaged-" + utcStamp(now);
    std::string aside = base;
    // A rename replaces a file already at the target, so a free name is looked for first: with the
    // base and "-2" taken, the result ends in "-3".
    for (int n = 2; ops().exists(directory_ + aside); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    if (const int error = ops().rename(directory_ + name, directory_ + aside); error != 0) {
        engine::log("Save: cannot rename %s to %s: %s", name.c_str(), aside.c_str(),
                    std::strerror(error));
        return "";
    }
    if (const int error = ops().syncDirectory(directory_); error != 0) {
        engine::log("Save: cannot flush %s after moving %s aside: %s", directory_.c_str(),
                    name.c_str(), std::strerror(error));
    }
    return aside;
}

SaveStore::Result SaveStore::clearTemporary(const std::string& name, long long now) {
    engine::FileOps& fs = ops();
    const std::string path = directory_ + name;
    const int removed = fs.remove(path);
    if (removed == 0 || removed == ENOENT || !fs.exists(path)) {
        return {};
    }
    // Not a file (a folder, most likely): the name is this store's own, so whatever took it is
    // moved aside rather than left to block every save.
    const std::string aside = moveAside(name, now);
    if (aside.empty()) {
        return {removed, "clearing the temporary name " + path};
    }
    engine::log("Save: something else was at the temporary name %s; kept as %s", name.c_str(),
                aside.c_str());
    return {};
}

void SaveStore::sweepTemporaries(long long now) {
    for (const std::string& name : {mainName_ + ".tmp", backupName_ + ".tmp"}) {
        if (ops().exists(directory_ + name)) {
            engine::log("Save: removing %s, left by a run that ended while saving", name.c_str());
            // The result can be dropped: `write` frees each temporary name again before using it.
            clearTemporary(name, now);
        }
    }
}

SaveStore::Result SaveStore::keepMainAsBackupCandidate(const std::string& candidate) {
    engine::FileOps& fs = ops();
    // The link is a second name for the same data, so the old save stays reachable under the
    // candidate name when `write` renames the new file over the main one.
    const int linked = fs.link(mainPath(), candidate);
    if (linked == 0) {
        return {};
    }
    // These errors are taken to mean that a link cannot be made here, so the copy below is tried.
    // Another error ends the save.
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
    const std::string freshName = mainName_ + ".tmp";
    const std::string candidateName = backupName_ + ".tmp";
    const std::string fresh = directory_ + freshName;
    const std::string candidate = directory_ + candidateName;

    // A Bad main file leaves its name before anything is written; if it cannot, the save stops
    // here. `reason` words EEXIST as something else in the save file's place.
    if (mainState_ == MainState::Bad && fs.exists(mainPath())) {
        if (setAside(mainName_, now).empty()) {
            return {EEXIST, "moving the unreadable " + mainPath() + " aside"};
        }
    }
    // Also false after the move above, since setAside put the state back to Unknown; the older
    // backup then stays untouched.
    bool keepBackup = mainState_ == MainState::Good && fs.exists(mainPath());

    if (Result result = clearTemporary(freshName, now); !result.ok()) {
        return result;
    }
    if (Result result = writeFlushed(fs, fresh, bytes); !result.ok()) {
        return result;
    }
    if (keepBackup && !clearTemporary(candidateName, now).ok()) {
        // The older backup stays: still a complete save beside the new main file.
        engine::log("Save: the backup is not moved on this time: %s cannot be freed",
                    candidate.c_str());
        keepBackup = false;
    }
    if (keepBackup) {
        if (Result result = keepMainAsBackupCandidate(candidate); !result.ok()) {
            fs.remove(fresh);
            fs.remove(candidate);
            return result;
        }
    }
    // The rename swaps the main file in one step. A failure here still removes both temporaries
    // and returns an error; later failures only log or clear `flushed`.
    if (const int error = fs.rename(fresh, mainPath()); error != 0) {
        fs.remove(fresh);
        fs.remove(candidate);
        return {error, "renaming " + fresh + " over " + mainPath()};
    }
    // The new main file is complete whether or not the flushes below go through: the save is
    // made. A folder that cannot be flushed is said as such (once); the next save flushes again.
    mainState_ = MainState::Good;
    Result made;
    auto flushFailed = [&](int error, const char* after) {
        made.flushed = false;
        // The same errno save after save is logged once; EIO followed by ENOSPC gives two lines.
        if (error != flushError_) {
            engine::log("Save: %s is in place, but flushing %s %s failed: %s", mainPath().c_str(),
                        directory_.c_str(), after, std::strerror(error));
        }
        flushError_ = error;
    };
    if (const int error = fs.syncDirectory(directory_); error != 0) {
        flushFailed(error, "after it");
    }
    if (keepBackup) {
        // Either order of the two renames reaching the disk leaves a complete save under each
        // name, so the backup moves on even when the flush above failed.
        if (const int error = fs.rename(candidate, backupPath()); error != 0) {
            engine::log("Save: the backup stays as it was: renaming %s failed: %s",
                        candidate.c_str(), std::strerror(error));
            fs.remove(candidate);
        } else if (const int flushed = fs.syncDirectory(directory_); flushed != 0) {
            flushFailed(flushed, "after keeping the backup");
        }
    }
    // Both flushes of a save that moves the backup on must have passed, or flushError_ stays set.
    if (made.flushed && flushError_ != 0) {
        engine::log("Save: %s is flushed again", directory_.c_str());
        flushError_ = 0;
    }
    return made;
}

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
