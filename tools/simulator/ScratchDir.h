#pragma once

#include <string>

namespace sim {

// A scratch writable directory for the save file and the device settings of one run; in memory
// where the system offers it, since the game syncs every write to disk.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    // Empty when no directory could be made.
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace sim
