#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "component/updater/Version.h"
#include "engine/base/Ref.h"

class QNHttpClient;
class QNHttpResponse;
class Updater;

// One resource archive to download.
struct DownloadInfo {
    int version = 0;
    std::int64_t size = 0;  // bytes, as published ("s"); 0 when not published
    std::string sha256;     // lower-case hexadecimal, as published; empty when not published
    std::string url;
};

// The result of a version check.
struct VersionUpdateInfo {
    enum State { UP_TO_DATE = 0, NEW_APP = 1, NEW_RES = 2, CHECK_FAILED = 3 };
    int state = CHECK_FAILED;
    int appVersion = 0;
    int resVersion = 0;
    std::string appUrl;
    std::vector<DownloadInfo> downloads;

    bool needUpdate() const { return state == NEW_APP || state == NEW_RES; }
};

struct UpdaterProgress {
    enum State { IDLE = 0, DOWNLOADING = 1, UNPACKING = 2, COMPLETE = 3, FAILED = 4 };
    int state = IDLE;
    int downloadCount = 0;
    int currentDownload = 0;  // from 1
    double totalBytes = 0;
    double receivedBytes = 0;
    std::string message;  // why it failed
};

class UpdaterListener {
  public:
    virtual ~UpdaterListener() = default;
    virtual void onVersionChecked(Updater* updater, const VersionUpdateInfo& info) = 0;
    virtual void onUpdateState(Updater* updater, const UpdaterProgress& progress) = 0;
};

// What the update server's meta files say, read without any network: latest.json's versions
// (false when it is no JSON object), and list.json against the local version (CHECK_FAILED
// for a list that is no JSON object, or a new application or an archive whose address is not
// http or https;
// otherwise NEW_APP, or NEW_RES with the archives newer than the local resource version in
// version order, each with its published size, SHA-256 and address: its own "url", or
// B/C/data/res-N.zip).
namespace updatermeta {
bool readLatest(const std::string& body, Version& latest);
VersionUpdateInfo readList(const std::string& body, const Version& local,
                           const std::string& baseUrl, const std::string& channel);
}  // namespace updatermeta

// Asks the update server what is new for a channel.
class UpdaterVersionChecker {
  public:
    using Callback = std::function<void(const VersionUpdateInfo&)>;
    virtual ~UpdaterVersionChecker() = default;
    virtual void checkUpdateInfo(const std::string& baseUrl, const std::string& channel,
                                 Callback callback) = 0;
};

// Reads B/C/meta/latest.json and, when something is newer, B/C/meta/list.json.
class StdVersionChecker : public UpdaterVersionChecker {
  public:
    void checkUpdateInfo(const std::string& baseUrl, const std::string& channel,
                         Callback callback) override;
};

// What travels with a running check as the request's user data.
struct UpdaterCheckerCBHolder {
    std::string baseUrl;
    std::string channel;
    UpdaterVersionChecker::Callback callback;
};

// The HTTP receiver of StdVersionChecker's two requests.
class StdVerCheckerCallbacker : public engine::Ref {
  public:
    void onLatest(QNHttpClient* client, QNHttpResponse* response);
    void onList(QNHttpClient* client, QNHttpResponse* response);
};

// Brings a new application package to the player.
class UpdaterAppDownloader {
  public:
    virtual ~UpdaterAppDownloader() = default;
    virtual void download(const VersionUpdateInfo& info);
};

// Opens the package's URL in the external browser, through the host.
class DefaultHttpAppDownloader : public UpdaterAppDownloader {
  public:
    void download(const VersionUpdateInfo& info) override;
};

// Forwards the archive downloads' HTTP callbacks to the updater.
class UpdaterHttpObserver : public engine::Ref {
  public:
    explicit UpdaterHttpObserver(Updater* updater) : updater_(updater) {}
    void onResponse(QNHttpClient* client, QNHttpResponse* response);
    void onProgress(double total, double received);
    void detach() { updater_ = nullptr; }

  private:
    Updater* updater_;
};

// Updates a game's resources from the update server: checks the versions for the market
// channel, downloads the newer archives one at a time (each streamed to a file and checked
// against its published size and SHA-256), then applies them in version order: each is
// unpacked into a staging folder, moved into the resource directory (which comes first in the
// search paths) and its version recorded, one version at a time, so that after any failure or
// kill the files and the recorded version agree (an application cut short is finished by the
// next updater made on the same directory). All steps run on the GL thread.
class Updater {
  public:
    // The most that one archive may unpack to in all, unless the owner sets another cap.
    static constexpr std::uint64_t kDefaultMaxUnpackedBytes = 256ull << 20;

    // `resourceDir` is relative to the writable directory.
    static Updater* createInstance(const std::string& baseUrl, const std::string& resourceDir,
                                   int timeoutSeconds);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    void setListener(UpdaterListener* listener) { listener_ = listener; }
    void setAppDownloader(UpdaterAppDownloader* downloader);  // takes ownership
    void setMaxUnpackedBytes(std::uint64_t bytes) { maxUnpackedBytes_ = bytes; }
    // Called at each step of applying an archive ("staging" before it is unpacked, "staged-file"
    // after each file is written into the staging folder, "staged", "moving" after each file
    // is moved into place, "recorded" after its version is stored) with the archive's version:
    // tests stop the process there.
    using StepHook = std::function<void(const std::string& step, int version)>;
    void setStepHook(StepHook hook) { stepHook_ = std::move(hook); }

    void checkVersionState();
    void performUpdate();
    // Removes every unpacked resource.
    void cleanUpdatedFiles();

    const DownloadInfo* getCurrentDownloadInfo() const;
    void downloadNextRes();
    void uncompressRes();
    void cleanDownloadFiles();
    void updateComplete();
    void updateFailure(const std::string& message);
    void downloadApp();

    static std::string getResZipFilePath(const std::string& dir, int version);
    // The lower-case hexadecimal SHA-256 of a file's bytes; empty when it cannot be read.
    static std::string sha256OfFile(const std::string& path);

    const std::string& getResourceDir() const { return resourceDir_; }
    const std::string& getDownloadDir() const { return downloadDir_; }
    const VersionUpdateInfo& getUpdateInfo() const { return info_; }
    const UpdaterProgress& getProgress() const { return progress_; }

    // Steps driven by the HTTP observer.
    void onDownloadResponse(QNHttpResponse* response);
    void onDownloadProgress(double total, double received);

  private:
    Updater(const std::string& baseUrl, const std::string& resourceDir, int timeoutSeconds);
    void onChecked(const VersionUpdateInfo& info);
    void report();
    // Finishes an application a kill cut short and drops what a cut-short staging left.
    void recover();
    // Unpacks, moves into place and records one archive; false with `why` filled.
    bool applyArchive(const DownloadInfo& download, std::string& why);
    // Moves every file of the staging folder into the resource directory, records `version`
    // and removes the journal.
    bool finishApplying(int version, std::string& why);
    void step(const char* name, int version);

    UpdaterListener* listener_ = nullptr;
    UpdaterAppDownloader* appDownloader_ = nullptr;
    UpdaterVersionChecker* checker_ = nullptr;
    std::string baseUrl_;
    std::string resourceDir_;
    std::string downloadDir_;
    int timeoutSeconds_ = 5;
    VersionUpdateInfo info_;
    UpdaterProgress progress_;
    UpdaterHttpObserver* observer_ = nullptr;
    std::uint64_t maxUnpackedBytes_ = kDefaultMaxUnpackedBytes;
    std::string stagingDir_;
    std::string journalPath_;  // names the version being moved into place
    StepHook stepHook_;
    // Guards the check's callback against an updater deleted while the check runs.
    std::shared_ptr<Updater*> self_;
};
