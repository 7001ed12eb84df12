/*
 * Calls static Java methods with a string map and routes a later result back to one native target.
 * call() stores the target and handler before it turns to the host, and cb() takes them out again
 * when the result comes in. The pair lives in function-level statics behind one mutex, so a second
 * call() made before the first result replaces the first target.
 */
#include "component/bridge/QNJniHelper.h"

#include "component/bridge/NativeInvoker.h"
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"

std::mutex& QNJniHelper::mutex() {
    static std::mutex instance;
    return instance;
}

// Returned by reference so that callers can both read and overwrite the slot; they hold mutex()
// while doing so.
engine::Ref*& QNJniHelper::pendingTarget() {
    static engine::Ref* target = nullptr;
    return target;
}

QNJniHelper::ResultHandler& QNJniHelper::pendingHandler() {
    static ResultHandler handler = nullptr;
    return handler;
}

int QNJniHelper::call(engine::Ref* target, ResultHandler handler, const std::string& className,
                      const std::string& methodName,
                      const std::map<std::string, std::string>& entries) {
    {
        // Stored before the host is called, because the result may come back while that call is
        // still running. The lock ends with this block, as a cb() on the same thread would
        // otherwise block on it.
        std::lock_guard<std::mutex> lock(mutex());
        pendingTarget() = target;
        pendingHandler() = handler;
    }
    // A transport that routes static calls ends the work here; JNI is used only when it has no
    // route.
    if (NativeInvoker::getInstance()->callHostStatic(className, methodName, entries)) {
        return 0;
    }
    engine::JniHelper::MethodInfo info;
    if (!engine::JniHelper::getStaticMethodInfo(info, className.c_str(), methodName.c_str(),
                                                "(Ljava/util/Map;)V")) {
        return 0;
    }
    jobject map = createJMap(entries);
    if (map != nullptr) {
        info.env->CallStaticVoidMethod(info.classID, info.methodID, map);
        engine::JniHelper::clearException(info.env, methodName.c_str());
        info.env->DeleteLocalRef(map);
    }
    info.env->DeleteLocalRef(info.classID);
    return 0;
}

jobject QNJniHelper::createJMap(const std::map<std::string, std::string>& entries) {
    return engine::JniHelper::newStringMap(getEnv(), entries);
}

void QNJniHelper::cb(const std::string& result) {
    engine::Ref* target = nullptr;
    ResultHandler handler = nullptr;
    {
        // Both slots are emptied under the lock but the handler runs after its release, so a
        // handler may itself start a new call().
        std::lock_guard<std::mutex> lock(mutex());
        target = pendingTarget();
        handler = pendingHandler();
        pendingTarget() = nullptr;
        pendingHandler() = nullptr;
    }
    if (target != nullptr && handler != nullptr) {
        (target->*handler)(result);
    }
}

JNIEnv* QNJniHelper::getEnv() {
    using Failure = engine::JniHelper::EnvFailure;
    Failure failure = Failure::None;
    JNIEnv* env = engine::JniHelper::findEnv(failure);
    if (failure == Failure::NoVm || failure == Failure::GetEnv) {
        engine::log("Failed to get the environment using GetEnv()");
    } else if (failure == Failure::Attach) {
        engine::log("Failed to get the environment using AttachCurrentThread()");
    }
    return env;
}

JavaVM* QNJniHelper::getJavaVM() {
    JNIEnv* env = getEnv();
    if (env == nullptr) {
        return nullptr;
    }
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK) {
        return nullptr;
    }
    return vm;
}
