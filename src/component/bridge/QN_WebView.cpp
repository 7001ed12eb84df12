/*
 * Drives a web view in the host's activity by looking up static methods on the Java class named at
 * creation and calling them through JNI. Each operation looks its method up afresh, clears an
 * exception the Java method may have thrown and then drops its local references. With an empty
 * class name or a missing method, the step is logged and skipped.
 */
#include "component/bridge/QN_WebView.h"

#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"

namespace QN {

QN_WebView* QN_WebView::create() {
    return create(std::string());
}

QN_WebView* QN_WebView::create(const std::string& activityClassName) {
    auto* view = new QN_WebView();
    view->activityClassName_ = activityClassName;
    view->autorelease();
    return view;
}

void QN_WebView::showWebView(const std::string& url, float x, float y, float width, float height) {
    engine::JniHelper::MethodInfo info;
    // The empty-name test comes first, so no lookup is tried without a class name.
    if (!activityClassName_.empty() &&
        engine::JniHelper::getStaticMethodInfo(info, activityClassName_.c_str(), "displayWebView",
                                               "(IIII)V")) {
        // The casts cut fractions off toward zero to fit the Java int parameters: an x of 10.9
        // arrives as 10.
        info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jint>(x),
                                       static_cast<jint>(y), static_cast<jint>(width),
                                       static_cast<jint>(height));
        engine::JniHelper::clearException(info.env, "displayWebView");
        info.env->DeleteLocalRef(info.classID);
    } else {
        engine::log("jni:displayWebView 函数不存在");
    }
    // The address travels in a second Java call, after the one that displays the view. It is tried
    // even when the display step was skipped, since updateURL() does its own lookup.
    updateURL(url);
}

void QN_WebView::updateURL(const std::string& url) {
    engine::JniHelper::MethodInfo info;
    if (activityClassName_.empty() ||
        !engine::JniHelper::getStaticMethodInfo(info, activityClassName_.c_str(), "updateURL",
                                                "(Ljava/lang/String;)V")) {
        engine::log("jni:updateURL 函数不存在");
        return;
    }
    jstring text = engine::JniHelper::newString(info.env, url);
    info.env->CallStaticVoidMethod(info.classID, info.methodID, text);
    engine::JniHelper::clearException(info.env, "updateURL");
    info.env->DeleteLocalRef(text);
    info.env->DeleteLocalRef(info.classID);
}

void QN_WebView::removeWebView() {
    engine::JniHelper::MethodInfo info;
    if (activityClassName_.empty() ||
        !engine::JniHelper::getStaticMethodInfo(info, activityClassName_.c_str(), "removeWebView",
                                                "()V")) {
        engine::log("jni:removeWebView 函数不存在");
        return;
    }
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    engine::JniHelper::clearException(info.env, "removeWebView");
    info.env->DeleteLocalRef(info.classID);
}

}  // namespace QN
