/*
 * Brings the game's process-wide singletons into a known state around each test, so that a test
 * can call a controller and read the result from the account, the building, the tip and the open
 * boxes. SetUp builds in order of dependence: tables, player state, scene, controllers. A test can
 * swap the player with loadState and a text from playerState; scene, controllers and tables stay,
 * so edits to the tables and open boxes carry over within the test. Pointers taken from Models
 * have to be fetched again after such a swap.
 */
#pragma once

// A headless game for the rules: the shipped tables, a chosen player state, a running game scene
// with its real box layers, and the bridge to a C++ stand-in of the Java host.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "../../component/bridge/RecordingTransport.h"
#include "FixedClock.h"
#include "SourceTree.h"
#include "TempDir.h"
#include "configures/Configures.h"
#include "controllers/AdsController.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "controllers/OrderController.h"
#include "controllers/UserController.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Widget.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/BaseSceneView.h"
#include "views/ConfirmBoxView.h"
#include "views/LoadingView.h"
#include "views/TipsView.h"

namespace controllers_test {

// A click on a widget, as a finished touch on it.
inline void clickWidget(engine::Node* node) {
    // A failed assertion leaves this helper alone and the calling test goes on. The highlight
    // stands in for the start of the touch, which is not sent.
    auto* widget = dynamic_cast<engine::ui::Widget*>(node);
    ASSERT_NE(widget, nullptr);
    widget->setHighlighted(true);
    widget->onTouchEnded(engine::Touch::create(0, {0, 0}));
}

// Clicks OK of a confirmation box.
inline bool clickOk(ConfirmBoxView* box) {
    // False for a null box or one without the button, so a caller can stop with ASSERT_TRUE. True
    // means that the click was sent, not that the box accepted it.
    if (box == nullptr || box->getPanel()->findChildByName("btnOk") == nullptr) {
        return false;
    }
    clickWidget(box->getPanel()->findChildByName("btnOk"));
    return true;
}

// Callers append relative paths directly, so the result has to end with a slash.
inline std::string repoDir() {
    return testsupport::sourceDir();
}

inline int loadContentTables() {
    return Configures::init([](const std::string& path) {
        // Keeps the part after the last slash: "a/b/goods.json" is read as "goods.json" from the
        // content folder. A path without a slash is used whole, since npos + 1 is 0.
        return testsupport::readFile(repoDir() + "content/configures/" +
                                     path.substr(path.rfind('/') + 1));
    });
}

// The player state of a test: the shipped new-player state with the guide finished, the
// given currencies and stocks (JSON members of "user").
inline std::string playerState(int coin, int diamond, const std::string& goods = "{}",
                               const std::string& stuff = "{}", bool guideFinish = true,
                               const std::string& floors = "", double basicGoods = 0) {
    const std::string floorList =
        floors.empty() ? R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001},
                            {"number": 2, "left_time": 0, "activated": true, "key": 11001},
                            {"number": 3, "left_time": 0, "activated": true, "key": 13001}])"
                       : floors;
    // The arguments are pasted in as text, so goods and stuff must be JSON objects and floors a
    // JSON array. leftTime equals the start of the fixture's clock, so no time has passed for a
    // freshly loaded player.
    return R"({"app": {"effectAudio": true, "bgAudio": true},
               "user": {"goods": )" +
           goods + R"(, "stuff": )" + stuff + R"(, "achievement": {}, "coin": )" +
           std::to_string(coin) + R"(, "diamond": )" + std::to_string(diamond) +
           R"(, "letter": 5, "leftTime": 1700000000, "basicallyGoodsCount": )" +
           std::to_string(basicGoods) + R"(, "bagLevel": 1, "warehouseLevel": 1, "guideFinish": )" +
           (guideFinish ? "true" : "false") + R"(, "giftNumber": 0},
               "building": {"resident": {}, "floor": )" +
           floorList + R"(},
               "order": {"generated": []}})";
}

class ControllerTest : public BridgeTest {
  protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // The singletons outlive a test, so they are reset here as well as in TearDown, in case an
        // earlier test left something behind.
        engine::Stage::getInstance()->reset();
        engine::Stage::getInstance()->install();
        TimerManager::getInstance()->resetForTest();
        NotificationManager::getInstance()->reset();
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        engine::FileUtils::getInstance()->setSearchPaths({repoDir() + "content/layouts/"});
        // Reloaded after the writable path points to the test's own folder, so stored counters
        // such as the daily recruitment count start empty.
        engine::UserDefault::getInstance()->reload();
        Configures::setPayChannel("dev");
        ASSERT_EQ(loadContentTables(), 0);
        // Tests that load no state of their own count from these 1000 coins and 100 diamonds.
        loadState(playerState(1000, 100));
        scene = BaseSceneView::create();
        ASSERT_NE(scene, nullptr);
        engine::Stage::getInstance()->runWithScene(scene);
        Controllers::user = new UserController();
        Controllers::building = new BuildingController();
        Controllers::order = new OrderController();
        Controllers::order->init();
        Controllers::ads = new AdsController();
        Controllers::ads->init();
    }
    void TearDown() override {
        // Controllers go before the models they work on, the reverse of SetUp.
        Controllers::clear();
        Models::clear();
        engine::Stage::getInstance()->reset();
        TimerManager::getInstance()->resetForTest();
        NotificationManager::getInstance()->reset();
        BridgeTest::TearDown();
    }

    void loadState(const std::string& text) {
        // The old player is gone before the new text is parsed. On a parse error the assertion
        // leaves this method with no player loaded, and the caller still goes on.
        Models::clear();
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        ASSERT_FALSE(document.HasParseError()) << text;
        Models::initWithDocument(document);
    }

    BuildingController& building() { return *Controllers::building; }
    UserController& user() { return *Controllers::user; }
    OrderController& order() { return *Controllers::order; }
    AdsController& ads() { return *Controllers::ads; }
    // Looks up the current user on each call, so it follows loadState; a stored reference would
    // not.
    UserInfo& account() { return *Models::user; }

    // The newest open box of class B on either layer, or null.
    template <class B>
    B* openBox() {
        // The top layer is searched first, so a match there wins over a newer box on the normal
        // layer. The cast also accepts classes derived from B.
        for (auto it = scene->topBoxes->getBoxes().rbegin();
             it != scene->topBoxes->getBoxes().rend(); ++it) {
            if (auto* box = dynamic_cast<B*>(it->first)) {
                return box;
            }
        }
        for (auto it = scene->normalBoxes->getBoxes().rbegin();
             it != scene->normalBoxes->getBoxes().rend(); ++it) {
            if (auto* box = dynamic_cast<B*>(it->first)) {
                return box;
            }
        }
        return nullptr;
    }
    void closeAllBoxes() {
        // The list is read again on each pass because closing a box changes it.
        while (!scene->topBoxes->getBoxes().empty()) {
            scene->topBoxes->closeBox(scene->topBoxes->getBoxes().back().first);
        }
        while (!scene->normalBoxes->getBoxes().empty()) {
            scene->normalBoxes->closeBox(scene->normalBoxes->getBoxes().back().first);
        }
    }
    std::size_t boxCount() const {
        return scene->topBoxes->getBoxes().size() + scene->normalBoxes->getBoxes().size();
    }
    std::string tip() const {
        // An empty text means that no tip is showing, so comparing with "" checks for silence.
        return scene->getTips()->isShowing() ? scene->getTips()->getText() : "";
    }
    static std::string info(InfoKeys key) { return Configures::getInfo(key); }

    // A callback that counts its calls.
    BaseController::Callback counter(int& calls) {
        // Holds the counter by reference, so the int must outlive the callback.
        return [&calls](void*) { ++calls; };
    }

    testsupport::TempDir dir;
    testsupport::FixedClock clock{1700000000};
    BaseSceneView* scene = nullptr;
};

}  // namespace controllers_test
