// What the updater makes of the update server's meta files: the first byte picks latest.json
// (even) or list.json (odd), the rest is the file. Whatever the bytes, a list read says only
// what may be acted on: a new application only with a newer version and an http or https
// address; archives only newer than the local version, in version order, at http or https
// addresses, with sizes that are not negative and the last one's version as the update's.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "component/updater/Updater.h"
#include "engine/network/HttpTransport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quiet();
    if (size == 0) {
        return 0;
    }
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        Version latest;
        updatermeta::readLatest(body, latest);
        return 0;
    }
    const Version local(3, 6);
    const VersionUpdateInfo info = updatermeta::readList(body, local, "http://127.0.0.1:9", "dev");
    switch (info.state) {
        case VersionUpdateInfo::CHECK_FAILED:
            if (!info.downloads.empty() || !info.appUrl.empty()) {
                __builtin_trap();
            }
            break;
        case VersionUpdateInfo::NEW_APP:
            if (info.appVersion <= local.appVersion || !engine::isHttpUrl(info.appUrl)) {
                __builtin_trap();
            }
            break;
        case VersionUpdateInfo::NEW_RES: {
            int previous = local.resVersion;
            for (const auto& download : info.downloads) {
                if (download.version <= local.resVersion || download.version < previous ||
                    download.size < 0 || !engine::isHttpUrl(download.url)) {
                    __builtin_trap();
                }
                for (char c : download.sha256) {
                    if (c >= 'A' && c <= 'Z') {
                        __builtin_trap();
                    }
                }
                previous = download.version;
            }
            if (info.resVersion != (info.downloads.empty() ? 0 : previous)) {
                __builtin_trap();
            }
            break;
        }
        default:
            __builtin_trap();
    }
    return 0;
}
