#pragma once

#include <string>
#include <utility>
#include <vector>

namespace publishupdate {

struct Options {
    std::string sourceDir;   // the changed resources, as they go below the resource folder
    std::string channelDir;  // the channel's folder on the update server (B/C)
    int resVersion = 0;      // N of "res-N.zip"
    int appVersion = -1;     // -1: keep the published one (required when there is none)
    std::string appUrl;      // empty: keep the published one
    std::string archiveUrl;  // empty: the updater fetches data/res-N.zip
    bool force = false;      // replace an archive of a version already published
};

// Writes C/data/res-N.zip from the source folder (directories before their files, names
// relative to it) and brings C/meta/latest.json and C/meta/list.json up to date, the archive's
// size ("s") and SHA-256 ("sha256") in its entry. A version already published is refused
// unless `force` (devices that have it would keep other content under the same number); an
// application version below the published one is refused, and latest.json never goes down.
// Every file is written whole under a temporary name and renamed into place, the archive
// first, then list.json, then latest.json. False with `error` filled on any failure.
bool publish(const Options& options, std::string& error);

// Writes a zip archive of (entry name, bytes) pairs as they are given; names ending in "/" are
// directories. For tests and tools that need an archive of their own making.
bool writeArchive(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& entries);

// The lower-case hexadecimal SHA-256 of a file; empty when it cannot be read.
std::string sha256OfFile(const std::string& path);

}  // namespace publishupdate
