// Native half of the JVM integration tests: drives the real library's components from Java.
// Loaded after libbazaarium.so and linked against it, so every singleton is the library's own.
// Each action runs on the game's main thread; what the components report back is kept as text
// lines that the Java side takes with Probe.take().

#include <jni.h>

#include <deque>
#include <mutex>
#include <string>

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
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/jni/JniHelper.h"
#include "engine/scene/Stage.h"
#include "models/AppInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/BuildingSceneView.h"
#include "views/LoadingView.h"
#include "views/TipsView.h"

namespace {

std::mutex g_mutex;
std::deque<std::string> g_records;

void record(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.push_back(line);
}

void onMainThread(std::function<void()> task) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(task));
}

std::string text(JNIEnv* env, jstring value) {
    return engine::JniHelper::jstringToString(env, value);
}

std::string compact(const rapidjson::Value* value) {
    if (value == nullptr) {
        return "none";
    }
    rapidjson::Document copy;
    copy.CopyFrom(*value, copy.GetAllocator());
    return JsonUtils::parseToString(copy);
}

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

JNIEXPORT jstring JNICALL Java_com_nimbusforge_itest_Probe_take(JNIEnv* env, jclass) {
    std::string all;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (const auto& line : g_records) {
            all += line + "\n";
        }
        g_records.clear();
    }
    return engine::JniHelper::newString(env, all);
}

JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_ask(JNIEnv* env, jclass, jstring event,
                                                            jstring data) {
    std::string name = text(env, event), json = text(env, data);
    onMainThread([name, json] {
        rapidjson::Document document;
        JsonUtils::parseFromString(document, json);
        NativeInvoker::getInstance()->invokeNativeAsync(
            name, &document, [name](const rapidjson::Value* answer) {
                record("answer:" + name + ":" + compact(answer));
            });
    });
}

JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_tell(JNIEnv* env, jclass, jstring event) {
    std::string name = text(env, event);
    onMainThread(
        [name] { NativeInvoker::getInstance()->invokeNativeAsync(name, nullptr, nullptr); });
}

JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_askSync(JNIEnv* env, jclass,
                                                                jstring event) {
    std::string name = text(env, event);
    onMainThread([name] {
        record("sync:" + name + ":" +
               NativeInvoker::getInstance()->invokeNativeSync(name, nullptr));
    });
}

JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_echo(JNIEnv* env, jclass, jstring event) {
    std::string name = text(env, event);
    onMainThread([name] {
        NativeInvoker::getInstance()->addAsyncListener(
            name, [](const rapidjson::Value* data, NativeInvoker::Reply reply) {
                rapidjson::Document answer;
                answer.SetObject();
                if (data != nullptr && data->IsObject()) {
                    answer.CopyFrom(*data, answer.GetAllocator());
                }
                JsonUtils::addString(answer, answer, "echoed", "yes");
                reply(&answer);
            });
        record("echo:" + name);
    });
}

JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_pay(JNIEnv* env, jclass, jstring product,
                                                            jdouble price) {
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
        QN::Pay::getInstance()->pay(info, [](bool ok, const std::string& m, const std::string& t) {
            record(std::string("pay:") + (ok ? "true" : "false") + ":" + m + ":" + t);
        });
    });
}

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
        static RecordingListener listener;
        QN::UserCenter::getInstance()->setListener(&listener);
        record(std::string("supported:") +
               (QN::UserCenter::getInstance()->isSupport() ? "true" : "false"));
    });
}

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

JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_viewServices(JNIEnv* env, jclass,
                                                                     jstring message) {
    std::string value = text(env, message);
    onMainThread([value] {
        auto* view = QN::ViewComponent::getInstance();
        view->showToastMessage(value);
        view->showWebBrowser("https://example.invalid/" + value);
        view->addPushTask("title", value, "60");
        view->addAlarmTask("alarm", value, "120");
        view->cancelAllTask();
        record("views:done");
    });
}

// ---- the game ----------------------------------------------------------------------------------

// "game:building=B diamonds=N loading=L uid=U tip=T" as the main thread sees it.
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_gameState(JNIEnv*, jclass) {
    onMainThread([] {
        BuildingSceneView* scene = BuildingSceneView::running();
        const int diamonds = Models::user != nullptr ? Models::user->getDiamond() : -1;
        const int loading = scene != nullptr ? scene->getLoading()->getShowCount() : -1;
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
    std::string url = text(env, base) + "/action";
    onMainThread([url] {
        const std::string version = Models::app != nullptr ? Models::app->version : "it";
        WeakClient::getInstance()->initWithBaseUrl(url, version);
        record("commander:" + url);
    });
}

// The diamond shop's buy button: the default pack through the game's purchase path.
JNIEXPORT void JNICALL Java_com_nimbusforge_itest_Probe_buyDiamonds(JNIEnv*, jclass) {
    onMainThread([] {
        PayPoint* point = Configures::pay != nullptr ? Configures::pay->defaultDiamond : nullptr;
        BuildingSceneView* scene = BuildingSceneView::running();
        if (point == nullptr || scene == nullptr || Controllers::user == nullptr) {
            record("bought:none");
            return;
        }
        const int before = Models::user->getDiamond();
        Controllers::user->purchaseDiamond(point);
        record("bought:before=" + std::to_string(before) +
               " reward=" + std::to_string(point->reward) +
               " loading=" + std::to_string(scene->getLoading()->getShowCount()) +
               " info=" + Configures::getInfo(InfoKeys::PurchaseDone));
    });
}

}  // extern "C"
