#pragma once

#include <string>

namespace engine {
class FileOps;
}

// The save file and its backup in one directory, written so that no crash, power cut or failing
// disk leaves the player without a complete copy:
//   1. the new bytes go to "<main>.tmp", which is flushed to the disk;
//   2. the main file, when it is a good save, gets a second name "<backup>.tmp" (a hard link,
//      or a flushed copy where links are not supported);
//   3. "<main>.tmp" is renamed over the main file and the directory is flushed;
//   4. only then does "<backup>.tmp" become the backup, and the directory is flushed again.
// At every instant the main file or the backup is a complete save, of the state before or
// after. A main file that could not be read is never kept as the backup nor written over: it is
// first moved aside under a dated name.
class SaveStore {
  public:
    // Whether the main file on disk is a save this run may keep as the backup.
    enum class MainState { Unknown, Good, Bad };

    struct Result {
        int error = 0;     // 0, or the errno of the step that failed
        std::string step;  // which step failed, for the log
        // False when the new main file is in place but a flush of the folder after its rename
        // failed: the save is made, yet not known to be on the disk until a later flush.
        bool flushed = true;
        bool ok() const { return error == 0; }
    };

    SaveStore(std::string mainName, std::string backupName);

    // The directory both files live in (ending with "/"), and the calls they are written with.
    void setDirectory(const std::string& directory);
    const std::string& getDirectory() const { return directory_; }
    void setFileOps(engine::FileOps* ops);
    engine::FileOps& ops() const;

    std::string mainPath() const { return directory_ + mainName_; }
    std::string backupPath() const { return directory_ + backupName_; }

    // Reads one file of the directory: 0 and its bytes, or the errno (ENOENT when missing).
    int read(const std::string& name, std::string& bytes) const;
    // Moves a file that could not be read aside to "<name>.damaged-YYYYMMDD-HHMMSS" (UTC, from
    // `now`), with "-2", "-3"... when that name is taken. The new name, or "" on failure.
    std::string setAside(const std::string& name, long long now);

    // Removes what a run that ended mid-save left at the two temporary names (a folder there is
    // moved aside like a damaged file). Called once at the start.
    void sweepTemporaries(long long now);

    void setMainState(MainState state) { mainState_ = state; }
    MainState getMainState() const { return mainState_; }

    // Writes the bytes as the new main file, keeping the previous good main file as the backup.
    // `now` dates a damaged main file that still has to be moved aside. A failure leaves the
    // main file and the backup as they were. Whatever a failed step leaves at the temporary
    // names is removed.
    Result write(const std::string& bytes, long long now);

    // A short reason for the player: the disk is full, the folder is not writable, ...
    static std::string reason(int error);

  private:
    Result keepMainAsBackupCandidate(const std::string& candidate);
    // Renames a file of the directory to its dated "damaged" name; the new name, or "".
    std::string moveAside(const std::string& name, long long now);
    // Frees one of the store's temporary names: a file there is removed, anything else moved
    // aside.
    Result clearTemporary(const std::string& name, long long now);

    std::string mainName_;
    std::string backupName_;
    std::string directory_;
    engine::FileOps* ops_ = nullptr;
    MainState mainState_ = MainState::Unknown;
    int flushError_ = 0;  // the last folder flush's failure, logged once
};
