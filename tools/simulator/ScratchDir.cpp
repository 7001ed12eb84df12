/*
 * Makes a uniquely named directory for one run, in shared memory if that is writable, and deletes
 * it with its contents on destruction.
 */
#include "ScratchDir.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace sim {

ScratchDir::ScratchDir() {
    const bool memory = ::access("/dev/shm", W_OK) == 0;
    std::string pattern = memory ? "/dev/shm/bz_simulate.XXXXXX" : "/tmp/bz_simulate.XXXXXX";
    // mkdtemp writes the final name into the pattern itself; on failure path_ stays empty.
    if (char* made = ::mkdtemp(pattern.data())) {
        path_ = made;
    }
}

ScratchDir::~ScratchDir() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

}  // namespace sim
