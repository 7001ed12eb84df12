/*
 * Implements file operations directly on POSIX calls, reporting 0 for success or an errno value. A
 * caller creates a file, passes its handle to write(), sync() and close(), and can then put it in
 * place with rename() or link() and make that lasting with syncDirectory(). write() and sync()
 * leave the handle open when they fail, so the caller must still close it.
 */
#include "engine/base/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace engine {

namespace {

std::function<void(const std::string&)>& directorySynced() {
    static std::function<void(const std::string&)> listener;
    return listener;
}

// An errno of 0 would read as success, so EIO stands in for it.
int lastError() {
    return errno != 0 ? errno : EIO;
}

class SystemFileOps : public FileOps {
  public:
    int readFile(const std::string& path, std::string& bytes) override {
        bytes.clear();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return lastError();
        }
        struct stat info;
        if (::fstat(fd, &info) != 0) {
            // Saved before close(), which may change errno.
            const int error = lastError();
            ::close(fd);
            return error;
        }
        // open() accepts a directory for reading, so it is turned away here.
        if (S_ISDIR(info.st_mode)) {
            ::close(fd);
            return EISDIR;
        }
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                bytes.append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                const int error = lastError();
                ::close(fd);
                // A failed read hands back no partial content.
                bytes.clear();
                return error;
            }
        }
        ::close(fd);
        return 0;
    }

    int createFile(const std::string& path, int& handle) override {
        handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        return handle >= 0 ? 0 : lastError();
    }

    int write(int handle, const char* bytes, std::size_t size) override {
        // write() may take only part: if 4096 of 10000 bytes are accepted, the loop goes on with
        // the remaining 5904.
        while (size > 0) {
            const ssize_t n = ::write(handle, bytes, size);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return lastError();
            }
            // No progress without an error would otherwise loop forever.
            if (n == 0) {
                return EIO;
            }
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
        return 0;
    }

    int sync(int handle) override { return ::fsync(handle) == 0 ? 0 : lastError(); }

    int close(int handle) override { return ::close(handle) == 0 ? 0 : lastError(); }

    int rename(const std::string& from, const std::string& to) override {
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : lastError();
    }

    // Unlike rename(), fails with EEXIST when the target exists instead of replacing it.
    int link(const std::string& from, const std::string& to) override {
        return ::link(from.c_str(), to.c_str()) == 0 ? 0 : lastError();
    }

    int remove(const std::string& path) override {
        return ::unlink(path.c_str()) == 0 ? 0 : lastError();
    }

    int syncDirectory(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return lastError();
        }
        const int result = ::fsync(fd) == 0 ? 0 : lastError();
        ::close(fd);
        // The listener hears only of syncs that succeeded, after the descriptor is closed.
        if (result == 0 && directorySynced()) {
            directorySynced()(path);
        }
        return result;
    }

    bool exists(const std::string& path) override {
        struct stat info;
        // lstat() does not follow links, so a dangling symbolic link counts as existing.
        return ::lstat(path.c_str(), &info) == 0;
    }
};

}  // namespace

FileOps& FileOps::system() {
    static SystemFileOps ops;
    return ops;
}

void FileOps::setDirectorySyncedListener(std::function<void(const std::string&)> listener) {
    directorySynced() = std::move(listener);
}

}  // namespace engine
