#pragma once

#include <jni.h>

#include <map>
#include <string>

namespace engine {

// The engine's door into the Java VM that hosts the library. The VM handle is stored once by
// the host's initialisation entry; every other call finds the current thread's environment
// through it.
class JniHelper {
  public:
    struct MethodInfo {
        JNIEnv* env = nullptr;
        jclass classID = nullptr;  // a local reference, released by the caller
        jmethodID methodID = nullptr;
    };

    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    // The environment of the calling thread. A thread the VM has not seen yet is attached as a
    // daemon thread and detached again when it ends. Null (with a log line) without a VM or when
    // the VM refuses.
    static JNIEnv* getEnv();

    // The step at which finding the calling thread's environment failed.
    enum class EnvFailure { None, NoVm, GetEnv, Attach };
    // What getEnv() does, without its log lines: `failure` says which step refused.
    static JNIEnv* findEnv(EnvFailure& failure);

    // Looks a class up by its slashed name ("java/util/HashMap"), then a static or an instance
    // method of it. On failure the pending Java exception is cleared, a line is logged and false
    // is returned; `info` then holds no class reference.
    static bool getStaticMethodInfo(MethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    static bool getMethodInfo(MethodInfo& info, const char* className, const char* methodName,
                              const char* signature);

    // Text conversions between UTF-8 and Java strings. They go through UTF-16, so characters
    // outside the basic plane survive both ways; malformed UTF-8 becomes U+FFFD. A null jstring
    // gives an empty string; newString returns null only when the VM is out of memory.
    static std::string jstringToString(JNIEnv* env, jstring text);
    static jstring newString(JNIEnv* env, const std::string& text);

    // A new java.util.HashMap holding one Java string pair per entry, put in key order.
    static jobject newStringMap(JNIEnv* env, const std::map<std::string, std::string>& entries);
    // The entries of a java.util.Map whose keys and values are strings (others are skipped).
    static std::map<std::string, std::string> stringMapFromJava(JNIEnv* env, jobject map);

    // Clears and logs a pending Java exception; true when there was one.
    static bool clearException(JNIEnv* env, const char* where);

    // UTF-8 <-> UTF-16 helpers behind the string conversions (exposed for tests).
    static std::u16string utf8ToUtf16(const std::string& text);
    static std::string utf16ToUtf8(const std::u16string& text);
};

}  // namespace engine
