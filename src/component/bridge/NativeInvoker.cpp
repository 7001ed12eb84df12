/*
 * Exchanges JSON messages with the host in both directions, each carrying an event name, a state,
 * data and an invokeId. Outgoing asynchronous requests store their callback under a counter value,
 * and the host's answer finds it again by that id. Incoming requests are routed by event name to
 * registered listeners, whose reply goes back under the host's own id. Asynchronous traffic from
 * the host is queued to the main thread before the tables are touched, while synchronous calls run
 * on the calling thread. State 0 means success; with any other state the data is withheld.
 */
#include "component/bridge/NativeInvoker.h"

#include <cstdio>

#include "component/utils/JsonUtils.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"

namespace {

void performOnGLThread(std::function<void()> function) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        std::move(function));
}

// The text between the quotes of a JSON string. Names of our own events need no escaping; a
// name that comes from the host (an unknown event, or the whole text of a message that could not
// be parsed) may hold anything.
std::string escapeJsonString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out.push_back(c);
                }
        }
    }
    return out;
}

// One message from the host, parsed. `data` points into `document` and is null unless the
// state is 0 and the message carries data.
struct HostMessage {
    bool parsed = false;
    std::string eventName;
    int state = 1;
    int invokeId = 0;
    // Valid only as long as this struct, so a listener or callback that receives it must copy what
    // it wants to keep.
    const rapidjson::Value* data = nullptr;
    rapidjson::Document document;
};

void parseHostMessage(const std::string& text, HostMessage& message) {
    // On failure the struct keeps its defaults, and `parsed` is the one field that tells this
    // apart from a message with missing members.
    if (!JsonUtils::parseFromString(message.document, text) || !message.document.IsObject()) {
        return;
    }
    message.parsed = true;
    // A message without a state is not a success.
    message.state = JsonUtils::getInt(message.document, "state", 1);
    message.eventName = JsonUtils::getString(message.document, "eventName", "");
    message.invokeId = JsonUtils::getInt(message.document, "invokeId", 0);
    // For example, {"state":1,"data":{"a":2}} leaves `data` null, so receivers see a failure and
    // an absent payload alike.
    if (message.state == 0) {
        auto it = message.document.FindMember("data");
        if (it != message.document.MemberEnd()) {
            message.data = &it->value;
        }
    }
}

std::string shortened(const std::string& text) {
    // Used for log lines only: the cut counts bytes and may split a character. A text of 70 bytes
    // becomes 67 with the dots.
    return text.size() <= 64 ? text : text.substr(0, 64) + "...";
}

}  // namespace

NativeInvoker* NativeInvoker::getInstance() {
    static NativeInvoker* instance = new NativeInvoker();
    return instance;
}

NativeInvoker::NativeInvoker() = default;

void NativeInvoker::setJavaVM(JavaVM* vm) {
    engine::JniHelper::setJavaVM(vm);
}

JNIEnv* NativeInvoker::getEnv() {
    return engine::JniHelper::getEnv();
}

void NativeInvoker::setTransport(std::unique_ptr<BridgeTransport> transport) {
    // Replaces and destroys the previous transport. After a null argument the next use builds the
    // host's own again.
    transport_ = std::move(transport);
}

bool NativeInvoker::callHostStatic(const std::string& className, const std::string& methodName,
                                   const std::map<std::string, std::string>& entries) {
    return transport().callStatic(className, methodName, entries);
}

BridgeTransport& NativeInvoker::transport() {
    // Built on first use, so a transport set beforehand keeps the host's one from being created at
    // all.
    if (!transport_) {
        transport_ = makeHostBridgeTransport();
    }
    return *transport_;
}

std::string NativeInvoker::formatJson(const std::string& eventName, const rapidjson::Document* data,
                                      int invokeId, int state) {
    std::string dataText = "{}";
    // Both a null pointer and a JSON null become {}, so a message always has a data member.
    if (data != nullptr && !data->IsNull()) {
        dataText = JsonUtils::parseToString(*data);
    }
    // With event "x", id 7, state 1 and no data this gives {"eventName":"x","state":1, "data":{},
    // "invokeId":7}. The name is escaped, while the data is inserted as the JSON it already is.
    std::string message = "{\"eventName\":\"" + escapeJsonString(eventName) +
                          "\",\"state\":" + std::to_string(state) + ", \"data\":" + dataText +
                          ", \"invokeId\":" + std::to_string(invokeId) + "}";
    // Measured on the finished text, so growth from escaping counts. An empty result is a clear
    // refusal signal, because a real message is never empty.
    if (message.size() > kMaxMessageBytes) {
        engine::log("bridge: message \"%s\" of %zu bytes is longer than %zu; not sent",
                    shortened(eventName).c_str(), message.size(), kMaxMessageBytes);
        return {};
    }
    return message;
}

void NativeInvoker::invokeNativeAsync(const std::string& eventName, const rapidjson::Document* data,
                                      Callback callback) {
    const bool hasCallback = static_cast<bool>(callback);
    if (hasCallback) {
        // Only requests with a callback use up an id, so the first one after a reset gets 1.
        ++invokeCounter_;
    }
    std::string message = formatJson(eventName, data, invokeCounter_);
    if (message.empty()) {
        if (hasCallback) {
            // The failure is queued, not reported from inside this call, so callers can rely on
            // the callback not running before invokeNativeAsync returns on the main thread.
            performOnGLThread([callback = std::move(callback)] { callback(nullptr); });
        }
        return;
    }
    if (hasCallback) {
        // Stored before sending, so a transport that answers from within sendAsync still finds the
        // entry.
        callbacks_[invokeCounter_] = std::move(callback);
    }
    transport().sendAsync(message);
}

std::string NativeInvoker::invokeNativeSync(const std::string& eventName,
                                            const rapidjson::Document* data) {
    std::string message = formatJson(eventName, data, kSyncInvokeId);
    if (message.empty()) {
        return {};
    }
    bool isNull = true;
    std::string result = transport().sendSync(message, &isNull);
    // An empty result can mean a message too long to send, a null answer or an empty one; callers
    // cannot tell these apart.
    return isNull ? std::string() : result;
}

void NativeInvoker::addAsyncListener(const std::string& eventName, AsyncListener listener) {
    asyncListeners_.emplace(eventName, std::move(listener));
}

void NativeInvoker::removeAsyncListener(const std::string& eventName) {
    asyncListeners_.erase(eventName);
}

void NativeInvoker::addSyncListener(const std::string& eventName, SyncListener listener) {
    syncListeners_.emplace(eventName, std::move(listener));
}

void NativeInvoker::invokeAsyncByNativeCallback(const std::string& eventName, int invokeId,
                                                const rapidjson::Document* data) {
    std::string message = formatJson(eventName, data, invokeId);
    if (message.empty()) {
        // An answer that is too long is replaced by a failure with the same name and id, so the
        // host is not left waiting. If even that does not fit, the name itself is too long and
        // nothing is sent.
        message = formatJson(eventName, nullptr, invokeId, 1);
        if (message.empty()) {
            return;
        }
    }
    transport().sendAnswer(message);
}

void NativeInvoker::receiveJavaAsyncRequest(const std::string& message) {
    // The text is captured by value because the handler runs after this call has returned. Queuing
    // also keeps the listener table, which has no lock, on the main thread.
    performOnGLThread([message] { NativeInvoker::getInstance()->invokeAsyncByNative(message); });
}

void NativeInvoker::receiveJavaAnswer(const std::string& message) {
    performOnGLThread(
        [message] { NativeInvoker::getInstance()->invokeNativeAsyncCallback(message); });
}

void NativeInvoker::invokeAsyncByNative(const std::string& text) {
    HostMessage message;
    parseHostMessage(text, message);
    if (!message.parsed) {
        engine::log("bridge: host request is not a JSON object: %s", shortened(text).c_str());
        // The answer names the request by its text; a text too long for an answer is named by
        // its beginning (cut at a character boundary), so the host is still answered.
        std::string name = text;
        if (name.size() > kMaxEchoedBytes) {
            std::size_t cut = kMaxEchoedBytes;
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to its
            // first byte and drops the whole character. With a limit of 10 and a three-byte
            // character at offsets 8 to 10, the cut goes from 10 to 8.
            while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            name.resize(cut);
        }
        invokeAsyncByNativeCallback(name, kUnparsableInvokeId, nullptr);
        return;
    }
    // Checked after parsing, unlike in invokeSyncByNative, because the refusal has to carry the
    // request's event name and id.
    if (text.size() > kMaxMessageBytes) {
        engine::log("bridge: host request \"%s\" of %zu bytes is longer than %zu; refused",
                    shortened(message.eventName).c_str(), text.size(), kMaxMessageBytes);
        std::string answer = formatJson(message.eventName, nullptr, message.invokeId, 1);
        if (!answer.empty()) {
            transport().sendAnswer(answer);
        }
        return;
    }
    auto it = asyncListeners_.find(message.eventName);
    if (it == asyncListeners_.end()) {
        // An event without a listener is answered too, with an empty object, so the host's request
        // does not stay open.
        invokeAsyncByNativeCallback(message.eventName, message.invokeId, nullptr);
        return;
    }
    // Copy the listener: it may remove itself (or others) while it runs.
    AsyncListener listener = it->second;
    std::string name = message.eventName;
    int invokeId = message.invokeId;
    // The reply function holds its own copies of name and id, so a listener may keep it and answer
    // later. `message.data` does not last that long: it ends with this call.
    listener(message.data, [name, invokeId](const rapidjson::Document* answer) {
        NativeInvoker::getInstance()->invokeAsyncByNativeCallback(name, invokeId, answer);
    });
}

void NativeInvoker::invokeNativeAsyncCallback(const std::string& text) {
    HostMessage message;
    parseHostMessage(text, message);
    if (!message.parsed) {
        engine::log("bridge: host answer is not a JSON object; dropped: %s",
                    shortened(text).c_str());
        return;
    }
    auto it = callbacks_.find(message.invokeId);
    // An id without an entry is ignored silently; this covers a second answer to a request that
    // was already answered.
    if (it == callbacks_.end()) {
        return;
    }
    const rapidjson::Value* data = message.data;
    if (text.size() > kMaxMessageBytes) {
        engine::log("bridge: host answer \"%s\" of %zu bytes is longer than %zu; taken as failed",
                    shortened(message.eventName).c_str(), text.size(), kMaxMessageBytes);
        // The callback still runs and its entry is still removed, so an oversized answer ends the
        // request as a failure.
        data = nullptr;
    }
    // Remove before calling, so a callback that sends a new request cannot be called twice.
    Callback callback = std::move(it->second);
    callbacks_.erase(it);
    if (callback) {
        callback(data);
    }
}

std::string NativeInvoker::invokeSyncByNative(const std::string& text) {
    // Tested before parsing, as a synchronous refusal is just an empty string and needs nothing
    // from the message.
    if (text.size() > kMaxMessageBytes) {
        engine::log("bridge: host sync request of %zu bytes is longer than %zu; refused",
                    text.size(), kMaxMessageBytes);
        return {};
    }
    HostMessage message;
    parseHostMessage(text, message);
    if (!message.parsed) {
        engine::log("bridge: host sync request is not a JSON object: %s", shortened(text).c_str());
        return {};
    }
    auto it = syncListeners_.find(message.eventName);
    if (it == syncListeners_.end()) {
        return {};
    }
    // The listener's text goes back to the host as it is, without the envelope that asynchronous
    // answers get.
    return it->second(message.data);
}

void NativeInvoker::reset() {
    asyncListeners_.clear();
    syncListeners_.clear();
    // Waiting callbacks are dropped without being called, so their owners get no failure report.
    // The transport stays in place.
    callbacks_.clear();
    invokeCounter_ = 0;
}
