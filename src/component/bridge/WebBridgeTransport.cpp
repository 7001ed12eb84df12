// The browser build's host transport: the bridge's messages go to the page's JavaScript host
// (the object `Module.host`, see host/web), which answers with the same JSON messages as the
// desktop host. Everything runs on the page's one thread.

#include <emscripten.h>

#include <cstdlib>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "component/bridge/BridgeTransport.h"
#include "engine/base/Log.h"

// clang-format off
EM_JS(void, bz_host_send_async, (const char* message), {
    Module.host.nativeAsync(UTF8ToString(message));
});

EM_JS(void, bz_host_send_answer, (const char* message), {
    Module.host.nativeAnswer(UTF8ToString(message));
});

// The host's plain-text result in memory the caller frees, or null.
EM_JS(char*, bz_host_send_sync, (const char* message), {
    const result = Module.host.nativeSync(UTF8ToString(message));
    if (result === null || result === undefined) {
        return 0;
    }
    const size = lengthBytesUTF8(result) + 1;
    const copy = _malloc(size);
    stringToUTF8(result, copy, size);
    return copy;
});

EM_JS(int, bz_host_call_static, (const char* className, const char* methodName,
                                 const char* entries), {
    return Module.host.callStatic(UTF8ToString(className), UTF8ToString(methodName),
                                  JSON.parse(UTF8ToString(entries))) ? 1 : 0;
});
// clang-format on

namespace {

class WebBridgeTransport : public BridgeTransport {
  public:
    void sendAsync(const std::string& message) override { bz_host_send_async(message.c_str()); }
    void sendAnswer(const std::string& message) override { bz_host_send_answer(message.c_str()); }
    std::string sendSync(const std::string& message, bool* isNull) override {
        char* result = bz_host_send_sync(message.c_str());
        if (isNull != nullptr) {
            *isNull = result == nullptr;
        }
        if (result == nullptr) {
            return {};
        }
        std::string text(result);
        std::free(result);
        return text;
    }
    bool callStatic(const std::string& className, const std::string& methodName,
                    const std::map<std::string, std::string>& entries) override {
        rapidjson::Document object(rapidjson::kObjectType);
        auto& allocator = object.GetAllocator();
        for (const auto& [key, value] : entries) {
            object.AddMember(rapidjson::Value(key.c_str(), allocator),
                             rapidjson::Value(value.c_str(), allocator), allocator);
        }
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        object.Accept(writer);
        if (bz_host_call_static(className.c_str(), methodName.c_str(), text.GetString()) == 0) {
            engine::log("bridge: the page has no %s.%s", className.c_str(), methodName.c_str());
        }
        return true;  // the page is the only host: there is no JNI to fall back to
    }
};

}  // namespace

std::unique_ptr<BridgeTransport> makeHostBridgeTransport() {
    return std::make_unique<WebBridgeTransport>();
}
