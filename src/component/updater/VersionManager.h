#pragma once

#include <string>

#include "component/core/LifeCycle.h"
#include "component/updater/Version.h"

// The local versions: the packaged "version.json" and "buildv", and the versions stored in the
// device settings ("appVersion", "resVersion") once an update has been applied.
class VersionManager : public QN::LifeCycle {
  public:
    static VersionManager* getInstance();

    void applicationDidFinishLaunching() override;

    // Resolves the version file and "buildv" through the search paths and reads the versions.
    void init(const std::string& versionFileName);

    Version readVersionFile(const std::string& path) const;
    // The stored versions; -1 for a number never stored.
    Version readUpVersion() const;
    void writeUpVersion(const Version& version);
    void updateResVersion(int resVersion);

    const Version& getLocalVersion() const { return local_; }
    int getAppVersion() const { return local_.appVersion; }
    int getResVersion() const { return local_.resVersion; }
    int getBuildVersion() const { return build_; }
    // 1 when the packaged version was newer than the stored one at start.
    int getPackageNewerFlag() const { return packageNewer_; }
    const std::string& getVersionFilePath() const { return versionFilePath_; }
    const std::string& getBuildFilePath() const { return buildFilePath_; }

  private:
    VersionManager() = default;
    void initFromVersionFile();

    Version local_;
    int build_ = 0;
    std::string versionFilePath_;
    std::string buildFilePath_;
    int packageNewer_ = 0;
};
