// Feeds arbitrary bytes to the bridge as a host request, a host answer and a host sync request,
// with the user centre's listeners and a pending purchase in place, and checks that every answer
// the native side sends back is valid JSON of at most 4095 bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "component/bridge/NativeInvoker.h"
#include "component/pay/Pay.h"
#include "component/usercenter/UserCenter.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

namespace {

class CheckingTransport : public BridgeTransport {
  public:
    void sendAsync(const std::string& message) override { check(message); }
    void sendAnswer(const std::string& message) override { check(message); }
    std::string sendSync(const std::string& message, bool* isNull) override {
        check(message);
        *isNull = true;
        return {};
    }

  private:
    static void check(const std::string& message) {
        rapidjson::Document document;
        document.Parse(message.c_str(), message.size());
        if (document.HasParseError() || !document.IsObject() ||
            message.size() > NativeInvoker::kMaxMessageBytes) {
            std::abort();
        }
    }
};

class Listener : public QN::UserCenterListener {
  public:
    void onInited(bool) override {}
    void onLogin(const std::string&) override {}
    void onLoginCancel() override {}
    void onLogout() override {}
    void onLoginError(const std::string&) override {}
    void onLogoutError(const std::string&) override {}
};

void setUp() {
    engine::setLogSink([](const std::string&) {});
    NativeInvoker::getInstance()->setTransport(std::make_unique<CheckingTransport>());
    QN::UserCenter::getInstance()->applicationDidFinishLaunching();
    static Listener listener;
    QN::UserCenter::getInstance()->setListener(&listener);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto* bridge = NativeInvoker::getInstance();

    // A purchase waits under the next ids, so answers that name them run the pay callback.
    QN::PayInfo info;
    QN::Pay::getInstance()->pay(info, [](bool, const std::string&, const std::string&) {});

    bridge->receiveJavaAsyncRequest(text);
    bridge->receiveJavaAnswer(text);
    bridge->invokeSyncByNative(text);
    for (int id = 0; id < 3; ++id) {
        bridge->invokeAsyncByNativeCallback(text, id, nullptr);
    }
    engine::Director::getInstance()->step();
    return 0;
}
