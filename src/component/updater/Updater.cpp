#include "component/updater/Updater.h"

#include <algorithm>
#include <cstdio>

#include "component/bridge/ViewComponent.h"
#include "component/http/QNHttpClient.h"
#include "component/http/QNHttpUtils.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/updater/VersionManager.h"
#include "component/utils/CommonUtils.h"
#include "component/utils/FileUtilsExt.h"
#include "component/utils/JsonUtils.h"
#include "component/utils/ZipFileUtils.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

std::string metaUrl(const std::string& baseUrl, const std::string& channel, const char* file) {
    return QN::CommonUtils::sprintf("%s/%s/meta/%s", baseUrl.c_str(), channel.c_str(), file);
}

std::string archiveUrl(const std::string& baseUrl, const std::string& channel, int version) {
    return QN::CommonUtils::sprintf("%s/%s/data/res-%d.zip", baseUrl.c_str(), channel.c_str(),
                                    version);
}

void get(const std::string& url, engine::Ref* target, SEL_QNHttpResponse selector, void* userData) {
    auto* request = new QNHttpRequest();
    request->setRequestType(QNHttpRequest::Type::GET);
    request->setUrl(url);
    request->setResponseCallback(target, selector);
    request->setUserData(userData);
    QNHttpClient::getInstance()->send(request);
    request->release();
}

void finishCheck(UpdaterCheckerCBHolder* holder, const VersionUpdateInfo& info) {
    if (holder->callback) {
        holder->callback(info);
    }
    delete holder;
}

}  // namespace

void StdVersionChecker::checkUpdateInfo(const std::string& baseUrl, const std::string& channel,
                                        Callback callback) {
    auto* holder = new UpdaterCheckerCBHolder{baseUrl, channel, std::move(callback)};
    const std::string url = metaUrl(baseUrl, channel, "latest.json");
    engine::log("updater lastest url : %s", url.c_str());
    auto* receiver = new StdVerCheckerCallbacker();
    get(url, receiver, qnhttpresponse_selector(StdVerCheckerCallbacker::onLatest), holder);
    receiver->release();
}

void StdVerCheckerCallbacker::onLatest(QNHttpClient*, QNHttpResponse* response) {
    auto* holder = static_cast<UpdaterCheckerCBHolder*>(response->getHttpRequest()->getUserData());
    VersionUpdateInfo info;
    rapidjson::Document document;
    if (!QNHttpUtils::parseResponseToJsonDoc(response, document)) {
        finishCheck(holder, info);
        return;
    }
    const Version latest(JsonUtils::getInt(document, "app", 0),
                         JsonUtils::getInt(document, "res", 0));
    const Version local = VersionManager::getInstance()->getLocalVersion();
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
    const std::string url = metaUrl(holder->baseUrl, holder->channel, "list.json");
    engine::log("updater list url : %s", url.c_str());
    get(url, this, qnhttpresponse_selector(StdVerCheckerCallbacker::onList), holder);
}

void StdVerCheckerCallbacker::onList(QNHttpClient*, QNHttpResponse* response) {
    auto* holder = static_cast<UpdaterCheckerCBHolder*>(response->getHttpRequest()->getUserData());
    VersionUpdateInfo info;
    rapidjson::Document document;
    if (!QNHttpUtils::parseResponseToJsonDoc(response, document) || !document.IsObject()) {
        finishCheck(holder, info);
        return;
    }
    const Version local = VersionManager::getInstance()->getLocalVersion();
    const rapidjson::Value empty(rapidjson::kObjectType);
    const rapidjson::Value& app =
        document.HasMember("app") && document["app"].IsObject() ? document["app"] : empty;
    const int appVersion = JsonUtils::getInt(app, "ver", 0);
    if (local.appVersion < appVersion) {
        info.state = VersionUpdateInfo::NEW_APP;
        info.appVersion = appVersion;
        info.appUrl = JsonUtils::getString(app, "url", "");
        finishCheck(holder, info);
        return;
    }
    info.state = VersionUpdateInfo::NEW_RES;
    info.appVersion = local.appVersion;
    if (document.HasMember("res") && document["res"].IsArray()) {
        for (const auto& entry : document["res"].GetArray()) {
            const int version = JsonUtils::getInt(entry, "ver", 0);
            if (version <= local.resVersion) {
                continue;
            }
            DownloadInfo download;
            download.version = version;
            download.size = JsonUtils::getInt(entry, "s", 0);
            download.url = JsonUtils::getString(
                entry, "url", archiveUrl(holder->baseUrl, holder->channel, version));
            info.downloads.push_back(download);
        }
    }
    std::stable_sort(
        info.downloads.begin(), info.downloads.end(),
        [](const DownloadInfo& a, const DownloadInfo& b) { return a.version < b.version; });
    info.resVersion = info.downloads.empty() ? 0 : info.downloads.back().version;
    finishCheck(holder, info);
}

void UpdaterAppDownloader::download(const VersionUpdateInfo&) {}

void DefaultHttpAppDownloader::download(const VersionUpdateInfo& info) {
    QN::ViewComponent::getInstance()->showWebBrowser(info.appUrl);
}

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
    if (resourceDir_.empty() || resourceDir_.back() != '/') {
        resourceDir_ += "/";
    }
    downloadDir_ = files->getAbsolutePathByWriteablePath("updater/download/");
    // Unpacked resources win over the packaged ones.
    auto* engineFiles = engine::FileUtils::getInstance();
    const auto& paths = engineFiles->getSearchPaths();
    if (std::find(paths.begin(), paths.end(), resourceDir_) == paths.end()) {
        engineFiles->addSearchPath(resourceDir_, true);
    }
}

Updater::~Updater() {
    *self_ = nullptr;
    observer_->detach();
    observer_->release();
    delete checker_;
    delete appDownloader_;
}

void Updater::setAppDownloader(UpdaterAppDownloader* downloader) {
    delete appDownloader_;
    appDownloader_ = downloader;
}

void Updater::checkVersionState() {
    std::weak_ptr<Updater*> self = self_;
    checker_->checkUpdateInfo(baseUrl_,
                              QN::MarketChannelConfMgr::getInstance()->getMarketChannelName(),
                              [self](const VersionUpdateInfo& info) {
                                  if (auto alive = self.lock(); alive && *alive != nullptr) {
                                      (*alive)->onChecked(info);
                                  }
                              });
}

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

const DownloadInfo* Updater::getCurrentDownloadInfo() const {
    const int index = progress_.currentDownload - 1;
    if (index < 0 || index >= static_cast<int>(info_.downloads.size())) {
        return nullptr;
    }
    return &info_.downloads[static_cast<std::size_t>(index)];
}

void Updater::downloadNextRes() {
    if (progress_.currentDownload >= progress_.downloadCount) {
        uncompressRes();
        return;
    }
    progress_.state = UpdaterProgress::DOWNLOADING;
    ++progress_.currentDownload;
    progress_.totalBytes = 0;
    progress_.receivedBytes = 0;
    auto* client = QNHttpClient::getInstance();
    auto* request = new QNHttpRequest();
    // A slow but steady download goes on; one that stalls for the time-out fails.
    request->setConnectTimeout(timeoutSeconds_);
    request->setTransferTimeout(0);
    request->setStallTimeout(timeoutSeconds_);
    request->setMaxBodyBytes(maxUnpackedBytes_);
    request->setRequestType(QNHttpRequest::Type::GET);
    request->setUrl(getCurrentDownloadInfo()->url);
    request->setResponseCallback(observer_,
                                 qnhttpresponse_selector(UpdaterHttpObserver::onResponse));
    request->setProgressCallback(observer_,
                                 qnhttpprogress_selector(UpdaterHttpObserver::onProgress));
    client->send(request);
    request->release();
}

void Updater::onDownloadProgress(double total, double received) {
    if (total == progress_.totalBytes && received == progress_.receivedBytes) {
        return;
    }
    progress_.totalBytes = total;
    progress_.receivedBytes = received;
    report();
}

void Updater::onDownloadResponse(QNHttpResponse* response) {
    const DownloadInfo* download = getCurrentDownloadInfo();
    if (response == nullptr || !response->isSucceed() || download == nullptr) {
        updateFailure("network error!");
        return;
    }
    auto* files = QN::FileUtilsExt::getInstance();
    files->createDir(downloadDir_);
    const std::string path = getResZipFilePath(downloadDir_, download->version);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        updateFailure(QN::CommonUtils::sprintf("fail to open temp file %s", path.c_str()));
        return;
    }
    const std::string& body = response->getResponseData();
    const bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        updateFailure("network error!");
        return;
    }
    downloadNextRes();
}

void Updater::uncompressRes() {
    progress_.state = UpdaterProgress::UNPACKING;
    report();
    QN::FileUtilsExt::getInstance()->createDir(resourceDir_);
    // Each archive may write at most the cap in all (and no single entry more than the zip
    // utilities' own cap); a bigger one is refused before anything is written.
    ZipFileUtils::Limits limits;
    limits.maxTotalBytes = maxUnpackedBytes_;
    limits.maxEntryBytes = std::min(limits.maxEntryBytes, maxUnpackedBytes_);
    for (const auto& download : info_.downloads) {
        const std::string path = getResZipFilePath(downloadDir_, download.version);
        if (!ZipFileUtils::uncompressZipFile(path, resourceDir_, limits)) {
            updateFailure("uncompress error!");
            return;
        }
    }
    updateComplete();
}

void Updater::cleanDownloadFiles() {
    auto* files = QN::FileUtilsExt::getInstance();
    for (const auto& download : info_.downloads) {
        files->removeFile(getResZipFilePath(downloadDir_, download.version));
    }
}

void Updater::updateComplete() {
    cleanDownloadFiles();
    auto* versions = VersionManager::getInstance();
    // A check that found nothing newer, or a list without newer archives, never moves the
    // recorded resource version backwards: the archives already unpacked stay in place.
    if (info_.resVersion > versions->getResVersion()) {
        versions->updateResVersion(info_.resVersion);
    }
    progress_.state = UpdaterProgress::COMPLETE;
    report();
}

void Updater::updateFailure(const std::string& message) {
    cleanDownloadFiles();
    progress_.state = UpdaterProgress::FAILED;
    progress_.message = message;
    report();
}

void Updater::report() {
    if (listener_ != nullptr) {
        listener_->onUpdateState(this, progress_);
    }
}

std::string Updater::getResZipFilePath(const std::string& dir, int version) {
    return dir + QN::CommonUtils::sprintf("%d.zip", version);
}
