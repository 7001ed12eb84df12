#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// The file-system calls a durable write is made of. Every call returns 0 or an errno value, so
// a caller can check each step and say why it failed. The system's calls are the default;
// tests put a layer of their own in its place to fail any step or cut the power.
class FileOps {
  public:
    virtual ~FileOps() = default;

    // The whole content of a regular file: ENOENT when there is none, EISDIR for a directory.
    virtual int readFile(const std::string& path, std::string& bytes) = 0;
    // Creates or truncates a file for writing (mode 0644) and gives its handle.
    virtual int createFile(const std::string& path, int& handle) = 0;
    // Writes every byte, or fails.
    virtual int write(int handle, const char* bytes, std::size_t size) = 0;
    // Makes the file's content durable.
    virtual int sync(int handle) = 0;
    virtual int close(int handle) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    // A second name for an existing file (a hard link).
    virtual int link(const std::string& from, const std::string& to) = 0;
    // Removes a file (not a directory).
    virtual int remove(const std::string& path) = 0;
    // Makes the directory's entries (creations, renames, removals) durable.
    virtual int syncDirectory(const std::string& path) = 0;
    // True when anything, a file or a directory, has this name.
    virtual bool exists(const std::string& path) = 0;

    // The system's calls.
    static FileOps& system();
    // Called after the system's calls made a directory's entries durable (the browser build
    // then stores its persistent folder in the browser's database). Empty: nothing is called.
    static void setDirectorySyncedListener(std::function<void(const std::string& path)> listener);
};

}  // namespace engine
