/*
 * Runs the game's updater end to end: updates are published into a directory that a local nginx
 * serves, the updater checks and applies them, and the tests look at the result through the
 * engine's file lookup. The fixture starts from packaged version 3.6, and a test usually goes from
 * publish() to check() to update(), with a listener recording what the updater reports. File
 * lookup, settings, version manager and log sink are process-wide singletons, so the fixture sets
 * them up again for each test. Two plain tests at the end cover version storage and version
 * ordering without a server.
 */
#include <filesystem>
#include <random>

#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include <gtest/gtest.h>

#include <map>
#include <thread>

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
    // The fixed seed makes equal sizes give equal bytes. The slow download test depends on this:
    // it publishes noise(6000) twice and expects identical archives, then compares the unpacked
    // file with a third call.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& b : bytes) {
        b = static_cast<char>(random());
    }
    return bytes;
}

// Keeps what the updater reports, in order of arrival. It never empties itself, so a test that
// checks or updates a second time has to clear the matching vector first.
class Recorder : public UpdaterListener {
  public:
    void onVersionChecked(Updater*, const VersionUpdateInfo& info) override {
        checks.push_back(info);
    }
    void onUpdateState(Updater*, const UpdaterProgress& progress) override {
        states.push_back(progress);
    }
    // Looks only at the last report. States left over from an earlier run would make this true at
    // once, and the wait in update() would end before the new run reports anything.
    bool finished() const {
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
        // A fatal failure here skips the test body but not TearDown(), which then deletes a null
        // updater_, a harmless no-op.
        ASSERT_TRUE(nginx_.ok());
        auto* files = engine::FileUtils::getInstance();
        // The order matters: the writable and search paths name directories of this test, and the
        // settings and the version manager are singletons that still hold the previous test's
        // values until reload() and init() run.
        files->setWritablePath(writable_.path());
        engine::UserDefault::getInstance()->reload();
        testsupport::writeFile(packaged_.file("version.json"),
                               R"({"appVersion":3,"resVersion":6})");
        testsupport::writeFile(packaged_.file("buildv"), "41");
        testsupport::writeFile(packaged_.file("texts/hello.txt"), "packaged");
        files->setSearchPaths({packaged_.path()});
        VersionManager::getInstance()->init("version.json");
        channel_ = QN::MarketChannelConfMgr::getInstance()->getMarketChannelName();
        // The last argument is the time-out in seconds. It is short so that tests of stalled
        // transfers end quickly, and SlowButSteadyDownloadCompletes measures its download against
        // the same two seconds.
        updater_ = Updater::createInstance(nginx_.url(), "res-updates", 2);
        updater_->setListener(&recorder_);
    }
    void TearDown() override {
        // The updater goes first because it was given a pointer to recorder_, and the log sink may
        // still refer to logLines_. Both are members and outlive this call, but not the fixture.
        delete updater_;
        engine::setLogSink(nullptr);
    }

    // The directory behind the address nginx_.url() + "/" + channel_ + "/". It is meaningful only
    // after SetUp() has filled channel_.
    std::string channelDir() const { return nginx_.root() + channel_ + "/"; }

    // Publishes an update of `files` (name → text) as resource version `res`.
    void publish(int res, const std::vector<std::pair<std::string, std::string>>& files,
                 int app = 3, const std::string& appUrl = "", const std::string& archiveUrl = "") {
        // Exists only during this call, so a published archive has to hold the contents itself.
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
        // A fatal assertion leaves only this helper. The test records the failure but goes on, so
        // later expectations may fail as a consequence.
        ASSERT_TRUE(publishupdate::publish(options, error)) << error;
    }

    // Sets members of the list entry of resource version `res` in list.json (a server that
    // publishes something else than its archive, or a hostile archive signed correctly).
    void setEntry(int res, std::int64_t size, const std::string& sha256) {
        const std::string path = channelDir() + "meta/list.json";
        rapidjson::Document list;
        list.Parse(testsupport::readFile(path).c_str());
        for (auto& entry : list["res"].GetArray()) {
            if (entry["ver"].GetInt() == res) {
                entry["s"].SetInt64(size);
                // Passing the allocator makes the document copy the text instead of keeping a
                // pointer into the caller's string.
                entry["sha256"].SetString(sha256.c_str(), list.GetAllocator());
            }
        }
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        list.Accept(writer);
        testsupport::writeFile(path, buffer.GetString());
    }
    // Lists the archive on the server as it now is.
    void signArchive(int res) {
        const std::string archive = channelDir() + "data/res-" + std::to_string(res) + ".zip";
        setEntry(res, static_cast<std::int64_t>(fs::file_size(archive)),
                 publishupdate::sha256OfFile(archive));
    }

    // The sink captures this fixture, so it must be removed before the fixture is destroyed.
    // TearDown() does that even when a fatal assertion ends the test early.
    void captureLog() {
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
    }
    bool logged(const std::string& text) const {
        return std::any_of(logLines_.begin(), logLines_.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    // Waits until a check result is present, so recorder_.checks must be empty beforehand, or the
    // previous result is returned at once. The reference points into that vector and dies when it
    // is cleared or grows. If the wait runs out, the default empty_ is returned, and the caller's
    // expectations fail without reading an empty vector.
    const VersionUpdateInfo& check() {
        updater_->checkVersionState();
        EXPECT_TRUE(peers::runUntil([&] { return !recorder_.checks.empty(); }));
        return recorder_.checks.empty() ? empty_ : recorder_.checks.back();
    }

    // Returns the final report under the same conditions as check(): clear recorder_.states before
    // a second run, and do not use the reference after that. idle_ stands in when nothing was
    // reported.
    const UpdaterProgress& update() {
        updater_->performUpdate();
        EXPECT_TRUE(peers::runUntil([&] { return recorder_.finished(); }));
        return recorder_.states.empty() ? idle_ : recorder_.states.back();
    }

    std::string resource(const std::string& name) {
        return engine::FileUtils::getInstance()->getStringFromFile(name);
    }

    // A missing download directory counts as nothing left. An error while looking into an existing
    // one counts as something left, because is_empty() then returns false.
    bool downloadsLeft() const {
        std::error_code ec;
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
    std::vector<std::string> logLines_;
};

TEST_F(UpdaterTest, ArchivesDownloadAndUnpackInOrderAndWinThroughTheSearchPaths) {
    // Published out of order on purpose. With 6 packaged, version 5 must be ignored and the others
    // applied as 7, 8, 9, whatever order they were listed in.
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
    // Collapses repeated reports about the same archive, so reports 1, 1, 2, 3, 3 become {1, 2,
    // 3}. A return to an earlier archive would appear as an extra element.
    for (const auto& p : recorder_.states) {
        if (p.state == UpdaterProgress::DOWNLOADING &&
            (archives.empty() || archives.back() != p.currentDownload)) {
            archives.push_back(p.currentDownload);
        }
        EXPECT_EQ(p.downloadCount, 3);
    }
    EXPECT_EQ(archives, (std::vector<int>{1, 2, 3}));
    // The last report is COMPLETE, so the one before it must come from unpacking.
    EXPECT_EQ(recorder_.states[recorder_.states.size() - 2].state, UpdaterProgress::UNPACKING);

    EXPECT_EQ(resource("texts/hello.txt"), "nine");
    // Only archive 7 contains this file, so it shows that later archives add to earlier ones and
    // do not replace the whole set.
    EXPECT_EQ(resource("maps/a.txt"), "a7");
    EXPECT_EQ(resource("texts/old.txt"), "");
    EXPECT_EQ(VersionManager::getInstance()->getResVersion(), 9);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("resVersion"), 9);
    EXPECT_FALSE(downloadsLeft());

    // Nothing newer now; cleaning the update brings the packaged file back.
    recorder_.checks.clear();
    // `info` refers to an element that was just cleared and must not be used from here on.
    EXPECT_EQ(check().state, VersionUpdateInfo::UP_TO_DATE);
    updater_->cleanUpdatedFiles();
    EXPECT_EQ(resource("texts/hello.txt"), "packaged");
}

TEST_F(UpdaterTest, UpToDateCompletesAtOnce) {
    // The published version equals the packaged one, the boundary case: only a greater version is
    // an update.
    publish(6, {{"texts/hello.txt", "same"}});
    const VersionUpdateInfo& info = check();
    EXPECT_EQ(info.state, VersionUpdateInfo::UP_TO_DATE);
    EXPECT_FALSE(info.needUpdate());
    EXPECT_EQ(info.appVersion, 3);
    EXPECT_EQ(info.resVersion, 6);
    EXPECT_EQ(update().state, UpdaterProgress::COMPLETE);
    EXPECT_EQ(resource("texts/hello.txt"), "packaged");
    // latest.json alone settles that nothing is newer, so the list must not be requested.
    EXPECT_EQ(nginx_.accessLog().find("list.json"), std::string::npos);
}

TEST_F(UpdaterTest, NewApplicationOpensItsUrlThroughTheHost) {
    // Resource version 7 is newer than 6 as well, but a newer application takes precedence: no
    // downloads are offered, and the user is sent to the new package.
    publish(7, {{"texts/hello.txt", "seven"}}, 4, "https://example.invalid/bazaarium-4.apk");
    const VersionUpdateInfo& info = check();
    ASSERT_EQ(info.state, VersionUpdateInfo::NEW_APP);
    EXPECT_EQ(info.appVersion, 4);
    EXPECT_TRUE(info.downloads.empty());
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    // Called directly instead of through update(), with no waiting afterwards. The expectation
    // below therefore requires the browser request to be logged before performUpdate() returns.
    updater_->performUpdate();
    engine::setLogSink(nullptr);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "show browser, url=https://example.invalid/bazaarium-4.apk"),
              lines.end());
    EXPECT_EQ(nginx_.accessLog().find("res-7.zip"), std::string::npos);
}

TEST_F(UpdaterTest, CheckFailsWhenTheServerIsUnreachableOrAnswersNonsense) {
    EXPECT_EQ(check().state, VersionUpdateInfo::CHECK_FAILED);  // 404: nothing published
    // This answer is valid and announces 7 over the local 6, so the updater has to go on to the
    // list, which is not JSON. The second check thus fails at a later stage than the first.
    testsupport::writeFile(channelDir() + "meta/latest.json", R"({"app":3,"res":7})");
    testsupport::writeFile(channelDir() + "meta/list.json", "<html>");
    recorder_.checks.clear();
    EXPECT_EQ(check().state, VersionUpdateInfo::CHECK_FAILED);
}

// Every failing update leaves the version and the packaged resources as they were and no
// downloaded archive behind, and the log says why.
TEST_F(UpdaterTest, FailedUpdatesChangeNothing) {
    peers::SilentServer silent;
    // One way for an update to fail. prepare() runs after the channel directory has been emptied
    // and must still leave a list the check accepts, because the failure has to come from
    // performUpdate().
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* message;
        const char* reason;  // in the log
    } cases[] = {
        {"missing archive",
         [&] {
             publish(7, {{"texts/hello.txt", "seven"}});
             fs::remove(channelDir() + "data/res-7.zip");
         },
         "network error!", "status 404"},
        {"silent server",
         [&] {
             publish(7, {{"texts/hello.txt", "seven"}}, 3, "", silent.url() + "/res-7.zip");
         },
         "network error!", "archive 7"},
        {"redirect loop",
         [&] {
             publish(7, {{"texts/hello.txt", "seven"}}, 3, "", nginx_.url() + "/loop");
         },
         "network error!", "redirect"},
        {"archive shorter than published",
         [&] {
             publish(7, {{"texts/hello.txt", noise(50000)}});
             const auto size = fs::file_size(channelDir() + "data/res-7.zip");
             // The list still carries the full size and hash, as for a transfer that ended
             // halfway.
             fs::resize_file(channelDir() + "data/res-7.zip", size / 2);
         },
         "uncompress error!", "published"},
        {"archive longer than published",
         [&] {
             publish(7, {{"texts/hello.txt", noise(50000)}});
             const auto size = fs::file_size(channelDir() + "data/res-7.zip");
             // The hash is that of the real file and only the size is 100 bytes too small, so the
             // size limit is what must stop this download.
             setEntry(7, static_cast<std::int64_t>(size) - 100,
                      publishupdate::sha256OfFile(channelDir() + "data/res-7.zip"));
         },
         "uncompress error!", "longer than its published"},
        {"wrong SHA-256",
         [&] {
             publish(7, {{"texts/hello.txt", "seven"}});
             const auto size = fs::file_size(channelDir() + "data/res-7.zip");
             // The size is right and the hash has the proper length of 64 characters, which leaves
             // the comparison of the hash as the only possible failure.
             setEntry(7, static_cast<std::int64_t>(size), std::string(64, 'a'));
         },
         "uncompress error!", "SHA-256"},
        {"damaged archive listed as it is",
         [&] {
             publish(7, {{"texts/hello.txt", noise(50000)}});
             // Noise keeps the archive near 50000 bytes, so this really cuts it. Compressible text
             // would give an archive below 25000, and resize_file() would lengthen it instead.
             fs::resize_file(channelDir() + "data/res-7.zip", 25000);
             signArchive(7);
         },
         "uncompress error!", "cannot be unpacked"},
        {"archive climbing out",
         [&] {
             publish(7, {{"texts/hello.txt", "seven"}});
             // The ordinary entry comes before the climbing one, so the case also shows that a
             // valid file from a rejected archive is not installed.
             ASSERT_TRUE(publishupdate::writeArchive(
                 channelDir() + "data/res-7.zip",
                 {{"texts/", ""}, {"texts/hello.txt", "seven"}, {"../../escaped.txt", "out"}}));
             signArchive(7);
         },
         "uncompress error!", "cannot be unpacked"},
        {"archive over the cap",
         [&] {
             updater_->setMaxUnpackedBytes(4096);
             // The limit concerns unpacked bytes: 5000 equal characters pack into far less than
             // 4096 but exceed it once unpacked.
             publish(7, {{"texts/hello.txt", std::string(5000, 'z')}});
         },
         "uncompress error!", "cannot be unpacked"},
        {"full disk",
         [&] {
             publish(7, {{"texts/hello.txt", "seven"}});
             // The download lands on a device that is always full.
             fs::create_directories(updater_->getDownloadDir());
             // The link has to carry the name the updater gives its partial file for version 7.
             // Writes to it then reach /dev/full and fail with "No space left on device".
             fs::create_symlink("/dev/full", updater_->getDownloadDir() + "7.zip.part");
         },
         "disk full!", "No space left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case publishes version 7 again, which publishing refuses while an earlier 7 is
        // still there.
        fs::remove_all(channelDir());
        recorder_.checks.clear();
        recorder_.states.clear();
        logLines_.clear();
        c.prepare();
        captureLog();
        ASSERT_EQ(check().state, VersionUpdateInfo::NEW_RES);
        const UpdaterProgress& failed = update();
        engine::setLogSink(nullptr);
        EXPECT_EQ(failed.state, UpdaterProgress::FAILED);
        EXPECT_EQ(failed.message, c.message);
        EXPECT_TRUE(logged(c.reason)) << c.reason;
        // Compared inside EXPECT_TRUE so that a failure does not print the content, which in some
        // cases would be 50000 bytes of noise.
        EXPECT_TRUE(resource("texts/hello.txt") == "packaged");
        EXPECT_EQ(VersionManager::getInstance()->getResVersion(), 6);
        EXPECT_FALSE(downloadsLeft());
        // Where "../../" lands depends on the directory the archive is unpacked in, so both the
        // writable directory and a directory above it are checked.
        EXPECT_FALSE(fs::exists(writable_.file("escaped.txt")));
        EXPECT_FALSE(
            fs::exists(fs::path(writable_.path()).parent_path().parent_path() / "escaped.txt"));
        // Undoes the limit set by the "over the cap" case, because the same updater serves the
        // cases that follow.
        updater_->setMaxUnpackedBytes(Updater::kDefaultMaxUnpackedBytes);
    }
}

// The updater's time-out bounds a connection and a stall, not the whole download: an archive
// that arrives slowly but steadily for longer than it completes.
TEST_F(UpdaterTest, SlowButSteadyDownloadCompletes) {
    // Published once just to obtain the archive bytes. The slow server needs them before its own
    // address can be put into the list.
    publish(7, {{"texts/hello.txt", noise(6000)}});
    const std::string archive = testsupport::readFile(channelDir() + "data/res-7.zip");
    peers::ScriptedServer slow([&](int fd, const std::function<bool()>& stopping) {
        if (!peers::ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                                 std::to_string(archive.size()) + "\r\n\r\n")) {
            return;
        }
        // About three seconds in all, one piece every quarter of a second.
        const std::size_t piece = archive.size() / 12 + 1;
        for (std::size_t at = 0; at < archive.size() && !stopping(); at += piece) {
            if (!peers::ScriptedServer::send(fd, archive.substr(at, piece))) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
    fs::remove_all(channelDir());
    publish(7, {{"texts/hello.txt", noise(6000)}}, 3, "", slow.url() + "/res-7.zip");
    // The list now describes the second archive while the server sends the first. If the two
    // differed, the update would fail on its SHA-256 and say nothing about time-outs.
    ASSERT_EQ(testsupport::readFile(channelDir() + "data/res-7.zip"), archive);
    ASSERT_EQ(check().state, VersionUpdateInfo::NEW_RES);
    const auto start = std::chrono::steady_clock::now();
    const UpdaterProgress& done = update();
    EXPECT_EQ(done.state, UpdaterProgress::COMPLETE) << done.message;
    // Shows that the transfer really outlasted the time-out. Without this, a quick download would
    // pass the test too.
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));  // > time-out
    EXPECT_EQ(resource("texts/hello.txt"), noise(6000));
}

// Only web addresses leave the list: a new application's goes to the host's browser, an
// archive's to the HTTP client.
TEST_F(UpdaterTest, AddressesMustBeWebAddresses) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "market://app"}) {
        SCOPED_TRACE(url);
        fs::remove_all(channelDir());
        publish(7, {{"texts/hello.txt", "seven"}}, 4, url);
        recorder_.checks.clear();
        EXPECT_EQ(check().state, VersionUpdateInfo::CHECK_FAILED);
        // Version 7 exists already and the application version would drop from 4 to 3, both of
        // which publishing refuses, so the channel starts afresh.
        fs::remove_all(channelDir());
        // An empty archive address makes the publisher list its own archive, which would be valid,
        // so the empty case is replaced by another scheme that is not allowed.
        publish(7, {{"texts/hello.txt", "seven"}}, 3, "", url[0] != '\0' ? url : "ftp://x/7.zip");
        recorder_.checks.clear();
        EXPECT_EQ(check().state, VersionUpdateInfo::CHECK_FAILED);
    }
}

// What publish-update refuses and what it keeps: a version is published once (unless
// forced), the application version and latest.json never go down, and every entry carries the
// archive's size and SHA-256.
TEST_F(UpdaterTest, PublishingKeepsVersionsMeaningful) {
    publish(9, {{"texts/hello.txt", "nine"}});
    publishupdate::Options options;
    testsupport::TempDir changed;
    testsupport::writeFile(changed.file("texts/hello.txt"), "other nine");
    options.sourceDir = changed.path();
    options.channelDir = channelDir();
    options.resVersion = 9;
    const std::string archive = channelDir() + "data/res-9.zip";
    const std::string before = testsupport::readFile(archive);
    std::string error;
    EXPECT_FALSE(publishupdate::publish(options, error));
    EXPECT_NE(error.find("--force"), std::string::npos) << error;
    // A refusal must come before anything is written, so the archive that players may be
    // downloading stays byte for byte the same.
    EXPECT_EQ(testsupport::readFile(archive), before);

    options.force = true;
    ASSERT_TRUE(publishupdate::publish(options, error)) << error;
    EXPECT_NE(testsupport::readFile(archive), before);

    // An older version published later: listed, but latest.json stays at 9.
    options.resVersion = 7;
    options.force = false;
    ASSERT_TRUE(publishupdate::publish(options, error)) << error;
    rapidjson::Document latest;
    latest.Parse(testsupport::readFile(channelDir() + "meta/latest.json").c_str());
    EXPECT_EQ(latest["res"].GetInt(), 9);
    EXPECT_EQ(latest["app"].GetInt(), 3);

    // The resource version is acceptable here, so only the application version, 2 against the
    // published 3, can be the reason for the refusal.
    options.resVersion = 10;
    options.appVersion = 2;
    EXPECT_FALSE(publishupdate::publish(options, error));
    EXPECT_NE(error.find("below"), std::string::npos) << error;

    rapidjson::Document list;
    list.Parse(testsupport::readFile(channelDir() + "meta/list.json").c_str());
    // Version 9 was published twice but is listed once, because forcing replaces its entry.
    // Version 7 is the other one, and the refused 10 has left no entry.
    ASSERT_EQ(list["res"].Size(), 2u);
    for (const auto& entry : list["res"].GetArray()) {
        const std::string file =
            channelDir() + "data/res-" + std::to_string(entry["ver"].GetInt()) + ".zip";
        EXPECT_EQ(entry["s"].GetInt64(), static_cast<std::int64_t>(fs::file_size(file)));
        EXPECT_EQ(entry["sha256"].GetString(), publishupdate::sha256OfFile(file));
    }
    EXPECT_FALSE(fs::exists(channelDir() + "data/res-10.zip"));
}

// A game killed (SIGKILL) at each step of applying archive 8 of 7, 8, 9: once an updater is
// made again on the same directory, the recorded version and the files agree, and the update
// then completes.
TEST_F(UpdaterTest, KillWhileApplyingLeavesFilesAndVersionAgreeing) {
    // The archives overlap on purpose: 8 replaces a.txt from 7 and leaves b.txt, and 9 replaces
    // b.txt and c.txt. A half-applied archive therefore gives a mixture that matches no row of the
    // table below.
    publish(7, {{"a.txt", "a7"}, {"b.txt", "b7"}});
    publish(8, {{"a.txt", "a8"}, {"c.txt", "c8"}, {"d/e.txt", "e8"}});
    publish(9, {{"b.txt", "b9"}, {"c.txt", "c9"}, {"d/f.txt", "f9"}});
    // What each recorded version means for the files of the update.
    const std::map<int, std::map<std::string, std::string>> expected = {
        {6, {{"a.txt", ""}, {"b.txt", ""}, {"c.txt", ""}, {"d/e.txt", ""}, {"d/f.txt", ""}}},
        {7, {{"a.txt", "a7"}, {"b.txt", "b7"}, {"c.txt", ""}, {"d/e.txt", ""}, {"d/f.txt", ""}}},
        {8,
         {{"a.txt", "a8"}, {"b.txt", "b7"}, {"c.txt", "c8"}, {"d/e.txt", "e8"}, {"d/f.txt", ""}}},
        {9,
         {{"a.txt", "a8"}, {"b.txt", "b9"}, {"c.txt", "c9"}, {"d/e.txt", "e8"}, {"d/f.txt", "f9"}}},
    };
    struct Case {
        const char* step;
        int count;
        // The dividing line is the start of moving. A kill before it drops archive 8 and leaves 7,
        // while a kill at the first or third move is carried forward to a complete 8.
        int version;  // recorded once an updater is made again
    } cases[] = {{"staging", 1, 7}, {"staged-file", 2, 7}, {"staged", 1, 7},
                 {"moving", 1, 8},  {"moving", 3, 8},      {"recorded", 1, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.count));
        delete updater_;
        // Keeps TearDown() from deleting the same updater again if one of the fatal assertions
        // below ends the test before a new one is made.
        updater_ = nullptr;
        testsupport::TempDir writable;
        testsupport::ChildProcess child;
        const std::string log = writable.file("child.log");
        // The child starts from an empty writable directory, so it applies 7 in full before it
        // reaches archive 8. The last three arguments choose the step, the archive and the
        // occurrence of that step at which it dies.
        ASSERT_TRUE(child.start({BZ_UPDATER_KILL_CHILD, writable.path(), packaged_.path(),
                                 nginx_.url(), c.step, "8", std::to_string(c.count)},
                                log));
        ASSERT_TRUE(peers::waitFor([&] { return !child.running(); }, 60));
        // Proves that the child died at the requested step. A child that finished or failed in
        // some other way would leave nothing to recover, and the rest would test an ordinary
        // update.
        ASSERT_NE(testsupport::readFile(log).find("child: killed at"), std::string::npos)
            << testsupport::readFile(log);

        // Repeats the start of a game in the order of SetUp(), on the directory the child left
        // behind. Setting the search paths again also drops those that belonged to the previous
        // updater.
        engine::FileUtils::getInstance()->setWritablePath(writable.path());
        engine::FileUtils::getInstance()->setSearchPaths({packaged_.path()});
        engine::UserDefault::getInstance()->reload();
        VersionManager::getInstance()->init("version.json");
        updater_ = Updater::createInstance(nginx_.url(), "res-updates", 2);
        updater_->setListener(&recorder_);
        // Neither a check nor an update has run yet, so the agreement of version and files comes
        // from starting up alone.
        EXPECT_EQ(VersionManager::getInstance()->getResVersion(), c.version);
        for (const auto& [name, text] : expected.at(c.version)) {
            EXPECT_EQ(resource(name), text) << name;
        }
        EXPECT_FALSE(fs::exists(writable.file("updater/staging")));

        recorder_.checks.clear();
        recorder_.states.clear();
        // From 7 this run still needs archives 8 and 9, from 8 only 9. Both ways must end with the
        // same files.
        ASSERT_EQ(check().state, VersionUpdateInfo::NEW_RES);
        EXPECT_EQ(update().state, UpdaterProgress::COMPLETE);
        EXPECT_EQ(VersionManager::getInstance()->getResVersion(), 9);
        for (const auto& [name, text] : expected.at(9)) {
            EXPECT_EQ(resource(name), text) << name;
        }
    }
}

// The steps build on each other through the stored settings: each init() compares the packaged
// version with what the step before left stored.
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
    // Also fixes the order of the log: the version line has to be the last one init() writes.
    EXPECT_EQ(lines.back(), "local version : app=0 ,res=0, build=-1");
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "build version file [buildv] not found, ignore it."),
        lines.end());
    // The sink refers to the local vector, so it is removed before that goes out of scope.
    engine::setLogSink(nullptr);

    // A packaged version newer than the stored one wins and is stored.
    testsupport::writeFile(packaged.file("version.json"), R"({"appVersion":2,"resVersion":4})");
    testsupport::writeFile(packaged.file("buildv"), "17\n");
    versions->init("version.json");
    EXPECT_EQ(versions->getLocalVersion(), Version(2, 4));
    EXPECT_EQ(versions->getPackageNewerFlag(), 1);
    EXPECT_EQ(versions->getBuildVersion(), 17);
    EXPECT_EQ(versions->readUpVersion(), Version(2, 4));

    // A stored update of the same application keeps its resource version.
    versions->updateResVersion(9);
    versions->init("version.json");
    EXPECT_EQ(versions->getLocalVersion(), Version(2, 9));
    EXPECT_EQ(versions->getPackageNewerFlag(), 0);

    // The build number is the one the file starts with; none, or one past an int, is unknown.
    const std::pair<const char*, int> builds[] = {{" 23 beta\n", 23},
                                                  {"-4", -4},
                                                  {"2147483647", 2147483647},
                                                  {"4294967313", -1},
                                                  {"-2147483649", -1},
                                                  {"beta", -1},
                                                  {"", -1}};
    for (const auto& [text, build] : builds) {
        testsupport::writeFile(packaged.file("buildv"), text);
        versions->init("version.json");
        EXPECT_EQ(versions->getBuildVersion(), build) << "buildv: \"" << text << "\"";
    }
}

// The application version decides first and the resource version only breaks ties, so 3.0 is above
// 2.9. Equal versions are not greater, which is what keeps an up-to-date game from updating again.
TEST(VersionTest, Ordering) {
    EXPECT_TRUE(Version(3, 0) > Version(2, 9));
    EXPECT_TRUE(Version(3, 7) > Version(3, 6));
    EXPECT_FALSE(Version(3, 7) > Version(3, 7));
    EXPECT_TRUE(Version(3, 7) == Version(3, 7));
    EXPECT_FALSE(Version(2, 9) > Version(3, 0));
}

}  // namespace
