#pragma once

#include <memory>
#include <string>

// How the native bridge's finished messages reach the host. The product sends them through JNI
// to the Java NativeInvoker; tests put a C++ stand-in in its place.
class BridgeTransport {
  public:
    virtual ~BridgeTransport() = default;
    // A native asynchronous request.
    virtual void sendAsync(const std::string& message) = 0;
    // A native synchronous request; the host's answer, `false` in *isNull when it returned none.
    virtual std::string sendSync(const std::string& message, bool* isNull) = 0;
    // The native answer to a host request.
    virtual void sendAnswer(const std::string& message) = 0;
};

// The transport over JNI: calls com/nimbusforge/component/jni/NativeInvoker on the calling
// thread, through the VM the host's initialisation entry stored.
std::unique_ptr<BridgeTransport> makeJniBridgeTransport();
