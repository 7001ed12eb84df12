/*
 * Passes account requests to the Java host by name and carries the host's account events back to a
 * listener. Events can arrive once applicationDidFinishLaunching has registered the handlers; the
 * listener may be set before or after that, because each handler fetches it when its event comes.
 * Yes-or-no values cross the bridge as text, and "true" is the one spelling that counts as yes.
 */
#include "component/usercenter/UserCenter.h"

#include "component/bridge/NativeInvoker.h"
#include "component/utils/JsonUtils.h"

namespace QN {

UserCenter* UserCenter::getInstance() {
    // The lambda runs once, on the first call, so init() has finished before a caller sees the
    // object. It is never deleted, which keeps it usable from handlers until the process ends.
    static UserCenter* instance = [] {
        auto* center = new UserCenterJavaStdImpl();
        center->init();
        return center;
    }();
    return instance;
}

}  // namespace QN

namespace {

// A null payload, a missing member and a member that is not a string all give "". A JSON boolean
// true under "isSuccess" is therefore read as "" and reported as a failure.
std::string readString(const rapidjson::Value* data, const char* name) {
    return data != nullptr ? JsonUtils::getString(*data, name, "") : std::string();
}

// A host event that is never answered; it reaches the listener if one is set by then.
void listen(const char* eventName,
            std::function<void(QN::UserCenterListener&, const rapidjson::Value*)> forward) {
    NativeInvoker::getInstance()->addAsyncListener(
        eventName, [forward](const rapidjson::Value* data, const NativeInvoker::Reply&) {
            QN::UserCenterListener* listener = QN::UserCenter::getInstance()->getListener();
            if (listener != nullptr) {
                forward(*listener, data);
            }
        });
}

}  // namespace

void UserCenterJavaStdImpl::applicationDidFinishLaunching() {
    listen("userCenterOnInited", [](QN::UserCenterListener& l, const rapidjson::Value* data) {
        l.onInited(readString(data, "isSuccess") == "true");
    });
    listen("userCenterOnLogin", [](QN::UserCenterListener& l, const rapidjson::Value* data) {
        l.onLogin(readString(data, "uid"));
    });
    listen("userCenterOnLoginCancel",
           [](QN::UserCenterListener& l, const rapidjson::Value*) { l.onLoginCancel(); });
    listen("userCenterOnLogout",
           [](QN::UserCenterListener& l, const rapidjson::Value*) { l.onLogout(); });
    listen("userCenterOnLoginError", [](QN::UserCenterListener& l, const rapidjson::Value* data) {
        l.onLoginError(readString(data, "msg"));
    });
    listen("userCenterOnLogoutError", [](QN::UserCenterListener& l, const rapidjson::Value* data) {
        l.onLogoutError(readString(data, "msg"));
    });
}

void UserCenterJavaStdImpl::showLogin() {
    // The request is asynchronous and hands nothing back, so returning from here does not mean
    // that a login took place.
    NativeInvoker::getInstance()->invokeNativeAsync("userCenterShowLogin", nullptr, nullptr);
}

void UserCenterJavaStdImpl::loginout() {
    NativeInvoker::getInstance()->invokeNativeAsync("userCenterLogout", nullptr, nullptr);
}

bool UserCenterJavaStdImpl::isLogin() {
    // Needs the host's answer before it returns. An empty answer means not logged in, whereas the
    // base class answers true.
    return NativeInvoker::getInstance()->invokeNativeSync("userCenterIsLogin", nullptr) == "true";
}

bool UserCenterJavaStdImpl::isSupport() {
    return NativeInvoker::getInstance()->invokeNativeSync("userCenterIsSupport", nullptr) == "true";
}
