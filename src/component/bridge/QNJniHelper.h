#pragma once

#include <jni.h>

#include <map>
#include <mutex>
#include <string>

#include "engine/base/Ref.h"

// Calls static Java methods that take one java.util.Map of strings, and holds the one pending
// target that the host's result (QNJniHelper.cb on the Java side) is delivered to.
class QNJniHelper {
  public:
    using ResultHandler = void (engine::Ref::*)(const std::string& result);

    // Stores the reply target (either may be null: nothing is then called back), then calls
    // className.methodName(Map) with the entries. Always 0; a missing class or method is logged.
    static int call(engine::Ref* target, ResultHandler handler, const std::string& className,
                    const std::string& methodName,
                    const std::map<std::string, std::string>& entries);

    static jobject createJMap(const std::map<std::string, std::string>& entries);

    // Delivers a result to the pending target, which is cleared first: a target is called at most
    // once, and a result with nothing pending is dropped. Any thread.
    static void cb(const std::string& result);

    static JNIEnv* getEnv();
    static JavaVM* getJavaVM();

  private:
    static std::mutex& mutex();
    static engine::Ref*& pendingTarget();
    static ResultHandler& pendingHandler();
};
