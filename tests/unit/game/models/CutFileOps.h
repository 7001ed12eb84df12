#pragma once

#include <cerrno>
#include <map>
#include <memory>
#include <string>

#include "engine/base/FileOps.h"

namespace models_test {

// An in-memory file system with a disk behind it, for the save path: every file and every
// directory entry has what the program sees and what the disk holds; only sync() makes a file's
// content durable and only syncDirectory() the entries of that directory. powerCut() forgets
// everything else, as a machine that loses power would. Any call can be made to fail, and a cut
// can be set to strike after a given number of calls (the program dies there: every later call
// fails until the power comes back).
class CutFileOps : public engine::FileOps {
  public:
    enum Call { Any, Create, Write, Sync, Close, Rename, Link, Remove, SyncDirectory, Read };

    int readFile(const std::string& path, std::string& bytes) override {
        if (int error = enter(Read)) {
            return error;
        }
        bytes.clear();
        auto found = names_.find(path);
        if (found == names_.end()) {
            return ENOENT;
        }
        if (found->second->directory) {
            return EISDIR;
        }
        if (found->second->unreadable) {
            return EACCES;
        }
        bytes = found->second->content;
        return 0;
    }
    int createFile(const std::string& path, int& handle) override {
        if (int error = enter(Create)) {
            return error;
        }
        auto found = names_.find(path);
        std::shared_ptr<Node> node;
        if (found != names_.end()) {
            if (found->second->directory) {
                return EISDIR;
            }
            node = found->second;
            node->content.clear();
        } else {
            node = std::make_shared<Node>();
            names_[path] = node;
        }
        handle = nextHandle_++;
        handles_[handle] = node;
        return 0;
    }
    int write(int handle, const char* bytes, std::size_t size) override {
        if (int error = enter(Write)) {
            return error;
        }
        auto found = handles_.find(handle);
        if (found == handles_.end()) {
            return EBADF;
        }
        found->second->content.append(bytes, size);
        return 0;
    }
    int sync(int handle) override {
        if (int error = enter(Sync)) {
            return error;
        }
        auto found = handles_.find(handle);
        if (found == handles_.end()) {
            return EBADF;
        }
        found->second->durable = found->second->content;
        return 0;
    }
    int close(int handle) override {
        const int error = enter(Close);
        handles_.erase(handle);
        return error;
    }
    int rename(const std::string& from, const std::string& to) override {
        if (int error = enter(Rename)) {
            return error;
        }
        auto source = names_.find(from);
        if (source == names_.end()) {
            return ENOENT;
        }
        auto target = names_.find(to);
        if (target != names_.end() && target->second->directory != source->second->directory) {
            return target->second->directory ? EISDIR : ENOTDIR;
        }
        std::shared_ptr<Node> node = source->second;
        names_.erase(source);
        names_[to] = node;
        return 0;
    }
    int link(const std::string& from, const std::string& to) override {
        if (int error = enter(Link)) {
            return error;
        }
        if (!linksWork) {
            return EPERM;
        }
        auto source = names_.find(from);
        if (source == names_.end()) {
            return ENOENT;
        }
        if (source->second->directory) {
            return EPERM;
        }
        if (names_.count(to) != 0) {
            return EEXIST;
        }
        names_[to] = source->second;
        return 0;
    }
    int remove(const std::string& path) override {
        if (int error = enter(Remove)) {
            return error;
        }
        auto found = names_.find(path);
        if (found == names_.end()) {
            return ENOENT;
        }
        if (found->second->directory) {
            return EISDIR;
        }
        names_.erase(found);
        return 0;
    }
    int syncDirectory(const std::string& path) override {
        if (int error = enter(SyncDirectory)) {
            return error;
        }
        const std::string prefix = path.back() == '/' ? path : path + "/";
        for (auto it = disk_.begin(); it != disk_.end();) {
            it = inDirectory(it->first, prefix) ? disk_.erase(it) : std::next(it);
        }
        for (const auto& [name, node] : names_) {
            if (inDirectory(name, prefix)) {
                disk_[name] = node;
            }
        }
        return 0;
    }
    bool exists(const std::string& path) override { return names_.count(path) != 0; }

    // Puts a durable file or directory in place, as an earlier run would have left it.
    void put(const std::string& path, const std::string& content) {
        auto node = std::make_shared<Node>();
        node->content = node->durable = content;
        names_[path] = disk_[path] = node;
    }
    void putDirectory(const std::string& path) {
        put(path, "");
        names_[path]->directory = true;
    }
    void makeUnreadable(const std::string& path) { names_.at(path)->unreadable = true; }
    std::string content(const std::string& path) const {
        auto found = names_.find(path);
        return found == names_.end() ? std::string() : found->second->content;
    }
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> all;
        for (const auto& [name, node] : names_) {
            all[name] = node->directory ? "<dir>" : node->content;
        }
        return all;
    }

    // Makes `count` calls of a kind (or of any kind) fail with `error` once `skip` more of that
    // kind have gone through.
    void fail(Call call, int error, int skip = 0, int count = 1 << 30) {
        failCall_ = call;
        failError_ = error;
        failSkip_ = skip;
        failCount_ = count;
    }
    void heal() { failCount_ = 0; }

    // The power goes off after `calls` more calls.
    void cutAfter(int calls) { cutIn_ = calls; }
    bool cut() const { return dead_; }
    int calls() const { return calls_; }

    // The machine loses power now: what was not made durable is gone. Then it starts again.
    void powerCut() {
        names_ = disk_;
        for (auto& [name, node] : names_) {
            node->content = node->durable;
        }
        handles_.clear();
        dead_ = false;
        cutIn_ = -1;
    }

    bool linksWork = true;

  private:
    struct Node {
        std::string content;
        std::string durable;
        bool directory = false;
        bool unreadable = false;
    };

    static bool inDirectory(const std::string& name, const std::string& prefix) {
        return name.compare(0, prefix.size(), prefix) == 0 &&
               name.find('/', prefix.size()) == std::string::npos;
    }

    int enter(Call call) {
        if (dead_) {
            return EIO;
        }
        if (cutIn_ == 0) {
            dead_ = true;
            return EIO;
        }
        if (cutIn_ > 0) {
            --cutIn_;
        }
        ++calls_;
        if (failCount_ > 0 && (failCall_ == Any || failCall_ == call)) {
            if (failSkip_ > 0) {
                --failSkip_;
            } else {
                --failCount_;
                return failError_;
            }
        }
        return 0;
    }

    std::map<std::string, std::shared_ptr<Node>> names_;
    std::map<std::string, std::shared_ptr<Node>> disk_;
    std::map<int, std::shared_ptr<Node>> handles_;
    int nextHandle_ = 3;
    int calls_ = 0;
    int cutIn_ = -1;
    bool dead_ = false;
    Call failCall_ = Any;
    int failError_ = 0;
    int failSkip_ = 0;
    int failCount_ = 0;
};

}  // namespace models_test
