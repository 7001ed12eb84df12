/*
 * Checks a server for newer versions, downloads resource archives and puts their files into the
 * live resource directory. A check fetches latest.json and, if that is newer than the local
 * version, list.json; the result comes back through a callback to onChecked, and performUpdate
 * then acts on it. For resources, downloadNextRes and onDownloadResponse take turns until all the
 * archives are on disk, and only then does uncompressRes apply them one by one. info_ and
 * progress_ carry the state between these steps, so a check has to come before performUpdate. A
 * journal file written before the first move lets the constructor of a later updater finish an
 * interrupted application.
 */
#include "component/updater/Updater.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "component/bridge/ViewComponent.h"
#include "component/http/QNHttpClient.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/updater/VersionManager.h"
#include "component/utils/CommonUtils.h"
#include "component/utils/FileUtilsExt.h"
#include "component/utils/JsonUtils.h"
#include "component/utils/ZipFileUtils.h"
#include "engine/base/FileOps.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/network/HttpTransport.h"

namespace {

std::string metaUrl(const std::string& baseUrl, const std::string& channel, const char* file) {
    return QN::CommonUtils::sprintf("%s/%s/meta/%s", baseUrl.c_str(), channel.c_str(), file);
}

std::string archiveUrl(const std::string& baseUrl, const std::string& channel, int version) {
    return QN::CommonUtils::sprintf("%s/%s/data/res-%d.zip", baseUrl.c_str(), channel.c_str(),
                                    version);
}

// The creating reference is released once the request is handed to the client, so the request must
// not be touched after this. userData is a raw pointer: whoever receives the response has to free
// it or pass it on.
void get(const std::string& url, engine::Ref* target, SEL_QNHttpResponse selector, void* userData) {
    auto* request = new QNHttpRequest();
    request->setRequestType(QNHttpRequest::Type::GET);
    request->setUrl(url);
    request->setResponseCallback(target, selector);
    request->setUserData(userData);
    QNHttpClient::getInstance()->send(request);
    request->release();
}

// These texts reach the listener as progress_.message. kUncompressError also stands for an archive
// whose size or digest differs from what was published, not just for one that fails to unpack.
constexpr const char* kNetworkError = "network error!";
constexpr const char* kUncompressError = "uncompress error!";
constexpr const char* kDiskFull = "disk full!";

// A full disk and an exhausted quota share one message; every other error code gives
// kNetworkError.
const char* messageOfErrno(int error) {
    return error == ENOSPC || error == EDQUOT ? kDiskFull : kNetworkError;
}

std::string lowerCase(std::string text) {
    for (auto& c : text) {
        // The cast to unsigned char matters: std::tolower is undefined for negative values, which
        // a plain char above 127 can be.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Ends a check. The holder is deleted here, so callers must return without using it again. Each
// path through onLatest and onList either comes here once or passes the holder to the next
// request.
void finishCheck(UpdaterCheckerCBHolder* holder, const VersionUpdateInfo& info) {
    if (holder->callback) {
        holder->callback(info);
    }
    delete holder;
}

}  // namespace

void StdVersionChecker::checkUpdateInfo(const std::string& baseUrl, const std::string& channel,
                                        Callback callback) {
    // The holder has no owner but the running check: it travels as user data through one or both
    // requests and is deleted in finishCheck.
    auto* holder = new UpdaterCheckerCBHolder{baseUrl, channel, std::move(callback)};
    const std::string url = metaUrl(baseUrl, channel, "latest.json");
    engine::log("updater lastest url : %s", url.c_str());
    auto* receiver = new StdVerCheckerCallbacker();
    get(url, receiver, qnhttpresponse_selector(StdVerCheckerCallbacker::onLatest), holder);
    // Drops the creating reference, which leaves the request to keep the receiver alive until it
    // has answered.
    receiver->release();
}

// Missing numbers count as 0. On false, `latest` is left as the caller passed it.
bool updatermeta::readLatest(const std::string& body, Version& latest) {
    rapidjson::Document document;
    if (!JsonUtils::parseFromString(document, body) || !document.IsObject()) {
        return false;
    }
    latest = Version(JsonUtils::getInt(document, "app", 0), JsonUtils::getInt(document, "res", 0));
    return true;
}

// A new application takes precedence: with local application 3 and a published 4, the result is
// NEW_APP and the resource list is not looked at. Resources are considered only when the published
// application is not newer than the local one.
VersionUpdateInfo updatermeta::readList(const std::string& body, const Version& local,
                                        const std::string& baseUrl, const std::string& channel) {
    VersionUpdateInfo info;
    rapidjson::Document document;
    if (!JsonUtils::parseFromString(document, body) || !document.IsObject()) {
        return info;
    }
    // Stands in for a missing or malformed "app" member, so that the version below reads as 0 and
    // the address as empty.
    const rapidjson::Value empty(rapidjson::kObjectType);
    const rapidjson::Value& app =
        document.HasMember("app") && document["app"].IsObject() ? document["app"] : empty;
    const int appVersion = JsonUtils::getInt(app, "ver", 0);
    if (local.appVersion < appVersion) {
        const std::string appUrl = JsonUtils::getString(app, "url", "");
        // The address goes to the host's browser: nothing but a web address is handed on.
        if (!engine::isHttpUrl(appUrl)) {
            engine::log(
                "updater: the new application's address is not http or https; check "
                "failed");
            // The state has not been set yet, so this returns the default CHECK_FAILED.
            return info;
        }
        info.state = VersionUpdateInfo::NEW_APP;
        info.appVersion = appVersion;
        info.appUrl = appUrl;
        return info;
    }
    // This state holds even if no archive turns out to be newer. performUpdate then finds nothing
    // to download or unpack and goes straight to COMPLETE.
    info.state = VersionUpdateInfo::NEW_RES;
    info.appVersion = local.appVersion;
    if (document.HasMember("res") && document["res"].IsArray()) {
        for (const auto& entry : document["res"].GetArray()) {
            const int version = JsonUtils::getInt(entry, "ver", 0);
            // With local resource version 5, entries 4 and 5 are skipped and 6 and 7 are kept.
            if (version <= local.resVersion) {
                continue;
            }
            DownloadInfo download;
            download.version = version;
            if (entry.IsObject() && entry.HasMember("s") && entry["s"].IsInt64()) {
                // A negative size becomes 0, which means "not published" and turns off the exact
                // size comparison after the download.
                download.size = std::max<std::int64_t>(0, entry["s"].GetInt64());
            }
            // sha256OfFile writes lower-case digits and the two strings are compared exactly, so
            // the published digest is brought to the same form.
            download.sha256 = lowerCase(JsonUtils::getString(entry, "sha256", ""));
            download.url =
                JsonUtils::getString(entry, "url", archiveUrl(baseUrl, channel, version));
            if (!engine::isHttpUrl(download.url)) {
                engine::log("updater: archive %d's address is not http or https; check failed",
                            version);
                // One bad address rejects the whole list, including archives already collected;
                // the fresh object carries CHECK_FAILED.
                return VersionUpdateInfo();
            }
            info.downloads.push_back(download);
        }
    }
    // Archives are applied in this order, so when two contain the same file the one from the
    // higher version must come last. Entries listed as 7, 6 become 6, 7.
    std::stable_sort(
        info.downloads.begin(), info.downloads.end(),
        [](const DownloadInfo& a, const DownloadInfo& b) { return a.version < b.version; });
    // After the sort the last entry has the highest version; 0 means there is nothing to download.
    info.resVersion = info.downloads.empty() ? 0 : info.downloads.back().version;
    return info;
}

void StdVerCheckerCallbacker::onLatest(QNHttpClient*, QNHttpResponse* response) {
    auto* holder = static_cast<UpdaterCheckerCBHolder*>(response->getHttpRequest()->getUserData());
    VersionUpdateInfo info;
    Version latest;
    // A failed request and an unreadable body both report the untouched `info`, whose state is
    // CHECK_FAILED.
    if (!response->isSucceed() || !updatermeta::readLatest(response->getResponseData(), latest)) {
        finishCheck(holder, info);
        return;
    }
    const Version local = VersionManager::getInstance()->getLocalVersion();
    // Equal versions and a server that is behind the local version both count as up to date.
    if (!(latest > local)) {
        engine::log("i am lastest version.");
        info.state = VersionUpdateInfo::UP_TO_DATE;
        info.appVersion = latest.appVersion;
        info.resVersion = latest.resVersion;
        finishCheck(holder, info);
        return;
    }
    engine::log("has new version, lastest (%d.%d), local (%d.%d)", latest.appVersion,
                latest.resVersion, local.appVersion, local.resVersion);
    // The second request reuses this receiver and the same holder, so the holder must not be freed
    // on this path; onList finishes the check.
    const std::string url = metaUrl(holder->baseUrl, holder->channel, "list.json");
    engine::log("updater list url : %s", url.c_str());
    get(url, this, qnhttpresponse_selector(StdVerCheckerCallbacker::onList), holder);
}

void StdVerCheckerCallbacker::onList(QNHttpClient*, QNHttpResponse* response) {
    auto* holder = static_cast<UpdaterCheckerCBHolder*>(response->getHttpRequest()->getUserData());
    if (!response->isSucceed()) {
        finishCheck(holder, VersionUpdateInfo());
        return;
    }
    finishCheck(holder, updatermeta::readList(response->getResponseData(),
                                              VersionManager::getInstance()->getLocalVersion(),
                                              holder->baseUrl, holder->channel));
}

void UpdaterAppDownloader::download(const VersionUpdateInfo&) {}

// readList sets NEW_APP only after checking that this address is http or https.
void DefaultHttpAppDownloader::download(const VersionUpdateInfo& info) {
    QN::ViewComponent::getInstance()->showWebBrowser(info.appUrl);
}

// After detach the pointer is null, so a response that arrives once the updater is gone is
// dropped. The same goes for onProgress.
void UpdaterHttpObserver::onResponse(QNHttpClient*, QNHttpResponse* response) {
    if (updater_ != nullptr) {
        updater_->onDownloadResponse(response);
    }
}

void UpdaterHttpObserver::onProgress(double total, double received) {
    if (updater_ != nullptr) {
        updater_->onDownloadProgress(total, received);
    }
}

Updater* Updater::createInstance(const std::string& baseUrl, const std::string& resourceDir,
                                 int timeoutSeconds) {
    return new Updater(baseUrl, resourceDir, timeoutSeconds);
}

Updater::Updater(const std::string& baseUrl, const std::string& resourceDir, int timeoutSeconds)
    : appDownloader_(new DefaultHttpAppDownloader()),
      checker_(new StdVersionChecker()),
      baseUrl_(baseUrl),
      timeoutSeconds_(timeoutSeconds),
      observer_(new UpdaterHttpObserver(this)),
      self_(std::make_shared<Updater*>(this)) {
    auto* files = QN::FileUtilsExt::getInstance();
    resourceDir_ = files->getAbsolutePathByWriteablePath(resourceDir);
    // The trailing slash gives the directory one spelling, which the search-path comparison below
    // relies on.
    if (resourceDir_.empty() || resourceDir_.back() != '/') {
        resourceDir_ += "/";
    }
    downloadDir_ = files->getAbsolutePathByWriteablePath("updater/download/");
    stagingDir_ = files->getAbsolutePathByWriteablePath("updater/staging/");
    journalPath_ = files->getAbsolutePathByWriteablePath("updater/applying.json");
    // Needs all four paths set, and runs before the search path is added, so interrupted moves are
    // completed before this updater adds the directory to the search.
    recover();
    // Unpacked resources win over the packaged ones.
    auto* engineFiles = engine::FileUtils::getInstance();
    const auto& paths = engineFiles->getSearchPaths();
    // Keeps a second updater on the same directory from adding the path twice.
    if (std::find(paths.begin(), paths.end(), resourceDir_) == paths.end()) {
        engineFiles->addSearchPath(resourceDir_, true);
    }
}

// Clearing *self_ makes a pending check callback do nothing, and detach does the same for pending
// downloads. The observer is released rather than deleted because a running request may still
// refer to it.
Updater::~Updater() {
    *self_ = nullptr;
    observer_->detach();
    observer_->release();
    delete checker_;
    delete appDownloader_;
}

// The previous downloader is deleted. Null is accepted and makes downloadApp do nothing.
void Updater::setAppDownloader(UpdaterAppDownloader* downloader) {
    delete appDownloader_;
    appDownloader_ = downloader;
}

void Updater::checkVersionState() {
    // The callback holds a weak pointer and not `this`, since the answer may come after the
    // updater has been deleted.
    std::weak_ptr<Updater*> self = self_;
    checker_->checkUpdateInfo(baseUrl_,
                              QN::MarketChannelConfMgr::getInstance()->getMarketChannelName(),
                              [self](const VersionUpdateInfo& info) {
                                  // lock() fails once self_ is destroyed; the null test covers the
                                  // time between the start of the destructor and that point.
                                  if (auto alive = self.lock(); alive && *alive != nullptr) {
                                      (*alive)->onChecked(info);
                                  }
                              });
}

// The result and the reset progress are stored before the listener is told, so the listener can
// call performUpdate from inside onVersionChecked.
void Updater::onChecked(const VersionUpdateInfo& info) {
    info_ = info;
    if (info_.state == VersionUpdateInfo::NEW_RES) {
        progress_ = UpdaterProgress();
        progress_.downloadCount = static_cast<int>(info_.downloads.size());
    }
    if (listener_ != nullptr) {
        listener_->onVersionChecked(this, info_);
    }
}

void Updater::performUpdate() {
    switch (info_.state) {
        case VersionUpdateInfo::NEW_RES:
            downloadNextRes();
            break;
        case VersionUpdateInfo::NEW_APP:
            downloadApp();
            break;
        case VersionUpdateInfo::UP_TO_DATE:
            updateComplete();
            break;
        // CHECK_FAILED lands here and does nothing. It is also the initial state, so a call before
        // any check has no effect.
        default:
            break;
    }
}

void Updater::downloadApp() {
    if (appDownloader_ != nullptr) {
        appDownloader_->download(info_);
    }
}

void Updater::cleanUpdatedFiles() {
    QN::FileUtilsExt::getInstance()->removeDir(resourceDir_);
}

// currentDownload counts from 1: 0 means no download has started and gives null, 1 gives
// downloads[0]. The pointer is into info_, so it is valid only until the next check result
// replaces info_.
const DownloadInfo* Updater::getCurrentDownloadInfo() const {
    const int index = progress_.currentDownload - 1;
    if (index < 0 || index >= static_cast<int>(info_.downloads.size())) {
        return nullptr;
    }
    return &info_.downloads[static_cast<std::size_t>(index)];
}

// Called once to start and again after each archive that passes its checks. With two archives, the
// first two calls start downloads 1 and 2, and the third finds currentDownload equal to
// downloadCount and moves on to unpacking.
void Updater::downloadNextRes() {
    if (progress_.currentDownload >= progress_.downloadCount) {
        uncompressRes();
        return;
    }
    progress_.state = UpdaterProgress::DOWNLOADING;
    ++progress_.currentDownload;
    progress_.totalBytes = 0;
    progress_.receivedBytes = 0;
    const DownloadInfo* download = getCurrentDownloadInfo();
    // recover removed this directory when the updater was constructed, so it has to be made again
    // before the response file is opened.
    QN::FileUtilsExt::getInstance()->createDir(downloadDir_);
    auto* request = new QNHttpRequest();
    // A slow but steady download goes on; one that stalls for the time-out fails.
    request->setConnectTimeout(timeoutSeconds_);
    request->setTransferTimeout(0);
    request->setStallTimeout(timeoutSeconds_);
    // Streamed to a file, and never more than was published (or than may be unpacked).
    request->setResponseFile(getResZipFilePath(downloadDir_, download->version) + ".part");
    request->setMaxBodyBytes(download->size > 0 ? static_cast<std::uint64_t>(download->size)
                                                : maxUnpackedBytes_);
    request->setRequestType(QNHttpRequest::Type::GET);
    request->setUrl(download->url);
    // The callbacks go to the observer because it is reference-counted and can outlive the
    // updater, which is not.
    request->setResponseCallback(observer_,
                                 qnhttpresponse_selector(UpdaterHttpObserver::onResponse));
    request->setProgressCallback(observer_,
                                 qnhttpprogress_selector(UpdaterHttpObserver::onProgress));
    QNHttpClient::getInstance()->send(request);
    request->release();
}

void Updater::onDownloadProgress(double total, double received) {
    // A repeated pair of numbers is dropped so that the listener hears only of changes.
    if (total == progress_.totalBytes && received == progress_.receivedBytes) {
        return;
    }
    progress_.totalBytes = total;
    progress_.receivedBytes = received;
    report();
}

// Judges one finished download. Each failing test ends the whole update through updateFailure, and
// only an archive that passes all of them leads to the next download.
void Updater::onDownloadResponse(QNHttpResponse* response) {
    using Failure = engine::HttpOutcome::Failure;
    const DownloadInfo* download = getCurrentDownloadInfo();
    if (response == nullptr || download == nullptr) {
        updateFailure(kNetworkError);
        return;
    }
    const int version = download->version;
    // DiskFull and TooLarge are tested before the general failure below, which would otherwise
    // report them as network errors.
    if (response->getFailure() == Failure::DiskFull) {
        engine::log("updater: archive %d: %s", version, response->getErrorBuffer().c_str());
        updateFailure(kDiskFull);
        return;
    }
    if (response->getFailure() == Failure::TooLarge) {
        engine::log("updater: archive %d is longer than its published %lld bytes", version,
                    static_cast<long long>(download->size));
        updateFailure(kUncompressError);
        return;
    }
    if (!response->isSucceed()) {
        engine::log("updater: archive %d: %s (status %ld)", version,
                    response->getErrorBuffer().c_str(), response->getResponseCode());
        updateFailure(kNetworkError);
        return;
    }
    // The body was streamed to the ".part" name. The archive gets its final name only after the
    // size and digest checks, so uncompressRes reads nothing that has not been through them.
    const std::string part = getResZipFilePath(downloadDir_, version) + ".part";
    const auto bytes = static_cast<std::int64_t>(response->getBodyBytes());
    // With 1000 bytes published and 998 received the update fails here; a published size of 0
    // skips the comparison.
    if (download->size > 0 && bytes != download->size) {
        engine::log("updater: archive %d has %lld bytes, %lld published", version,
                    static_cast<long long>(bytes), static_cast<long long>(download->size));
        updateFailure(kUncompressError);
        return;
    }
    if (!download->sha256.empty()) {
        const std::string digest = sha256OfFile(part);
        // An unreadable file gives an empty digest, which cannot equal the non-empty published
        // one, so it fails here as well.
        if (digest != download->sha256) {
            engine::log("updater: archive %d has SHA-256 %s, %s published", version, digest.c_str(),
                        download->sha256.c_str());
            updateFailure(kUncompressError);
            return;
        }
    }
    const int renamed =
        engine::FileOps::system().rename(part, getResZipFilePath(downloadDir_, version));
    if (renamed != 0) {
        engine::log("updater: cannot keep archive %d: %s", version, std::strerror(renamed));
        updateFailure(messageOfErrno(renamed));
        return;
    }
    downloadNextRes();
}

// currentDownload is reused here as the number of the archive being applied. If 6, 7 and 8 are
// pending and 7 fails, 6 stays applied and recorded, and 8 is not tried.
void Updater::uncompressRes() {
    progress_.state = UpdaterProgress::UNPACKING;
    for (std::size_t i = 0; i < info_.downloads.size(); ++i) {
        progress_.currentDownload = static_cast<int>(i) + 1;
        report();
        std::string why;
        if (!applyArchive(info_.downloads[i], why)) {
            updateFailure(why);
            return;
        }
    }
    updateComplete();
}

void Updater::step(const char* name, int version) {
    if (stepHook_) {
        stepHook_(name, version);
    }
}

// Works in two halves divided by the journal. Until the journal is written, a failure only
// discards the staging folder and leaves the live resources as they were; after that,
// finishApplying changes the live directory.
bool Updater::applyArchive(const DownloadInfo& download, std::string& why) {
    auto* files = QN::FileUtilsExt::getInstance();
    const int version = download.version;
    // Leftover files in the staging folder would be moved into place together with this archive's
    // own, so it has to start empty.
    files->removeDir(stagingDir_);
    step("staging", version);
    // Each archive may write at most the cap in all (and no single entry more than the zip
    // utilities' own cap); a bigger one is refused before anything is written.
    ZipFileUtils::Limits limits;
    limits.maxTotalBytes = maxUnpackedBytes_;
    // Lowers the entry cap when the total cap is smaller; it never raises it.
    limits.maxEntryBytes = std::min(limits.maxEntryBytes, maxUnpackedBytes_);
    const auto staged = [this, version](const std::string&) { step("staged-file", version); };
    if (!ZipFileUtils::uncompressZipFile(getResZipFilePath(downloadDir_, version), stagingDir_,
                                         limits, staged)) {
        engine::log("updater: archive %d cannot be unpacked", version);
        files->removeDir(stagingDir_);
        why = kUncompressError;
        return false;
    }
    files->createDir(stagingDir_);  // an archive without entries stages nothing
    step("staged", version);
    // From here on the version is applied even if the process ends: the next updater on this
    // directory finishes the moves the journal names.
    if (!engine::FileUtils::getInstance()->writeStringToFile(
            "{\"res\":" + std::to_string(version) + "}", journalPath_)) {
        // The failure is reported as a full disk whatever the cause. Nothing has been moved yet,
        // so dropping the staging folder undoes the step.
        engine::log("updater: cannot write %s", journalPath_.c_str());
        files->removeDir(stagingDir_);
        why = kDiskFull;
        return false;
    }
    return finishApplying(version, why);
}

// Can be run again after an interruption, because files already moved are no longer in the staging
// folder. If a, b and c were staged and the process ended after a, the next run finds and moves
// only b and c. Both applyArchive and recover use it.
bool Updater::finishApplying(int version, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> staged;
    // The paths are collected before anything is moved, since renaming files out of a directory
    // while iterating over it could upset the iteration.
    for (auto it = fs::recursive_directory_iterator(stagingDir_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // is_regular_file follows links, so the second test is needed to leave out a symbolic link
        // that points to a regular file.
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
            staged.push_back(it->path());
        }
    }
    // A missing staging folder is not an error: it means there is nothing left to move, as when
    // the process ended just after the folder was removed.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        engine::log("updater: cannot read %s: %s", stagingDir_.c_str(), ec.message().c_str());
        why = kUncompressError;
        return false;
    }
    std::sort(staged.begin(), staged.end());
    for (const auto& path : staged) {
        // Keeps the folder structure: "img/a.png" under the staging folder becomes "img/a.png"
        // under the resource directory.
        const std::string relative = fs::relative(path, stagingDir_, ec).generic_string();
        const fs::path target = fs::path(resourceDir_) / relative;
        // The error code is not looked at here; if the folder could not be made, the rename below
        // fails and reports it.
        fs::create_directories(target.parent_path(), ec);
        const int moved = engine::FileOps::system().rename(path.string(), target.string());
        if (moved != 0) {
            engine::log("updater: cannot move %s into place: %s", relative.c_str(),
                        std::strerror(moved));
            why = messageOfErrno(moved);
            // Leaves the journal and the unmoved files where they are, since recover needs both to
            // continue.
            return false;
        }
        step("moving", version);
    }
    auto* versions = VersionManager::getInstance();
    // The recorded version only goes up. A rerun after the version was stored but before the
    // journal was removed finds it equal and stores nothing.
    if (version > versions->getResVersion()) {
        versions->updateResVersion(version);
    }
    step("recorded", version);
    // The order matters. Removing the journal before the version is stored could leave new files
    // under an old version number if the process ended in between. Ending between this line and
    // the next leaves only a staging folder without a journal, which recover deletes.
    engine::FileOps::system().remove(journalPath_);
    QN::FileUtilsExt::getInstance()->removeDir(stagingDir_);
    return true;
}

// Finishing comes before the removals below because the staging folder holds the files that are
// still to be moved.
void Updater::recover() {
    auto* files = QN::FileUtilsExt::getInstance();
    std::string text;
    if (engine::FileOps::system().readFile(journalPath_, text) == 0) {
        rapidjson::Document journal;
        // A journal that does not parse gives 0, and then nothing is moved.
        const int version =
            JsonUtils::parseFromString(journal, text) ? JsonUtils::getInt(journal, "res", 0) : 0;
        std::string why;
        if (version > 0 && finishApplying(version, why)) {
            engine::log("updater: finished applying resource version %d", version);
        } else {
            engine::log("updater: cannot finish applying resource version %d", version);
        }
    }
    // A staging cut short before its journal was written never became live.
    files->removeDir(stagingDir_);
    // Downloads are not resumed across updaters; archives left by an earlier one are fetched
    // again.
    files->removeDir(downloadDir_);
}

// Depending on where the update stopped, an archive may exist under its final name, under its
// ".part" name or not at all, so both names are removed for every entry.
void Updater::cleanDownloadFiles() {
    auto* files = QN::FileUtilsExt::getInstance();
    for (const auto& download : info_.downloads) {
        files->removeFile(getResZipFilePath(downloadDir_, download.version));
        files->removeFile(getResZipFilePath(downloadDir_, download.version) + ".part");
    }
}

// Also reached directly from performUpdate when the check found nothing newer; the download list
// is then empty and only the state changes.
void Updater::updateComplete() {
    // Each archive's version was recorded once its files were in place.
    cleanDownloadFiles();
    progress_.state = UpdaterProgress::COMPLETE;
    report();
}

// currentDownload is left as it is, so the listener can tell which archive the failure belongs to.
void Updater::updateFailure(const std::string& message) {
    cleanDownloadFiles();
    progress_.state = UpdaterProgress::FAILED;
    progress_.message = message;
    report();
}

void Updater::report() {
    if (listener_ != nullptr) {
        // The listener is called synchronously and gets a reference to the live progress, so it
        // should copy whatever it wants to keep.
        listener_->onUpdateState(this, progress_);
    }
}

// The directory must end in a slash, as the name is simply appended: "updater/download/" and 7
// give "updater/download/7.zip".
std::string Updater::getResZipFilePath(const std::string& dir, int version) {
    return dir + QN::CommonUtils::sprintf("%d.zip", version);
}

std::string Updater::sha256OfFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "";
    }
    // The smart pointer frees the digest context on every return path.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    bool ok = context != nullptr && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    // Reads in blocks of 65536 bytes, so a large archive is not held in memory.
    std::vector<unsigned char> buffer(1 << 16);
    ssize_t n = 0;
    while (ok && (n = ::read(fd, buffer.data(), buffer.size())) != 0) {
        if (n < 0) {
            // A read interrupted by a signal is retried; any other error clears `ok`, which ends
            // the loop and leads to the empty result.
            ok = errno == EINTR;
            continue;
        }
        ok = EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(n)) == 1;
    }
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return "";
    }
    static const char* kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte gives two digits, high half first: 0xAF becomes "af". The 32 bytes of a
        // SHA-256 make 64 characters.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}
