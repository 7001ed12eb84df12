// publish-update: makes a resource update that the component library's updater can apply.
//
//   publish-update --from CHANGED_DIR --to CHANNEL_DIR --res N [--app A] [--app-url URL]
//                  [--archive-url URL] [--force]
//
// CHANNEL_DIR is the folder the update server publishes as BASE/CHANNEL; the tool writes
// data/res-N.zip there and updates meta/latest.json and meta/list.json. A version already
// published is refused unless --force.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "UpdatePublisher.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: publish-update --from CHANGED_DIR --to CHANNEL_DIR --res N [--app A] "
                 "[--app-url URL] [--archive-url URL] [--force]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    publishupdate::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--force") {
            options.force = true;
            continue;
        }
        if (i + 1 >= argc) {
            return usage();
        }
        const char* value = argv[++i];
        if (flag == "--from") {
            options.sourceDir = value;
        } else if (flag == "--to") {
            options.channelDir = value;
        } else if (flag == "--res") {
            options.resVersion = std::atoi(value);
        } else if (flag == "--app") {
            options.appVersion = std::atoi(value);
        } else if (flag == "--app-url") {
            options.appUrl = value;
        } else if (flag == "--archive-url") {
            options.archiveUrl = value;
        } else {
            return usage();
        }
    }
    if (options.sourceDir.empty() || options.channelDir.empty()) {
        return usage();
    }
    std::string error;
    if (!publishupdate::publish(options, error)) {
        std::fprintf(stderr, "publish-update: %s\n", error.c_str());
        return 1;
    }
    std::printf("published res-%d.zip in %s\n", options.resVersion, options.channelDir.c_str());
    return 0;
}
