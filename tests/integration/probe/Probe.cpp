// Native half of the JVM integration tests: drives the real library's components from Java.
// Loaded after libbazaarium.so and linked against it, so every singleton is the library's own.
// Each action runs on the game's main thread; what the components report back is kept as text
// lines that the Java side takes with Probe.take().

#include <jni.h>

#include <cctype>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>
#include <typeinfo>

#include <rapidjson/document.h>

#include "component/bridge/NativeInvoker.h"
#include "component/bridge/ViewComponent.h"
#include "component/commander/CommanderClient.h"
#include "component/core/IDGenerator.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/pay/Pay.h"
#include "component/usercenter/UserCenter.h"
#include "component/utils/JsonUtils.h"
#include "configures/Configures.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "controllers/SystemController.h"
#include "controllers/UserController.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/input/EventDispatcher.h"
#include "engine/jni/JniHelper.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Widget.h"
#include "models/AchievementInfo.h"
#include "models/AppInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/BaseBoxView.h"
#include "views/BoxView.h"
#include "views/BuildingSceneView.h"
#include "views/LoadingView.h"
#include "views/ResourceManager.h"
#include "views/TipsView.h"
#include "views/common/Widgets.h"

namespace {

// Guards g_records, which tasks and component callbacks append to while take() empties it on
// whatever thread Java calls from.
std::mutex g_mutex;
std::deque<std::string> g_records;

void record(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.push_back(line);
}

// Hands the task to the scheduler; what it finds out reaches Java only as a record. A task must
// own what it captures: JNIEnv and jstring references belong to the calling thread and its native
// call, so entry points turn them into std::string first.
void onMainThread(std::function<void()> task) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(task));
}

std::string text(JNIEnv* env, jstring value) {
    return engine::JniHelper::jstringToString(env, value);
}

// A null pointer becomes the word "none", which keeps "no value at all" apart from a JSON null, as
// that goes through parseToString() like other values.
std::string compact(const rapidjson::Value* value) {
    if (value == nullptr) {
        return "none";
    }
    // parseToString() is given a whole document here, so the value is deep-copied into one with
    // its own allocator.
    rapidjson::Document copy;
    copy.CopyFrom(*value, copy.GetAllocator());
    return JsonUtils::parseToString(copy);
}

// Turns each user center callback into one line, a prefix and then its argument if it has one:
// onInited(true) gives "inited:true", onLogin("7") gives "login:7".
class RecordingListener : public QN::UserCenterListener {
  public:
    void onInited(bool success) override {
        record(std::string("inited:") + (success ? "true" : "false"));
    }
    void onLogin(const std::string& uid) override { record("login:" + uid); }
    void onLoginCancel() override { record("cancel"); }
    void onLogout() override { record("logout"); }
    void onLoginError(const std::string& m) override { record("loginError:" + m); }
    void onLogoutError(const std::string& m) override { record("logoutError:" + m); }
};

}  // namespace

extern "C" {

// Returns the lines in the order they were recorded, each ended by a newline, and forgets them:
// "cancel" and "logout" come back as "cancel\nlogout\n", and a second call at once gives an empty
// string unless something was recorded in between.
JNIEXPORT jstring JNICALL Java_com_nimbusforge_itest_Probe_take(JNIEnv* env, jclass) {
    std::string all;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (const auto& line : g_records) {
            all += line + "\n";
        }
        // Cleared under the same lock as the copy; with two separate locks, a line recorded
        // between them would be dropped unread.
        g_records.clear();
    }
    return engine::JniHelper::newString(env, all);
}

// Sends an event with JSON data and records the answer as "answer:EVENT:JSON", or
// "answer:EVENT:none" when the callback gets a null pointer.
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_ask(JNIEnv* env, jclass, jstring event,
                                                            jstring data) {
    std::string name = text(env, event), json = text(env, data);
    onMainThread([name, json] {
        // The document lives on this task's stack, so the pointer handed to invokeNativeAsync() is
        // good only until the task returns. The callback therefore captures its own copy of the
        // name and nothing from this frame by reference.
        rapidjson::Document document;
        JsonUtils::parseFromString(document, json);
        NativeInvoker::getInstance()->invokeNativeAsync(
            name, &document, [name](const rapidjson::Value* answer) {
                record("answer:" + name + ":" + compact(answer));
            });
    });
}

// Sends the event with neither data nor a reply callback, so no line is recorded here and the
// caller has nothing of this call to wait for.
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_tell(JNIEnv* env, jclass, jstring event) {
    std::string name = text(env, event);
    onMainThread(
        [name] { NativeInvoker::getInstance()->invokeNativeAsync(name, nullptr, nullptr); });
}

JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_askSync(JNIEnv* env, jclass,
                                                                jstring event) {
    std::string name = text(env, event);
    onMainThread([name] {
        // The returned text is appended as it is, without going through compact().
        record("sync:" + name + ":" +
               NativeInvoker::getInstance()->invokeNativeSync(name, nullptr));
    });
}

// Registers a listener that answers the event with its own data plus an "echoed" member.
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_echo(JNIEnv* env, jclass, jstring event) {
    std::string name = text(env, event);
    onMainThread([name] {
        NativeInvoker::getInstance()->addAsyncListener(
            name, [](const rapidjson::Value* data, NativeInvoker::Reply reply) {
                rapidjson::Document answer;
                // Starting from an empty object means that missing data, or data that is an array
                // or a plain value, still gets an answer holding just "echoed". Object data
                // replaces it through CopyFrom(), so a request with member "a" is answered with
                // "a" and "echoed".
                answer.SetObject();
                if (data != nullptr && data->IsObject()) {
                    answer.CopyFrom(*data, answer.GetAllocator());
                }
                JsonUtils::addString(answer, answer, "echoed", "yes");
                reply(&answer);
            });
        // Recorded after the listener is added, so a caller that has taken this line can send the
        // event and find the listener in place.
        record("echo:" + name);
    });
}

JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_pay(JNIEnv* env, jclass, jstring product,
                                                            jdouble price) {
    // Filled on the calling thread, where env and the jstring are usable, and then copied into the
    // task. Only product and price vary: the trade id is the same on each call, and the product id
    // doubles as the product name.
    QN::PayInfo info;
    info.tradeId = "towerfair2_it_1";
    info.productId = text(env, product);
    info.productName = info.productId;
    info.price = price;
    info.count = 1;
    info.uid = QN::IDGenerator::getDeviceUUID();
    info.roleLevel = 1;
    info.roleBalance = 1.0;
    onMainThread([info] {
        // The result line has the form "pay:true:MESSAGE:TEXT", with the callback's two strings in
        // the order they arrive. The lambda captures nothing, so it may run after this task has
        // ended.
        QN::Pay::getInstance()->pay(info, [](bool ok, const std::string& m, const std::string& t) {
            record(std::string("pay:") + (ok ? "true" : "false") + ":" + m + ":" + t);
        });
    });
}

// Reads the value on the calling thread and returns it directly, as do the three functions below.
// Such a call is not ordered against tasks that are still queued.
JNIEXPORT jstring JNICALL Java_com_nimbusforge_itest_Probe_channelName(JNIEnv* env, jclass) {
    return engine::JniHelper::newString(env, QN::Pay::getInstance()->getChannelName());
}

JNIEXPORT jstring JNICALL Java_com_nimbusforge_itest_Probe_marketName(JNIEnv* env, jclass) {
    return engine::JniHelper::newString(
        env, QN::MarketChannelConfMgr::getInstance()->getMarketChannelName());
}

JNIEXPORT jstring JNICALL Java_com_nimbusforge_itest_Probe_deviceUUID(JNIEnv* env, jclass) {
    return engine::JniHelper::newString(env, QN::IDGenerator::getDeviceUUID());
}

JNIEXPORT jstring JNICALL Java_com_nimbusforge_itest_Probe_writablePath(JNIEnv* env, jclass) {
    return engine::JniHelper::newString(env, engine::FileUtils::getInstance()->getWritablePath());
}

JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_listenUserCenter(JNIEnv*, jclass) {
    onMainThread([] {
        // Static because setListener() takes a pointer: the listener must outlive this task to get
        // later callbacks. Further calls set the same object again.
        static RecordingListener listener;
        QN::UserCenter::getInstance()->setListener(&listener);
        // Comes after setListener(), so once Java has seen "supported:" the listener is set.
        record(std::string("supported:") +
               (QN::UserCenter::getInstance()->isSupport() ? "true" : "false"));
    });
}

// Records nothing itself. An outcome can show only through the lines of RecordingListener, so
// listenUserCenter() has to be called first; the same goes for logout().
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_showLogin(JNIEnv*, jclass) {
    onMainThread([] { QN::UserCenter::getInstance()->showLogin(); });
}

JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_logout(JNIEnv*, jclass) {
    onMainThread([] { QN::UserCenter::getInstance()->loginout(); });
}

JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_isLogin(JNIEnv*, jclass) {
    onMainThread([] {
        record(std::string("isLogin:") +
               (QN::UserCenter::getInstance()->isLogin() ? "true" : "false"));
    });
}

// Calls the view services one after the other. "views:done" says that the calls returned, not that
// anything appeared on the screen.
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_viewServices(JNIEnv* env, jclass,
                                                                     jstring message) {
    std::string value = text(env, message);
    onMainThread([value] {
        auto* view = QN::ViewComponent::getInstance();
        view->showToastMessage(value);
        // The .invalid top-level domain is reserved and never resolves, so no real site is opened.
        view->showWebBrowser("https://example.invalid/" + value);
        view->addPushTask("title", value, "60");
        view->addAlarmTask("alarm", value, "120");
        // Placed after the push and the alarm task so that there is something to cancel.
        view->cancelAllTask();
        record("views:done");
    });
}

// ---- the game ----------------------------------------------------------------------------------

// "game:building=B diamonds=N loading=L uid=U tip=T" as the main thread sees it.
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_gameState(JNIEnv*, jclass) {
    onMainThread([] {
        BuildingSceneView* scene = BuildingSceneView::running();
        // -1 stands for a missing user model, and below for a missing scene, so that neither is
        // mistaken for a real count of 0.
        const int diamonds = Models::user != nullptr ? Models::user->getDiamond() : -1;
        const int loading = scene != nullptr ? scene->getLoading()->getShowCount() : -1;
        // Can be true only with a running scene, which is why the record below may use `scene`
        // without another check once `tip` holds.
        const bool tip = scene != nullptr && scene->getTips()->isShowing();
        record("game:building=" + std::to_string(scene != nullptr ? 1 : 0) +
               " diamonds=" + std::to_string(diamonds) + " loading=" + std::to_string(loading) +
               " uid=" + std::to_string(WeakClient::getInstance()->getUserId()) +
               " tip=" + (tip ? scene->getTips()->getText() : std::string()));
    });
}

// Points the game's commander client at `base` and logs in there.
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_commander(JNIEnv* env, jclass,
                                                                  jstring base) {
    // "/action" is appended as it stands, so `base` should come without a trailing slash.
    std::string url = text(env, base) + "/action";
    onMainThread([url] {
        // "it" fills in as the version while the app model does not exist yet.
        const std::string version = Models::app != nullptr ? Models::app->version : "it";
        WeakClient::getInstance()->initWithBaseUrl(url, version);
        // Shows that initWithBaseUrl() was called and has returned; the line carries no login
        // result. The user id can be read with gameState().
        record("commander:" + url);
    });
}

// The diamond shop's buy button: the default pack through the game's purchase path.
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_buyDiamonds(JNIEnv*, jclass) {
    onMainThread([] {
        PayPoint* point = Configures::pay != nullptr ? Configures::pay->defaultDiamond : nullptr;
        BuildingSceneView* scene = BuildingSceneView::running();
        // Without a price point, a scene or the user controller nothing is bought, but a line is
        // still recorded so that the caller does not wait in vain.
        if (point == nullptr || scene == nullptr || Controllers::user == nullptr) {
            record("bought:none");
            return;
        }
        // Has to be read before the purchase, which may change the balance. With before=20 and
        // reward=60, a caller can look for 80 in a later gameState() line.
        const int before = Models::user->getDiamond();
        Controllers::user->purchaseDiamond(point);
        // The loading count and the info text are read as soon as purchaseDiamond() returns, so
        // they show the state at that moment and not that of a payment finishing later.
        record("bought:before=" + std::to_string(before) +
               " reward=" + std::to_string(point->reward) +
               " loading=" + std::to_string(scene->getLoading()->getShowCount()) +
               " info=" + Configures::getInfo(InfoKeys::PurchaseDone));
    });
}

}  // extern "C"

// ---- the boxes -------------------------------------------------------------------------------

namespace {

// The newest open box of the running scene, top layer first; null when none is open.
BaseBoxView* newestBox() {
    BaseSceneView* scene = BaseSceneView::running();
    if (scene == nullptr) {
        return nullptr;
    }
    // The top layer wins even if a box of the normal layer was opened later. The entries are
    // pairs, with the box as `first`, and the last one counts as the newest.
    if (!scene->topBoxes->getBoxes().empty()) {
        return scene->topBoxes->getBoxes().back().first;
    }
    if (!scene->normalBoxes->getBoxes().empty()) {
        return scene->normalBoxes->getBoxes().back().first;
    }
    return nullptr;
}

// Gives the class name of the box's dynamic type: typeid on the dereferenced pointer looks at the
// object itself, not at the declared type Node.
std::string boxName(engine::Node* box) {
    if (box == nullptr) {
        return "none";
    }
    std::string name = typeid(*box).name();
    // The mangled name ends with the class name; keep its letters.
    std::size_t start = name.size();
    // Walks back from the end to the first character that is no letter. With the usual GCC and
    // Clang mangling, BoxView is "7BoxView", so the walk stops at the 7 and "BoxView" remains.
    // This relies on box classes outside any namespace with names made of letters only. The cast
    // is needed because isalpha() is undefined for negative char values.
    while (start > 0 && std::isalpha(static_cast<unsigned char>(name[start - 1]))) {
        --start;
    }
    return name.substr(start);
}

// A click as a player's finished tap on the widget.
bool click(engine::Node* node) {
    // dynamic_cast turns a null node into a null widget, so a failed lookup and a node that is no
    // widget both end as "not clicked".
    auto* widget = dynamic_cast<engine::ui::Widget*>(node);
    if (widget == nullptr) {
        return false;
    }
    // Only the end of a touch is delivered, so the pressed look that its beginning would have left
    // is set by hand.
    widget->setHighlighted(true);
    widget->onTouchEnded(engine::Touch::create(0, {0, 0}));
    // Tells that the touch was delivered, not that the widget reacted to it.
    return true;
}

}  // namespace

extern "C" {

// "hud NAME" clicks the head-up display's widget NAME; "box NAME/PATH" the widget at PATH below
// the first node NAME of the newest box; "look" clicks nothing. Records "ui:clicked=yes|no
// box=CLASS" with the newest box afterwards.
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_ui(JNIEnv* env, jclass, jstring command) {
    std::string value = text(env, command);
    onMainThread([value] {
        const std::size_t space = value.find(' ');
        // Without a space, `space` is npos and substr() yields the whole text: "look" becomes the
        // kind, matches neither branch and leaves `clicked` false. "hud shop" splits into "hud"
        // and "shop".
        const std::string kind = value.substr(0, space);
        const std::string name = space == std::string::npos ? "" : value.substr(space + 1);
        bool clicked = false;
        if (kind == "hud") {
            clicked = click(widgets::find(ResourceManager::getInstance()->mainLayout, name));
        } else if (kind == "box") {
            // Splits at the first slash only: "list/row/buy" looks up "list" in the box and then
            // the path "row/buy" below it. Without a slash the node found by name is clicked
            // itself.
            const std::size_t slash = name.find('/');
            engine::Node* first = widgets::find(newestBox(), name.substr(0, slash));
            clicked =
                click(slash == std::string::npos ? first
                                                 : widgets::childAt(first, name.substr(slash + 1)));
        }
        // The newest box is looked up again here, so a box that the click opened or closed at once
        // is already reflected.
        record(std::string("ui:clicked=") + (clicked ? "yes" : "no") +
               " box=" + boxName(newestBox()));
    });
}

// "achieve TYPE N" adds progress to an achievement; "guide" ends the tutorial as its last step
// does (the game saves from then on); "spend N" asks the building controller to
// take N diamonds, as any diamond price does. Records "cheat:done".
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_cheat(JNIEnv* env, jclass,
                                                              jstring command) {
    std::string value = text(env, command);
    onMainThread([value] {
        std::istringstream words(value);
        std::string kind;
        // Numbers left out of the command stay 0. "achieve 3 5" gives a=3 as the type and b=5 as
        // the progress, while "spend 5" puts its amount in `a` and leaves `b` unused.
        int a = 0;
        int b = 0;
        words >> kind >> a >> b;
        if (kind == "achieve" && Models::user != nullptr) {
            Models::user->updateAchievement(static_cast<AchievementType>(a), b);
        } else if (kind == "guide" && Controllers::system != nullptr) {
            Controllers::system->guideFinish();
        } else if (kind == "spend" && Controllers::building != nullptr) {
            Controllers::building->updateDiamondCount(nullptr, a, -1);
        }
        // Recorded for an unknown kind or a missing model or controller too, so it tells that the
        // command was handled, not that anything changed.
        record("cheat:done");
    });
}

// "shop:diamonds=N gifts=G music=0|1 playing=0|1 effects=0|1 achievement=STATE/COUNT".
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_shopState(JNIEnv* env, jclass,
                                                                  jint achievementType) {
    (void)env;
    const auto type = static_cast<AchievementType>(achievementType);
    onMainThread([type] {
        UserInfo* user = Models::user;
        AppInfo* app = Models::app;
        // Stays "none" without a user or when the user has no entry for this type; otherwise a
        // state of 1 with a progress of 4 reads "1/4".
        std::string achievement = "none";
        if (user != nullptr) {
            auto found = user->getAchievements().find(type);
            if (found != user->getAchievements().end()) {
                achievement = std::to_string(found->second->getState()) + "/" +
                              std::to_string(found->second->getProgress());
            }
        }
        // "music" is the stored setting and "playing" what the audio engine reports, so the two
        // can differ. A missing user shows as -1, but a missing app model reads as 0, the same as
        // a setting that is off.
        record(
            "shop:diamonds=" + std::to_string(user != nullptr ? user->getDiamond() : -1) +
            " gifts=" + std::to_string(user != nullptr ? user->getGiftCount() : -1) +
            " music=" + std::to_string(app != nullptr && app->bgAudio ? 1 : 0) + " playing=" +
            std::to_string(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying() ? 1 : 0) +
            " effects=" + std::to_string(app != nullptr && app->effectAudio ? 1 : 0) +
            " achievement=" + achievement);
    });
}

}  // extern "C"
