#pragma once

// An application version and a resource version. Ordered by application version first.
struct Version {
    int appVersion = 0;
    int resVersion = 0;

    Version() = default;
    Version(int app, int res) : appVersion(app), resVersion(res) {}

    bool operator==(const Version& other) const {
        return appVersion == other.appVersion && resVersion == other.resVersion;
    }
    bool operator>(const Version& other) const {
        return appVersion > other.appVersion ||
               (appVersion == other.appVersion && resVersion > other.resVersion);
    }
    bool operator>=(const Version& other) const { return *this > other || *this == other; }
};
