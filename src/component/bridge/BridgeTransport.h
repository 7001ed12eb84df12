#pragma once

#include <map>
#include <memory>
#include <string>

// How the native bridge's finished messages reach the host. The desktop and phone product sends
// them through JNI to the Java NativeInvoker, the browser build to the page's JavaScript host;
// tests put a C++ stand-in in its place.
class BridgeTransport {
  public:
    virtual ~BridgeTransport() = default;
    // A native asynchronous request.
    virtual void sendAsync(const std::string& message) = 0;
    // A native synchronous request; the host's answer, `false` in *isNull when it returned none.
    virtual std::string sendSync(const std::string& message, bool* isNull) = 0;
    // The native answer to a host request.
    virtual void sendAnswer(const std::string& message) = 0;
    // A call of one of the host's static services (className.methodName with a map of strings:
    // toasts, the web browser, local notifications). False when this transport has no route of
    // its own for them, so the caller uses JNI.
    virtual bool callStatic(const std::string& className, const std::string& methodName,
                            const std::map<std::string, std::string>& entries) {
        (void)className;
        (void)methodName;
        (void)entries;
        return false;
    }
};

// The host's transport of this build: over JNI (calls com/nimbusforge/component/jni/
// NativeInvoker on the calling thread, through the VM the host's initialisation entry stored),
// or in the browser build to the page's host.
std::unique_ptr<BridgeTransport> makeHostBridgeTransport();
