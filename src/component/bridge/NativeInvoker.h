#pragma once

#include <jni.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "component/bridge/BridgeTransport.h"

// The JSON event bridge to the Java host. Every message, in both directions, is one object
// {"eventName", "state", "data", "invokeId"} of at most kMaxMessageBytes bytes of UTF-8.
//
// Requests and answers from the host may arrive on any thread: they are copied and handled on
// the GL thread, so the listener and callback tables are only ever touched there. Native
// requests are sent on the calling thread (the GL thread).
class NativeInvoker {
  public:
    static constexpr std::size_t kMaxMessageBytes = 4095;
    // At most this much of an unparsable request is echoed in its answer: even escaped, it fits.
    static constexpr std::size_t kMaxEchoedBytes = 512;
    static constexpr int kSyncInvokeId = -1;
    static constexpr int kUnparsableInvokeId = -2;

    // The answer's data: null when the answer failed (state other than 0) or held none.
    using Callback = std::function<void(const rapidjson::Value* data)>;
    // Sends one answer to the host request it is bound to; null sends "{}".
    using Reply = std::function<void(const rapidjson::Document* answer)>;
    using AsyncListener = std::function<void(const rapidjson::Value* data, Reply reply)>;
    using SyncListener = std::function<std::string(const rapidjson::Value* data)>;

    static NativeInvoker* getInstance();

    // The VM handle for later calls into Java (stored by the host's initialisation entry).
    void setJavaVM(JavaVM* vm);
    // The thread's JNI environment; only threads the VM knows can use the bridge.
    JNIEnv* getEnv();

    // Replaces the way messages reach the host (the build's host transport by default); null
    // restores that transport.
    void setTransport(std::unique_ptr<BridgeTransport> transport);
    // Calls one of the host's static services through the transport; false when the transport
    // has no route for them (JNI is then used).
    bool callHostStatic(const std::string& className, const std::string& methodName,
                        const std::map<std::string, std::string>& entries);

    // Native requests. A request with a callback takes the next invoke id; one without keeps the
    // id of the last request that had one, and the host does not answer it. A request that would
    // not fit a message is not sent (a log line says so) and its callback is told of the failure
    // on the GL thread.
    void invokeNativeAsync(const std::string& eventName, const rapidjson::Document* data,
                           Callback callback);
    // Blocks until the host returns; an empty string when it returns none or the request fails.
    std::string invokeNativeSync(const std::string& eventName, const rapidjson::Document* data);

    // At most one listener per name: adding to a name that has one keeps the existing one.
    void addAsyncListener(const std::string& eventName, AsyncListener listener);
    void removeAsyncListener(const std::string& eventName);
    void addSyncListener(const std::string& eventName, SyncListener listener);

    // Sends the answer to a host request. An answer that would not fit is replaced by a failure
    // answer (state 1, data {}) under the same name and id.
    void invokeAsyncByNativeCallback(const std::string& eventName, int invokeId,
                                     const rapidjson::Document* data);

    // The message text. The event name is written as a JSON string (escaped where needed), the
    // data as compact JSON ("{}" for none). Empty when the message would exceed
    // kMaxMessageBytes.
    static std::string formatJson(const std::string& eventName, const rapidjson::Document* data,
                                  int invokeId, int state = 0);

    // Entry points for the host's messages. The first two may be called from any thread: they
    // copy the text and queue its handling on the GL thread. The third runs on the caller's
    // thread and returns the result for the host.
    void receiveJavaAsyncRequest(const std::string& message);
    void receiveJavaAnswer(const std::string& message);
    std::string invokeSyncByNative(const std::string& message);

    // The GL-thread halves of the first two entry points.
    void invokeAsyncByNative(const std::string& message);
    void invokeNativeAsyncCallback(const std::string& message);

    int getInvokeCounter() const { return invokeCounter_; }
    std::size_t getPendingCallbackCount() const { return callbacks_.size(); }
    // Forgets every listener, pending callback and the counter (a fresh bridge for a test).
    void reset();

  private:
    NativeInvoker();
    BridgeTransport& transport();

    std::map<std::string, AsyncListener> asyncListeners_;
    std::map<std::string, SyncListener> syncListeners_;
    std::map<int, Callback> callbacks_;
    int invokeCounter_ = 0;
    std::unique_ptr<BridgeTransport> transport_;
};

namespace QN {
using ::NativeInvoker;
}
