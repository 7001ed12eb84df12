// The game's cloud save against the real service (PostgreSQL, two service processes and nginx
// on 127.0.0.1, started by the test): the start flow over the generated resource tree, two
// devices (each its own writable folder and device settings) taking turns in this process.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "../../../integration/cloud/CloudStack.h"
#include "../../component/bridge/RecordingTransport.h"
#include "Ports.h"
#include "TempDir.h"
#include "app/AppManager.h"
#include "app/GameApplication.h"
#include "app/GameOptions.h"
#include "component/cloud/CloudClient.h"
#include "component/core/ApplicationEvents.h"
#include "component/core/LaunchOptions.h"
#include "controllers/CloudController.h"
#include "controllers/Controllers.h"
#include "controllers/SystemController.h"
#include "core/GameClock.h"
#include "core/GameRandom.h"
#include "core/GameWallClock.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Button.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/BuildingSceneView.h"
#include "views/boxes/CloudChoiceBoxView.h"

namespace {

namespace fs = std::filesystem;

engine::UserDefault& deviceSettings() {
    return *engine::UserDefault::getInstance();
}

// The coins a save's bytes hold, -1 when they are no save.
int coinsIn(const std::string& bytes) {
    rapidjson::Document document;
    if (!Models::parseSaveBytes(bytes, document)) {
        return -1;
    }
    return document["user"]["coin"].GetInt();
}

template <class T>
T* findNode(engine::Node* node) {
    if (node == nullptr) {
        return nullptr;
    }
    if (auto* found = dynamic_cast<T*>(node)) {
        return found;
    }
    for (engine::Node* child : node->getChildren()) {
        if (T* found = findNode<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

class CloudGameTest : public BridgeTest {
  protected:
    static void SetUpTestSuite() { stack_ = new cloudtest::CloudStack(); }
    static void TearDownTestSuite() {
        delete stack_;
        stack_ = nullptr;
    }

    void SetUp() override {
        if (::access((std::string(BZ_RESOURCE_DIR) + "/configures/config_default.json").c_str(),
                     R_OK) != 0) {
            GTEST_SKIP() << "the resource tree is not built (" << BZ_RESOURCE_DIR << ")";
        }
        ASSERT_TRUE(stack_->ok()) << stack_->why();
        BridgeTest::SetUp();
        GameApplication::install();
        ASSERT_NE(::getcwd(previousDir_, sizeof(previousDir_)), nullptr);
        ASSERT_EQ(::chdir(BZ_RESOURCE_DIR), 0);
        engine::Stage::getInstance()->reset();
        engine::Stage::getInstance()->install();
        TimerManager::getInstance()->resetForTest();
        host->syncAnswers["gameVersion"] = "1.2.3";
        host->syncAnswers["payChannelName"] = "dev";
        QN::LaunchOptions::setCurrent(
            QN::LaunchOptions::parse({"--headless", "--writable-dir", desktop_.path(), "--clock",
                                      "1767225600", "--seed", "3"},
                                     nullptr));
        deviceSettings().reload();
        pointAtService();
        started_ = true;
    }
    void TearDown() override {
        if (!started_) {
            return;
        }
        Controllers::clear();
        engine::Stage::getInstance()->reset();
        TimerManager::getInstance()->resetForTest();
        NotificationManager::getInstance()->reset();
        GameWallClock::uninstall();
        setRandomSource(nullptr);
        QN::LaunchOptions::setCurrent({});
        GameOptions::setCurrent({});
        engine::FileUtils::getInstance()->setSearchPaths({});
        EXPECT_EQ(::chdir(previousDir_), 0);
        BridgeTest::TearDown();
    }

    bool runUntil(const std::function<bool()>& done, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            engine::Director::getInstance()->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void pointAtService() {
        deviceSettings().setStringForKey("cloud_url", stack_->url());
        deviceSettings().setStringForKey("cloud_ca", stack_->caFile());
    }
    // The game goes on as another device: its own folder and device settings.
    void become(const testsupport::TempDir& device) {
        current_ = &device;
        engine::FileUtils::getInstance()->setWritablePath(device.path());
        deviceSettings().reload();
        pointAtService();
    }
    static int seen() { return deviceSettings().getIntegerForKey("cloud_seen", 0); }
    static std::string file(const testsupport::TempDir& device) {
        return testsupport::readFile(device.file(Models::kSaveFile));
    }
    static std::vector<std::string> setAside(const testsupport::TempDir& device) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(device.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("BazaariumSave.set-aside-", 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }
    QN::CloudCredentials credentials() const {
        return {deviceSettings().getStringForKey("cloud_account"),
                deviceSettings().getStringForKey("cloud_device"),
                deviceSettings().getStringForKey("cloud_secret")};
    }
    // The service's copy (newest or the one before) as the service holds it.
    std::optional<QN::CloudSave> cloudCopy(const QN::CloudCredentials& who, bool previous) {
        QN::CloudClient client({stack_->url(), stack_->caFile()});
        std::optional<std::pair<QN::CloudResult, QN::CloudSave>> got;
        client.download(who, previous, [&](const QN::CloudResult& r, const QN::CloudSave& s) {
            got.emplace(r, s);
        });
        if (!runUntil([&] { return got.has_value(); }) || !got->first.ok()) {
            return std::nullopt;
        }
        return got->second;
    }
    void startGame() {
        ASSERT_TRUE(QN::applicationDidFinishLaunching());
        ASSERT_TRUE(runUntil([] { return BuildingSceneView::running() != nullptr; }));
        Controllers::system->guideFinish();  // auto-save runs from here
    }
    // The running game replaced by these bytes, through the game's own path.
    void reload(const std::string& bytes) {
        BuildingSceneView* old = BuildingSceneView::running();
        ASSERT_TRUE(Controllers::system->loadSaveBytes(bytes));
        ASSERT_TRUE(runUntil([old] {
            return BuildingSceneView::running() != nullptr && BuildingSceneView::running() != old;
        }));
    }
    // The device's own game goes on without the cloud: loaded from its file, `coins` more, saved
    // (the upload fails).
    void playOffline(int coins) {
        const int before = coinsIn(file(*current_));
        deviceSettings().setStringForKey("cloud_url",
                                         "https://127.0.0.1:" + std::to_string(away_.port()));
        reload(file(*current_));
        ASSERT_EQ(Models::user->getCoin(), before);
        Models::user->updateCoinCount(coins);
        Controllers::system->saveNow();
        ASSERT_TRUE(runUntil(
            [] { return Controllers::cloud->phase() == CloudController::Phase::Offline; }));
    }
    // What the cloud controller logged, for a failure's message.
    std::string cloudLog() const {
        std::string text;
        for (const std::string& line : logLines) {
            if (line.find("Cloud") != std::string::npos) {
                text += line + "\n";
            }
        }
        return text;
    }
    CloudChoiceBoxView* chooser() {
        return findNode<CloudChoiceBoxView>(engine::Stage::getInstance()->getRunningScene());
    }
    static void click(engine::Node* node) {
        auto* widget = dynamic_cast<engine::ui::Widget*>(node);
        ASSERT_NE(widget, nullptr);
        widget->setHighlighted(true);
        widget->onTouchEnded(engine::Touch::create(0, {0, 0}));
    }
    // Waits until the running game is the one loaded from `coins`' save.
    bool runningHas(int coins) {
        return runUntil([&] {
            return BuildingSceneView::running() != nullptr && Models::user != nullptr &&
                   Models::user->getCoin() == coins;
        });
    }

    static cloudtest::CloudStack* stack_;
    testsupport::TempDir desktop_;
    testsupport::TempDir browser_;
    const testsupport::TempDir* current_ = &desktop_;
    testsupport::ClosedPort away_;
    char previousDir_[PATH_MAX] = {};
    bool started_ = false;
};

cloudtest::CloudStack* CloudGameTest::stack_ = nullptr;

TEST_F(CloudGameTest, ATowerTravelsBetweenDevicesAndNeitherCopyIsEverLost) {
    startGame();
    CloudController* cloud = Controllers::cloud;
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->statusText(), "Off");

    // Desktop: the switch makes the account and the save goes up exactly as the disk holds it.
    Models::user->updateCoinCount(1000);
    Controllers::system->saveNow();
    cloud->setOn(true);
    ASSERT_TRUE(runUntil([] { return seen() >= 1; })) << cloud->statusText();
    const QN::CloudCredentials desktopWho = credentials();
    ASSERT_TRUE(desktopWho.valid());
    auto first = cloudCopy(desktopWho, false);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(QN::CloudClient::sha256Hex(first->bytes),
              deviceSettings().getStringForKey("cloud_seen_sha"));
    EXPECT_EQ(coinsIn(first->bytes), Models::user->getCoin());
    EXPECT_EQ(first->summary.level, static_cast<long long>(Models::building->getFloors().size()));
    EXPECT_NE(cloud->statusText().find("last upload now"), std::string::npos)
        << cloud->statusText();

    // Going to the background uploads at once, the minute notwithstanding.
    Models::user->updateCoinCount(250);
    AppManager::getInstance()->onEnterBackground();
    AppManager::getInstance()->onEnterForeground();  // a stopped loop delivers no answer
    ASSERT_TRUE(runUntil([] { return seen() >= 2; }));
    const int desktopCoins = Models::user->getCoin();
    const std::size_t floors = Models::building->getFloors().size();
    std::optional<std::string> code;
    cloud->requestLinkCode([&](bool ok, const std::string& text) {
        EXPECT_TRUE(ok) << text;
        code = text;
    });
    ASSERT_TRUE(runUntil([&] { return code.has_value(); }));
    ASSERT_EQ(code->size(), 8u);

    // The browser, ten minutes later: the code links it and the same tower goes on, the time
    // away applied.
    GameWallClock::jump(600);
    become(browser_);
    Controllers::system->saveNow();  // the browser had a game of its own
    const std::string browserOwn = file(browser_);
    std::optional<bool> linked;
    cloud->enterLinkCode(*code, [&](bool ok, const std::string&) { linked = ok; });
    ASSERT_TRUE(runUntil([&] { return linked.has_value(); }));
    ASSERT_TRUE(*linked);
    ASSERT_TRUE(runningHas(desktopCoins));
    EXPECT_EQ(Models::building->getFloors().size(), floors);
    EXPECT_GE(Models::user->getLastLeftSecond(), 600);
    EXPECT_EQ(coinsIn(file(browser_)), desktopCoins) << "the loaded tower is this device's save";
    const QN::CloudCredentials browserWho = credentials();
    EXPECT_EQ(browserWho.account, desktopWho.account);
    EXPECT_NE(browserWho.secret, desktopWho.secret);

    // Both change: the browser uploads first, the desktop's upload meets the newer version and
    // the desktop's player chooses. "Cloud": the desktop's copy stays as the version before
    // and as a file.
    Models::user->updateCoinCount(7);
    const int browserCoins = Models::user->getCoin();
    const int browserBase = seen();
    Controllers::system->saveNow();
    ASSERT_TRUE(runUntil([&] { return seen() > browserBase; }));
    become(desktop_);
    playOffline(3);
    const int desktopMine = Models::user->getCoin();
    pointAtService();
    cloud->check();  // back online: the next look at the cloud
    ASSERT_TRUE(runUntil([&] { return chooser() != nullptr; })) << cloudLog();
    EXPECT_EQ(cloud->phase(), CloudController::Phase::Choosing);
    click(chooser()->getPanel()->findChildByName("btnOk"));
    ASSERT_TRUE(runningHas(browserCoins));
    ASSERT_TRUE(runUntil([&] { return cloud->phase() == CloudController::Phase::Idle; }));
    auto kept = cloudCopy(desktopWho, true);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(coinsIn(kept->bytes), desktopMine) << "the copy not chosen is the version before";
    EXPECT_EQ(coinsIn(cloudCopy(desktopWho, false)->bytes), browserCoins);
    ASSERT_EQ(setAside(desktop_).size(), 1u);
    EXPECT_EQ(testsupport::readFile(desktop_.file(setAside(desktop_)[0])), kept->bytes);

    // Again, now choosing "This device" on the browser: the cloud's copy is kept the same way.
    become(browser_);
    playOffline(11);
    const int browserMine = Models::user->getCoin();
    pointAtService();
    cloud->check();
    ASSERT_TRUE(runUntil([&] { return chooser() != nullptr; })) << cloudLog();
    const std::string cloudBefore = cloudCopy(browserWho, false)->bytes;
    EXPECT_NE(CloudController::choiceText(
                  {cloudCopy(browserWho, false).value(), {}, CloudController::currentSummary()},
                  gameNow())
                  .find("This device: level "),
              std::string::npos);
    click(chooser()->getPanel()->findChildByName("btnCancel"));
    ASSERT_TRUE(runUntil([&] {
        auto newest = cloudCopy(browserWho, false);
        return newest.has_value() && coinsIn(newest->bytes) == browserMine;
    }));
    EXPECT_EQ(Models::user->getCoin(), browserMine) << "this device's tower plays on";
    EXPECT_EQ(cloudCopy(browserWho, true)->bytes, cloudBefore);
    const auto browserAside = setAside(browser_);
    ASSERT_EQ(browserAside.size(), 2u) << "its own game from the link, the cloud's now";
    bool ownKept = false;
    for (const std::string& name : browserAside) {
        ownKept = ownKept || testsupport::readFile(browser_.file(name)) == browserOwn;
    }
    EXPECT_TRUE(ownKept) << "the browser's own game from before the link is kept";

    // Offline: the upload fails, play goes on, the save stays whole; back online, it goes up.
    const int before = seen();
    deviceSettings().setStringForKey("cloud_url",
                                     "https://127.0.0.1:" + std::to_string(away_.port()));
    Models::user->updateCoinCount(5);
    Controllers::system->saveNow();
    ASSERT_TRUE(runUntil([&] { return cloud->phase() == CloudController::Phase::Offline; }));
    EXPECT_NE(cloud->statusText().find("Offline"), std::string::npos);
    EXPECT_EQ(coinsIn(file(browser_)), Models::user->getCoin());
    pointAtService();
    GameWallClock::jump(CloudController::kUploadInterval + 1);
    ASSERT_TRUE(runUntil([&] { return seen() > before; }));
    EXPECT_EQ(cloud->phase(), CloudController::Phase::Idle);
    EXPECT_EQ(coinsIn(cloudCopy(browserWho, false)->bytes), Models::user->getCoin());

    // The browser unlinks every other device: the desktop's next look at the cloud ends its
    // access, switches its cloud off, and leaves its game as it was.
    std::optional<bool> unlinked;
    cloud->unlinkOthers([&](bool ok, const std::string&) { unlinked = ok; });
    ASSERT_TRUE(runUntil([&] { return unlinked.has_value(); }));
    ASSERT_TRUE(*unlinked);
    const QN::CloudCredentials browserNow = credentials();
    EXPECT_FALSE(cloudCopy(browserWho, false).has_value()) << "the old secret is refused";
    EXPECT_TRUE(cloudCopy(browserNow, false).has_value());
    become(desktop_);
    reload(file(desktop_));
    EXPECT_EQ(Models::user->getCoin(), browserCoins);
    ASSERT_TRUE(runUntil([&] { return !cloud->isOn(); })) << "the start's look at the cloud";
    EXPECT_FALSE(cloud->isLinked());
    EXPECT_EQ(coinsIn(file(desktop_)), browserCoins);
    EXPECT_EQ(setAside(desktop_).size(), 1u);

    // No secret or code reached the log.
    for (const std::string& line : logLines) {
        for (const std::string& secret :
             {desktopWho.secret, browserWho.secret, browserNow.secret, *code}) {
            ASSERT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

}  // namespace
