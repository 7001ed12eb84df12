/*
 * Carries finished bridge messages into Java by calling methods on the host's NativeInvoker
 * singleton through JNI. Each send fetches the singleton afresh, looks up the method by name and
 * signature, makes the call on the current thread, then clears exceptions and releases its local
 * references. Nothing is cached between calls, so the object holds no state. Failures do not reach
 * the caller as errors: a void send is dropped, and a synchronous one reports a null answer.
 */
#include "component/bridge/BridgeTransport.h"

#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"

namespace {

const char* const kInvokerClass = "com/nimbusforge/component/jni/NativeInvoker";

class JniBridgeTransport : public BridgeTransport {
  public:
    void sendAsync(const std::string& message) override { callVoid("invokeAsyncByCpp", message); }
    void sendAnswer(const std::string& message) override {
        callVoid("invokeCppAsyncCallback", message);
    }
    std::string sendSync(const std::string& message, bool* isNull) override {
        // Set to true up front so that every early exit counts as no answer; only a real Java
        // string changes it.
        if (isNull != nullptr) {
            *isNull = true;
        }
        JNIEnv* env = nullptr;
        jobject invoker = javaInvoker(&env);
        if (invoker == nullptr) {
            return {};
        }
        std::string result;
        jclass cls = env->GetObjectClass(invoker);
        jmethodID method =
            env->GetMethodID(cls, "invokeSyncByCpp", "(Ljava/lang/String;)Ljava/lang/String;");
        if (method == nullptr) {
            // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed
            // until it is cleared.
            engine::JniHelper::clearException(env, "invokeSyncByCpp lookup");
        } else {
            jstring text = engine::JniHelper::newString(env, message);
            auto answer = static_cast<jstring>(env->CallObjectMethod(invoker, method, text));
            // The exception check comes first, since the returned reference means nothing after a
            // throw. An empty Java string still passes, which is how `isNull` tells "" from null.
            if (!engine::JniHelper::clearException(env, "invokeSyncByCpp") && answer != nullptr) {
                result = engine::JniHelper::jstringToString(env, answer);
                if (isNull != nullptr) {
                    *isNull = false;
                }
            }
            // Local references are otherwise freed only when control returns to Java, so a
            // long-running native thread would pile them up with each message.
            env->DeleteLocalRef(answer);
            env->DeleteLocalRef(text);
        }
        env->DeleteLocalRef(cls);
        env->DeleteLocalRef(invoker);
        return result;
    }

  private:
    // The Java singleton (a local reference), or null with a log line.
    static jobject javaInvoker(JNIEnv** envOut) {
        // On success the caller owns the returned reference and must delete it. `*envOut` is
        // written only on that path, and the environment it receives is valid on the current
        // thread only.
        engine::JniHelper::MethodInfo info;
        if (!engine::JniHelper::getStaticMethodInfo(
                info, kInvokerClass, "getInstance",
                "()Lcom/nimbusforge/component/jni/NativeInvoker;")) {
            engine::log("bridge: the host's NativeInvoker is not reachable");
            return nullptr;
        }
        jobject invoker = info.env->CallStaticObjectMethod(info.classID, info.methodID);
        // If getInstance throws, clearing the exception here leaves a null reference, which both
        // callers treat as an unreachable host.
        engine::JniHelper::clearException(info.env, "NativeInvoker.getInstance");
        info.env->DeleteLocalRef(info.classID);
        *envOut = info.env;
        return invoker;
    }

    static void callVoid(const char* methodName, const std::string& message) {
        JNIEnv* env = nullptr;
        jobject invoker = javaInvoker(&env);
        if (invoker == nullptr) {
            return;
        }
        jclass cls = env->GetObjectClass(invoker);
        // The signature is fixed to one String argument and no result, so a Java method called
        // through here must have exactly that shape.
        jmethodID method = env->GetMethodID(cls, methodName, "(Ljava/lang/String;)V");
        if (method == nullptr) {
            engine::JniHelper::clearException(env, methodName);
        } else {
            jstring text = engine::JniHelper::newString(env, message);
            env->CallVoidMethod(invoker, method, text);
            engine::JniHelper::clearException(env, methodName);
            env->DeleteLocalRef(text);
        }
        env->DeleteLocalRef(cls);
        env->DeleteLocalRef(invoker);
    }
};

}  // namespace

std::unique_ptr<BridgeTransport> makeHostBridgeTransport() {
    return std::make_unique<JniBridgeTransport>();
}
