/*
 * Links the market account of the Java host with the game through NativeInvoker. Host events come
 * in through callbacks registered at launch and go on to the UserCenterListener that is set when
 * they arrive; login, logout and state queries go out as invocations. Callers hold only the
 * UserCenter base, while getInstance builds the UserCenterJavaStdImpl behind it on first use.
 */
#include "component/usercenter/UserCenter.h"

#include "component/bridge/BridgeEvents.h"
#include "component/bridge/NativeInvoker.h"
#include "component/utils/JsonUtils.h"

namespace QN {

UserCenter* UserCenter::getInstance() {
    static UserCenter* instance = [] {
        auto* center = new UserCenterJavaStdImpl();
        center->init();
        return center;
    }();
    return instance;
}

}  // namespace QN

namespace {

// An event may come without data; that reads as "", the same as a missing or non-string member.
std::string readString(const rapidjson::Value* data, const char* name) {
    return data != nullptr ? JsonUtils::getString(*data, name, "") : std::string();
}

// A host event that is never answered; it reaches the listener if one is set by then.
void listen(const char* eventName,
            std::function<void(QN::UserCenterListener&, const rapidjson::Value*)> forward) {
    NativeInvoker::getInstance()->addAsyncListener(
        eventName, [forward](const rapidjson::Value* data, const NativeInvoker::Reply&) {
            // The listener is looked up for each event, so it may be set or replaced after
            // registration. With none set, the event is dropped, not kept for later.
            QN::UserCenterListener* listener = QN::UserCenter::getInstance()->getListener();
            if (listener != nullptr) {
                forward(*listener, data);
            }
        });
}

}  // namespace

void UserCenterJavaStdImpl::applicationDidFinishLaunching() {
    listen(QN::bridge_events::kUserCenterOnInited,
           [](QN::UserCenterListener& l, const rapidjson::Value* data) {
               // The flag is expected as text: a JSON boolean true is not a string, so it reads as
               // "" and reports false.
               l.onInited(readString(data, "isSuccess") == "true");
           });
    listen(QN::bridge_events::kUserCenterOnLogin,
           [](QN::UserCenterListener& l, const rapidjson::Value* data) {
               l.onLogin(readString(data, "uid"));
           });
    listen(QN::bridge_events::kUserCenterOnLoginCancel,
           [](QN::UserCenterListener& l, const rapidjson::Value*) { l.onLoginCancel(); });
    listen(QN::bridge_events::kUserCenterOnLogout,
           [](QN::UserCenterListener& l, const rapidjson::Value*) { l.onLogout(); });
    listen(QN::bridge_events::kUserCenterOnLoginError,
           [](QN::UserCenterListener& l, const rapidjson::Value* data) {
               l.onLoginError(readString(data, "msg"));
           });
    listen(QN::bridge_events::kUserCenterOnLogoutError,
           [](QN::UserCenterListener& l, const rapidjson::Value* data) {
               l.onLogoutError(readString(data, "msg"));
           });
}

void UserCenterJavaStdImpl::showLogin() {
    // The call returns no outcome; the listener learns of a login, a cancel or an error through
    // the events registered at launch.
    NativeInvoker::getInstance()->invokeNativeAsync(QN::bridge_events::kUserCenterShowLogin,
                                                    nullptr, nullptr);
}

void UserCenterJavaStdImpl::loginout() {
    NativeInvoker::getInstance()->invokeNativeAsync(QN::bridge_events::kUserCenterLogout, nullptr,
                                                    nullptr);
}

bool UserCenterJavaStdImpl::isLogin() {
    // Only the exact text "true" counts, so any other answer means not logged in, unlike the base
    // class, whose default is true.
    return NativeInvoker::getInstance()->invokeNativeSync(QN::bridge_events::kUserCenterIsLogin,
                                                          nullptr) == "true";
}

bool UserCenterJavaStdImpl::isSupport() {
    return NativeInvoker::getInstance()->invokeNativeSync(QN::bridge_events::kUserCenterIsSupport,
                                                          nullptr) == "true";
}
