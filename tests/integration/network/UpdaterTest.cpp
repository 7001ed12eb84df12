/*
 * Drives Updater and VersionManager through whole updates served by a local nginx. A test
 * publishes archives and their metadata, check() asks for the version state, and update()
 * downloads and unpacks what the check found; both turn the run loop until the Recorder has the
 * listener's answer. Assertions then look at resources through the search paths, at the stored
 * version and at leftover downloads. The file, settings and version singletons outlive each test,
 * so the setup points them at new folders before anything else uses them. The last two tests cover
 * version storage and ordering without a server.
 */
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "Peers.h"
#include "UpdatePublisher.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/updater/Updater.h"
#include "component/updater/VersionManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

namespace fs = std::filesystem;

namespace {

// Bytes that do not compress.
std::string noise(std::size_t size) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& b : bytes) {
        b = static_cast<char>(random());
    }
    return bytes;
}

// Keeps a copy of each report in order of arrival, so tests can inspect the whole sequence after
// the update ends. Nothing is cleared automatically: a test that checks or updates twice has to
// empty the vectors in between.
class Recorder : public UpdaterListener {
  public:
    void onVersionChecked(Updater*, const VersionUpdateInfo& info) override {
        checks.push_back(info);
    }
    void onUpdateState(Updater*, const UpdaterProgress& progress) override {
        states.push_back(progress);
    }
    bool finished() const {
        // Only the last report counts, and the empty test comes first because back() on an empty
        // vector is undefined.
        return !states.empty() && (states.back().state == UpdaterProgress::COMPLETE ||
                                   states.back().state == UpdaterProgress::FAILED);
    }
    std::vector<VersionUpdateInfo> checks;
    std::vector<UpdaterProgress> states;
};

// A game packaged at version 3.6 with "texts/hello.txt", an update server on nginx, and the
// publishing tool to put updates on it.
class UpdaterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(nginx_.ok());
        auto* files = engine::FileUtils::getInstance();
        files->setWritablePath(writable_.path());
        engine::UserDefault::getInstance()->reload();
        testsupport::writeFile(packaged_.file("version.json"),
                               R"({"appVersion":3,"resVersion":6})");
        testsupport::writeFile(packaged_.file("buildv"), "41");
        testsupport::writeFile(packaged_.file("texts/hello.txt"), "packaged");
        files->setSearchPaths({packaged_.path()});
        // The version file is found through the search paths, so those are set before init. The
        // result is the local version 3.6 that the tests count from.
        VersionManager::getInstance()->init("version.json");
        channel_ = QN::MarketChannelConfMgr::getInstance()->getMarketChannelName();
        updater_ = Updater::createInstance(nginx_.url(), "res-updates", 2);
        // The listener is a member of the fixture, and TearDown deletes the updater before members
        // are destroyed, so the updater never outlives it.
        updater_->setListener(&recorder_);
    }
    void TearDown() override {
        // gtest calls TearDown even after a fatal failure in SetUp; the pointer is then still
        // null, which delete accepts.
        delete updater_;
        engine::setLogSink(nullptr);
    }

    std::string channelDir() const { return nginx_.root() + channel_ + "/"; }

    // Publishes an update of `files` (name → text) as resource version `res`.
    void publish(int res, const std::vector<std::pair<std::string, std::string>>& files,
                 int app = 3, const std::string& appUrl = "", const std::string& archiveUrl = "") {
        testsupport::TempDir changed;
        for (const auto& [name, text] : files) {
            testsupport::writeFile(changed.file(name), text);
        }
        publishupdate::Options options;
        options.sourceDir = changed.path();
        options.channelDir = channelDir();
        options.resVersion = res;
        options.appVersion = app;
        options.appUrl = appUrl;
        options.archiveUrl = archiveUrl;
        std::string error;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(publishupdate::publish(options, error)) << error;
    }

    // Returns a reference into recorder_.checks, valid until the vector is cleared or grows. An
    // old entry would satisfy the wait at once, so clear the vector before a second check. After a
    // timeout the untouched empty_ is returned.
    const VersionUpdateInfo& check() {
        updater_->checkVersionState();
        EXPECT_TRUE(peers::runUntil([&] { return !recorder_.checks.empty(); }));
        return recorder_.checks.empty() ? empty_ : recorder_.checks.back();
    }

    // Needs a check first, since the update acts on what that check found. The reference points at
    // the last recorded state, normally COMPLETE or FAILED, and the states must be cleared before
    // another update for the wait to mean anything.
    const UpdaterProgress& update() {
        updater_->performUpdate();
        EXPECT_TRUE(peers::runUntil([&] { return recorder_.finished(); }));
        return recorder_.states.empty() ? idle_ : recorder_.states.back();
    }

    std::string resource(const std::string& name) {
        return engine::FileUtils::getInstance()->getStringFromFile(name);
    }

    bool downloadsLeft() const {
        std::error_code ec;
        // A download folder that does not exist counts as nothing left, and is_empty is then not
        // asked.
        return fs::exists(updater_->getDownloadDir(), ec) &&
               !fs::is_empty(updater_->getDownloadDir(), ec);
    }

    peers::Nginx nginx_;
    testsupport::TempDir writable_;
    testsupport::TempDir packaged_;
    std::string channel_;
    Updater* updater_ = nullptr;
    Recorder recorder_;
    VersionUpdateInfo empty_;
    UpdaterProgress idle_;
};

// Published out of order as 5, 9, 7, 8 over the local resource version 6: 5 is skipped, and 7, 8
// and 9 are fetched in ascending order. Unpacking in that order lets "nine" replace "seven" and
// "eight", while maps/a.txt from 7 survives because no later archive contains it.
TEST_F(UpdaterTest, ArchivesDownloadAndUnpackInOrderAndWinThroughTheSearchPaths) {
    publish(5, {{"texts/old.txt", "too old"}});
    publish(9, {{"texts/hello.txt", "nine"}, {"maps/b.txt", "b9"}});
    publish(7, {{"texts/hello.txt", "seven"}, {"maps/a.txt", "a7"}});
    publish(8, {{"texts/hello.txt", "eight"}});
    EXPECT_EQ(resource("texts/hello.txt"), "packaged");

    const VersionUpdateInfo& info = check();
    ASSERT_EQ(info.state, VersionUpdateInfo::NEW_RES);
    EXPECT_TRUE(info.needUpdate());
    ASSERT_EQ(info.downloads.size(), 3u);
    EXPECT_EQ(info.downloads[0].version, 7);
    EXPECT_EQ(info.downloads[2].url, nginx_.url() + "/" + channel_ + "/data/res-9.zip");
    EXPECT_EQ(info.resVersion, 9);

    const UpdaterProgress& done = update();
    EXPECT_EQ(done.state, UpdaterProgress::COMPLETE) << done.message;
    // Downloading reports per archive, with growing byte counts, then unpacking.
    std::vector<int> archives;
    // Collapses repeated reports for one archive into a single entry, so any number of progress
    // reports still gives 1, 2, 3.
    for (const auto& p : recorder_.states) {
        if (p.state == UpdaterProgress::DOWNLOADING &&
            (archives.empty() || archives.back() != p.currentDownload)) {
            archives.push_back(p.currentDownload);
        }
        EXPECT_EQ(p.downloadCount, 3);
    }
    EXPECT_EQ(archives, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(recorder_.states[recorder_.states.size() - 2].state, UpdaterProgress::UNPACKING);

    EXPECT_EQ(resource("texts/hello.txt"), "nine");
    EXPECT_EQ(resource("maps/a.txt"), "a7");
    // Version 5 was never unpacked, and a missing resource reads as an empty string.
    EXPECT_EQ(resource("texts/old.txt"), "");
    EXPECT_EQ(VersionManager::getInstance()->getResVersion(), 9);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("resVersion"), 9);
    EXPECT_FALSE(downloadsLeft());

    // Nothing newer now; cleaning the update brings the packaged file back.
    recorder_.checks.clear();
    EXPECT_EQ(check().state, VersionUpdateInfo::UP_TO_DATE);
    // Only the updated files go; the search then falls through to the packaged folder again.
    updater_->cleanUpdatedFiles();
    EXPECT_EQ(resource("texts/hello.txt"), "packaged");
}

TEST_F(UpdaterTest, UpToDateCompletesAtOnce) {
    // Publishes exactly the local version 3.6: equal is not newer, so there is nothing to
    // download.
    publish(6, {{"texts/hello.txt", "same"}});
    const VersionUpdateInfo& info = check();
    EXPECT_EQ(info.state, VersionUpdateInfo::UP_TO_DATE);
    EXPECT_FALSE(info.needUpdate());
    EXPECT_EQ(info.appVersion, 3);
    EXPECT_EQ(info.resVersion, 6);
    EXPECT_EQ(update().state, UpdaterProgress::COMPLETE);
    EXPECT_EQ(resource("texts/hello.txt"), "packaged");
    // The archive list is not even requested when the latest version is no newer.
    EXPECT_EQ(nginx_.accessLog().find("list.json"), std::string::npos);
}

TEST_F(UpdaterTest, NewApplicationOpensItsUrlThroughTheHost) {
    // The server offers 4.7 against the local 3.6. The higher application version decides, so the
    // newer resource version brings no downloads.
    publish(7, {{"texts/hello.txt", "seven"}}, 4, "https://example.invalid/bazaarium-4.apk");
    const VersionUpdateInfo& info = check();
    ASSERT_EQ(info.state, VersionUpdateInfo::NEW_APP);
    EXPECT_EQ(info.appVersion, 4);
    EXPECT_TRUE(info.downloads.empty());
    std::vector<std::string> lines;
    // The request to open the browser is observed through its log line. No loop is run here, so
    // the line has to be logged before performUpdate returns.
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    updater_->performUpdate();
    engine::setLogSink(nullptr);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "show browser, url=https://example.invalid/bazaarium-4.apk"),
              lines.end());
    EXPECT_EQ(nginx_.accessLog().find("res-7.zip"), std::string::npos);
}

TEST_F(UpdaterTest, CheckFailsWhenTheServerIsUnreachableOrAnswersNonsense) {
    EXPECT_EQ(check().state, VersionUpdateInfo::CHECK_FAILED);  // 404: nothing published
    // 3.7 is newer than 3.6, so the check goes on to the list, where the HTML makes it fail.
    testsupport::writeFile(channelDir() + "meta/latest.json", R"({"app":3,"res":7})");
    testsupport::writeFile(channelDir() + "meta/list.json", "<html>");
    recorder_.checks.clear();
    EXPECT_EQ(check().state, VersionUpdateInfo::CHECK_FAILED);
}

// Every failing update leaves the version and the packaged resources as they were and no
// downloaded archive behind.
TEST_F(UpdaterTest, FailedUpdatesChangeNothing) {
    peers::SilentServer silent;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* message;
    } cases[] = {
        {"missing archive",
         [&] {
             publish(7, {{"texts/hello.txt", "seven"}});
             // The metadata still names the archive, so the check succeeds and the failure comes
             // from the download.
             fs::remove(channelDir() + "data/res-7.zip");
         },
         "network error!"},
        {"silent server",
         [&] {
             // Only the archive's address leads to the silent server; the metadata still comes
             // from nginx.
             publish(7, {{"texts/hello.txt", "seven"}}, 3, "", silent.url() + "/res-7.zip");
         },
         "network error!"},
        {"truncated archive",
         [&] {
             publish(7, {{"texts/hello.txt", noise(50000)}});
             // Works because noise keeps the archive near 50000 bytes. Compressible text could
             // pack into less than 25000, and resize_file would then lengthen the file instead of
             // cutting it.
             fs::resize_file(channelDir() + "data/res-7.zip", 25000);
         },
         "uncompress error!"},
        {"archive climbing out",
         [&] {
             publish(7, {{"texts/hello.txt", "seven"}});
             // Replaces the published archive. The valid entries come before the climbing one, so
             // the test also shows that a partly good archive leaves no changed resource.
             ASSERT_TRUE(publishupdate::writeArchive(
                 channelDir() + "data/res-7.zip",
                 {{"texts/", ""}, {"texts/hello.txt", "seven"}, {"../../escaped.txt", "out"}}));
         },
         "uncompress error!"},
        {"archive over the cap",
         [&] {
             // The limit concerns unpacked size: 5000 equal letters pack into very little but
             // exceed 4096 once unpacked.
             updater_->setMaxUnpackedBytes(4096);
             publish(7, {{"texts/hello.txt", std::string(5000, 'z')}});
         },
         "uncompress error!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case publishes version 7 afresh. That is newer every time because the failure
        // before it left the local version at 6.
        fs::remove_all(channelDir());
        recorder_.checks.clear();
        recorder_.states.clear();
        c.prepare();
        ASSERT_EQ(check().state, VersionUpdateInfo::NEW_RES);
        const UpdaterProgress& failed = update();
        EXPECT_EQ(failed.state, UpdaterProgress::FAILED);
        EXPECT_EQ(failed.message, c.message);
        // Comparing inside EXPECT_TRUE keeps a failure from printing the contents, which are 50000
        // raw bytes in the truncated case.
        EXPECT_TRUE(resource("texts/hello.txt") == "packaged");
        EXPECT_EQ(VersionManager::getInstance()->getResVersion(), 6);
        EXPECT_FALSE(downloadsLeft());
        EXPECT_FALSE(fs::exists(writable_.file("escaped.txt")));
        // The path ends with a slash, so the first parent_path only strips it and the second moves
        // up: "/tmp/x/" gives "/tmp/x", then "/tmp".
        EXPECT_FALSE(
            fs::exists(fs::path(writable_.path()).parent_path().parent_path() / "escaped.txt"));
        // Undoes the small limit of the last case, so the order of the cases does not matter.
        updater_->setMaxUnpackedBytes(Updater::kDefaultMaxUnpackedBytes);
    }
}

TEST(VersionManagerTest, PackagedAndStoredVersions) {
    testsupport::TempDir writable, packaged;
    auto* files = engine::FileUtils::getInstance();
    files->setWritablePath(writable.path());
    files->setSearchPaths({packaged.path()});
    auto* settings = engine::UserDefault::getInstance();
    settings->reload();
    auto* versions = VersionManager::getInstance();

    std::vector<std::string> lines;
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    // No files at all: 0.0, build -1, both log lines.
    versions->init("version.json");
    EXPECT_EQ(versions->getLocalVersion(), Version(0, 0));
    EXPECT_EQ(versions->getBuildVersion(), -1);
    EXPECT_EQ(lines.back(), "local version : app=0 ,res=0, build=-1");
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "build version file [buildv] not found, ignore it."),
        lines.end());
    engine::setLogSink(nullptr);

    // A packaged version newer than the stored one wins and is stored.
    testsupport::writeFile(packaged.file("version.json"), R"({"appVersion":2,"resVersion":4})");
    testsupport::writeFile(packaged.file("buildv"), "17\n");
    versions->init("version.json");
    EXPECT_EQ(versions->getLocalVersion(), Version(2, 4));
    EXPECT_EQ(versions->getPackageNewerFlag(), 1);
    // The newline after the number in the file is tolerated.
    EXPECT_EQ(versions->getBuildVersion(), 17);
    EXPECT_EQ(versions->readUpVersion(), Version(2, 4));

    // A stored update of the same application keeps its resource version.
    versions->updateResVersion(9);
    versions->init("version.json");
    // The stored 2.9 is newer than the packaged 2.4, so it is kept and the flag falls back to 0.
    EXPECT_EQ(versions->getLocalVersion(), Version(2, 9));
    EXPECT_EQ(versions->getPackageNewerFlag(), 0);
}

// The application number decides first: 3.0 is above 2.9 although its resource number is lower.
// Resource numbers count only when the applications match, and equal versions are not greater.
TEST(VersionTest, Ordering) {
    EXPECT_TRUE(Version(3, 0) > Version(2, 9));
    EXPECT_TRUE(Version(3, 7) > Version(3, 6));
    EXPECT_FALSE(Version(3, 7) > Version(3, 7));
    EXPECT_TRUE(Version(3, 7) == Version(3, 7));
    EXPECT_FALSE(Version(2, 9) > Version(3, 0));
}

}  // namespace
