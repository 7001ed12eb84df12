/*
 * Offers the host's view services behind one shared object. ViewComponent forwards each request to
 * its ViewComponentIntf, which packs the arguments into a string map and hands them to a static
 * Java method through QNJniHelper::call(). No request names a reply target, so no result comes
 * back here.
 */
#include "component/bridge/ViewComponent.h"

#include "component/bridge/QNJniHelper.h"
#include "engine/base/Log.h"

namespace QN {

namespace {

// Written with slashes, the form in which JNI looks classes up.
const char* const kMessageShower = "com/nimbusforge/component/view/MessageShower";
const char* const kWebBrowser = "com/nimbusforge/component/view/WebBrowser";
const char* const kLocalPush = "com/nimbusforge/component/notice/LocalPush";

}  // namespace

void ViewComponentIntf::showToastMessage(const std::string& text) {
    // The null pair overwrites the reply slot in QNJniHelper, so a result still awaited by an
    // earlier call() is no longer delivered.
    QNJniHelper::call(nullptr, nullptr, kMessageShower, "showToastMessage", {{"message", text}});
}

void ViewComponentIntf::showWebBrowser(const std::string& url) {
    QNJniHelper::call(nullptr, nullptr, kWebBrowser, "showWebBrowser", {{"url", url}});
}

void ViewComponentIntf::addPushTask(const std::string& title, const std::string& info,
                                    const std::string& time) {
    QNJniHelper::call(nullptr, nullptr, kLocalPush, "addPushTask",
                      {{"title", title}, {"info", info}, {"time", time}});
}

void ViewComponentIntf::addAlarmTask(const std::string& title, const std::string& info,
                                     const std::string& time) {
    QNJniHelper::call(nullptr, nullptr, kLocalPush, "addAlarmTask",
                      {{"title", title}, {"info", info}, {"time", time}});
}

void ViewComponentIntf::cancelAllTask() {
    // The empty map is still passed because call() looks the Java method up by a signature that
    // takes a Map.
    QNJniHelper::call(nullptr, nullptr, kLocalPush, "cancelAll", {});
}

ViewComponent* ViewComponent::getInstance() {
    // init() runs inside the static's initialiser, so no caller can see the instance before intf_
    // is set, even when threads race for the first call.
    static ViewComponent* instance = [] {
        auto* component = new ViewComponent();
        component->init();
        return component;
    }();
    return instance;
}

void ViewComponent::init() {
    // A repeated init() keeps the existing object.
    if (intf_ == nullptr) {
        intf_ = new ViewComponentIntf();
    }
}

void ViewComponent::showToastMessage(const std::string& text) {
    intf_->showToastMessage(text);
}

void ViewComponent::showWebBrowser(const std::string& url) {
    engine::log("show browser, url=%s", url.c_str());
    intf_->showWebBrowser(url);
}

void ViewComponent::addPushTask(const std::string& title, const std::string& info,
                                const std::string& time) {
    intf_->addPushTask(title, info, time);
}

void ViewComponent::addAlarmTask(const std::string& title, const std::string& info,
                                 const std::string& time) {
    intf_->addAlarmTask(title, info, time);
}

void ViewComponent::cancelAllTask() {
    intf_->cancelAllTask();
}

}  // namespace QN
