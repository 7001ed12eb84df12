// The start flow as the host drives it: the application's launch event over the generated
// resource tree (enciphered tables, layouts, pictures), the splash, the first scene, the login
// step and the building scene, with the bridge's C++ stand-in in place of the Java host.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <thread>

#include "../../component/bridge/RecordingTransport.h"
#include "../models/CutFileOps.h"
#include "TempDir.h"
#include "app/AppManager.h"
#include "app/GameOptions.h"
#include "component/core/ApplicationEvents.h"
#include "component/core/LaunchOptions.h"
#include "component/crypto/ConfigLoader.h"
#include "configures/Configures.h"
#include "controllers/Controllers.h"
#include "controllers/SystemController.h"
#include "core/GameRandom.h"
#include "core/GameWallClock.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Widget.h"
#include "models/AppInfo.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/BuildingSceneView.h"
#include "views/InitializeSceneView.h"
#include "views/ResourceManager.h"
#include "views/TipsView.h"
#include "views/boxes/CloudChoiceBoxView.h"

namespace {

class StartFlowTest : public BridgeTest {
  protected:
    void SetUp() override {
        if (::access((std::string(BZ_RESOURCE_DIR) + "/configures/config_default.json").c_str(),
                     R_OK) != 0) {
            GTEST_SKIP() << "the resource tree is not built (" << BZ_RESOURCE_DIR << ")";
        }
        BridgeTest::SetUp();
        ASSERT_NE(::getcwd(previousDir_, sizeof(previousDir_)), nullptr);
        ASSERT_EQ(::chdir(BZ_RESOURCE_DIR), 0);
        engine::Stage::getInstance()->reset();
        engine::Stage::getInstance()->install();
        TimerManager::getInstance()->resetForTest();
        host->syncAnswers["gameVersion"] = "1.2.3";
        host->syncAnswers["payChannelName"] = "dev";
        QN::LaunchOptions::setCurrent(QN::LaunchOptions::parse(
            {"--headless", "--writable-dir", dir.path(), "--clock", "1700000000", "--seed", "3"},
            nullptr));
        engine::UserDefault::getInstance()->reload();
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

    // The host's launch event; then frames until `done` holds (the splash counts game time).
    void launch() { ASSERT_TRUE(QN::applicationDidFinishLaunching()); }
    bool runUntil(const std::function<bool()>& done, double seconds = 30) {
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
    void frames(unsigned count) { engine::Director::getInstance()->step(count); }

    std::size_t sent(const std::string& event) const {
        std::size_t count = 0;
        for (const auto& message : host->async) {
            count += message.find("\"eventName\":\"" + event + "\"") != std::string::npos ? 1 : 0;
        }
        return count;
    }
    void hostSays(const std::string& event, const std::string& data) {
        requestFromHost(R"({"eventName":")" + event + R"(","state":0,"data":)" + data +
                        R"(,"invokeId":7})");
    }
    static InitializeSceneView* firstScene() {
        return dynamic_cast<InitializeSceneView*>(engine::Stage::getInstance()->getRunningScene());
    }
    static engine::Node* loginButton(const char* name) {
        InitializeSceneView* scene = firstScene();
        engine::Node* menu = scene != nullptr ? scene->getChildByName("loginMenu") : nullptr;
        return menu != nullptr ? menu->getChildByName(name) : nullptr;
    }
    static void click(engine::Node* node) {
        auto* widget = dynamic_cast<engine::ui::Widget*>(node);
        ASSERT_NE(widget, nullptr);
        widget->setHighlighted(true);
        widget->onTouchEnded(engine::Touch::create(0, {0, 0}));
    }
    bool saved() const { return ::access(dir.file(Models::kSaveFile).c_str(), F_OK) == 0; }

    testsupport::TempDir dir;
    char previousDir_[PATH_MAX] = {};
    bool started_ = false;
};

// Without user-centre support the first scene leads straight to the building scene; a new
// player's game writes nothing until the tutorial ends; the time away is applied on return.
TEST_F(StartFlowTest, WithoutUserCentreTheFirstSceneLeadsStraightToTheBuilding) {
    // The splash is on the stage at the launch, and the main layout read after the first frame.
    ResourceManager* resources = ResourceManager::getInstance();
    if (resources->mainLayout != nullptr) {
        resources->mainLayout->release();
        resources->mainLayout = nullptr;
    }
    launch();
    EXPECT_NE(engine::Stage::getInstance()->getRunningScene(), nullptr) << "the splash is shown";
    EXPECT_EQ(resources->mainLayout, nullptr) << "the layout waits for the first frame";
    frames(1);
    EXPECT_NE(resources->mainLayout, nullptr) << "the layout is read after the first frame";
    ASSERT_TRUE(runUntil([] { return BuildingSceneView::running() != nullptr; }))
        << "the start flow never reached the building scene";
    SystemController* system = Controllers::system;
    EXPECT_EQ(system->getConfiguresResult(), 0) << "the enciphered tables load cleanly";
    EXPECT_EQ(sent("userCenterShowLogin"), 0u);
    EXPECT_EQ(sent("componentSync"), 1u) << "the plug-ins start once the first scene entered";
    EXPECT_FALSE(system->hasInitScene()) << "the first scene is let go, buttons never shown";
    ASSERT_NE(Models::user, nullptr);
    EXPECT_EQ(Models::app->version, "1.2.3");

    // A new player: the tutorial runs, nothing auto-saves.
    ASSERT_FALSE(Models::user->isGuideFinish());
    EXPECT_EQ(system->getAutoSaveTimer(), 0u);
    Models::user->dirty = true;
    frames(5 * 60);
    EXPECT_FALSE(saved()) << "nothing is written before the tutorial ends";
    system->guideFinish();
    EXPECT_NE(system->getAutoSaveTimer(), 0u);
    EXPECT_TRUE(saved());

    // An hour away, through the application's own events and the subscription the start made.
    const float before = Models::user->getBasicGoods();
    const float income = Models::user->getWarehouse()->income;
    const float storage = static_cast<float>(Models::user->getWarehouse()->storage);
    AppManager::getInstance()->onEnterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    GameWallClock::jump(3600);
    AppManager::getInstance()->onEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(Models::user->getLastLeftSecond(), 3600);
    EXPECT_NEAR(Models::user->getBasicGoods(), std::min(before + 3600 * income, storage), 0.5f);
}

// Once auto-save runs, going to the background and quitting save at once; while saving fails
// the player is told why, once, until a save goes through again.
TEST_F(StartFlowTest, BackgroundAndQuitSaveAtOnceAndAFailingDiskIsToldOnce) {
    launch();
    ASSERT_TRUE(runUntil([] { return BuildingSceneView::running() != nullptr; }));
    SystemController* system = Controllers::system;
    system->guideFinish();
    auto savedCoins = [&] {
        rapidjson::Document* document = nullptr;
        std::string bytes;
        Models::readSaveFile(document, Models::kSaveFile, bytes);
        const int coins = document != nullptr ? (*document)["user"]["coin"].GetInt() : -1;
        delete document;
        return coins;
    };
    // Changes that raise no flag still reach the disk on the way out.
    Models::user->updateCoinCount(7);
    AppManager::getInstance()->onEnterBackground();
    EXPECT_EQ(savedCoins(), Models::user->getCoin());
    AppManager::getInstance()->onEnterForeground();
    Models::user->updateCoinCount(5);
    QN::applicationWillExit();
    EXPECT_EQ(savedCoins(), Models::user->getCoin());

    models_test::CutFileOps full;
    full.fail(models_test::CutFileOps::Write, ENOSPC);
    Models::setFileOps(&full);
    TipsView* tips = BuildingSceneView::running()->getTips();
    Models::building->dirty = true;
    frames(70);
    EXPECT_TRUE(tips->isShowing());
    EXPECT_EQ(tips->getText(), "The game cannot be saved: the disk is full.");
    frames(60 * 5);
    EXPECT_FALSE(tips->isShowing()) << "told once, not at every tick";
    full.heal();
    frames(70);
    EXPECT_EQ(Models::lastSaveProblem(), "");
    full.fail(models_test::CutFileOps::Write, ENOSPC);
    Models::building->dirty = true;
    frames(70);
    EXPECT_TRUE(tips->isShowing()) << "a new run of failures is told again";
    Models::setFileOps(nullptr);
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

// A save that fails on the way out is told: on the return from the background at once, at the
// next start when the game ended meanwhile, and before the window closes when the player closes
// it (who may quit all the same or keep playing).
TEST_F(StartFlowTest, ASaveFailingOnTheWayOutIsToldOnReturnAtTheNextStartAndBeforeClosing) {
    launch();
    ASSERT_TRUE(runUntil([] { return BuildingSceneView::running() != nullptr; }));
    SystemController* system = Controllers::system;
    system->guideFinish();
    TipsView* tips = BuildingSceneView::running()->getTips();
    auto* settings = engine::UserDefault::getInstance();
    const char* marker = SystemController::kAwaySaveFailedSetting;
    frames(60 * 6);
    ASSERT_FALSE(tips->isShowing());

    models_test::CutFileOps full;
    Models::setFileOps(&full);
    full.fail(models_test::CutFileOps::Write, ENOSPC);
    Models::user->updateCoinCount(3);
    AppManager::getInstance()->onEnterBackground();
    EXPECT_EQ(settings->getStringForKey(marker), "the disk is full");
    AppManager::getInstance()->onEnterForeground();
    EXPECT_TRUE(tips->isShowing()) << "told the moment the game is seen again";
    EXPECT_EQ(tips->getText(), "The game cannot be saved: the disk is full.");

    // A save that goes through forgets it; a failure at the end remembers it again.
    full.heal();
    frames(70);
    EXPECT_EQ(settings->getStringForKey(marker), "");
    full.fail(models_test::CutFileOps::Write, ENOSPC);
    Models::user->updateCoinCount(3);
    QN::applicationWillExit();
    EXPECT_EQ(settings->getStringForKey(marker), "the disk is full");
    EXPECT_EQ(system->startNotice(),
              "The game could not be saved when it was last left (the disk is full): what was "
              "played after the save before is lost.");
    EXPECT_EQ(system->startNotice(), "") << "told once";

    // The player closes the window while saving fails: asked first; "Keep playing" keeps it.
    auto chooser = [] {
        return findNode<CloudChoiceBoxView>(engine::Stage::getInstance()->getRunningScene());
    };
    EXPECT_FALSE(QN::applicationMayQuit());
    ASSERT_NE(chooser(), nullptr);
    click(chooser()->getPanel()->findChildByName("btnCancel"));
    frames(60);
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_FALSE(QN::applicationMayQuit()) << "asked again at the next close";
    click(chooser()->getPanel()->findChildByName("btnOk"));
    EXPECT_TRUE(QN::applicationMayQuit()) << "the player chose to quit";
    Models::setFileOps(nullptr);
}

TEST_F(StartFlowTest, AWindowClosesAtOnceWhenTheSaveGoesThrough) {
    launch();
    ASSERT_TRUE(runUntil([] { return BuildingSceneView::running() != nullptr; }));
    EXPECT_TRUE(QN::applicationMayQuit()) << "during the tutorial nothing is saved";
    Controllers::system->guideFinish();
    Models::user->updateCoinCount(4);
    EXPECT_TRUE(QN::applicationMayQuit());
    EXPECT_TRUE(saved());
}

// A broken table is told on the first screen, before anything else.
TEST_F(StartFlowTest, ABrokenTableIsToldOnTheFirstScreen) {
    launch();
    ASSERT_TRUE(runUntil([] { return BuildingSceneView::running() != nullptr; }));
    EXPECT_EQ(Controllers::system->startNotice(), "");
    Configures::init([](const std::string& path) {
        return path == "configures/config_floor.json" ? std::string("{\"1\": {")
                                                      : QN::ConfigLoader::loadFileForString(path);
    });
    EXPECT_EQ(Controllers::system->startNotice(),
              "The game's data is damaged (config_floor.json): nothing is saved until the game "
              "is installed again.");
    Configures::init();
}

// With user-centre support the market's login opens first; a failed login shows the account and
// visitor buttons; the account button opens the login again, and either the visitor button or a
// later successful login starts the game.
class LoginStartTest : public StartFlowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LoginStartTest, AFailedLoginOffersAccountAndVisitor) {
    const bool visitor = GetParam();
    host->syncAnswers["userCenterIsSupport"] = "true";
    launch();
    ASSERT_TRUE(runUntil([this] { return sent("userCenterShowLogin") == 1; }));
    ASSERT_NE(firstScene(), nullptr);
    EXPECT_EQ(loginButton("btnAccount"), nullptr) << "no buttons while the login is open";
    frames(30);
    EXPECT_EQ(BuildingSceneView::running(), nullptr) << "the game waits for the login";

    hostSays("userCenterOnInited", R"({"isSuccess":"false"})");
    ASSERT_NE(loginButton("btnAccount"), nullptr);
    ASSERT_NE(loginButton("btnVisitor"), nullptr);

    click(loginButton("btnAccount"));
    EXPECT_EQ(sent("userCenterShowLogin"), 2u) << "the account button logs in again";
    hostSays("userCenterOnInited", R"({"isSuccess":"false"})");
    std::size_t menus = 0;
    for (engine::Node* child : firstScene()->getChildren()) {
        menus += child->getName() == "loginMenu" ? 1 : 0;
    }
    EXPECT_EQ(menus, 1u) << "a second failure adds no second pair of buttons";
    frames(30);
    EXPECT_EQ(BuildingSceneView::running(), nullptr);

    if (visitor) {
        click(loginButton("btnVisitor"));
    } else {
        hostSays("userCenterOnInited", R"({"isSuccess":"true"})");
    }
    ASSERT_TRUE(runUntil([] { return BuildingSceneView::running() != nullptr; }));
    EXPECT_EQ(sent("userCenterShowLogin"), 2u) << "no further login";
    EXPECT_NE(Models::user, nullptr);
    EXPECT_EQ(Controllers::system->getConfiguresResult(), 0);
}

INSTANTIATE_TEST_SUITE_P(VisitorOrLogin, LoginStartTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Visitor" : "LaterLogin"; });

}  // namespace
