/*
 * Turns a purchase into a JSON object for the host bridge, and the bridge's JSON answer into the
 * three arguments of the caller's callback. Callers hold a Pay pointer, but the object behind it
 * is the bridge-backed subclass, so the virtual calls end there. The channel name is fetched from
 * the host by initChannelName at launch and reads "dev" before that.
 */
#include "component/pay/Pay.h"

#include <rapidjson/document.h>

#include "component/bridge/NativeInvoker.h"
#include "component/pay/PayJavaStdImpl.h"
#include "component/utils/JsonUtils.h"

namespace QN {

Pay* Pay::getInstance() {
    static Pay* instance = new PayJavaStdImpl();
    return instance;
}

// The callback is dropped uncalled, so a subclass that does not override this leaves its caller
// without an answer.
void Pay::pay(const PayInfo& /*info*/, PayCallback /*callback*/) {}

}  // namespace QN

void PayJavaStdImpl::initChannelName() {
    channelName_ = NativeInvoker::getInstance()->invokeNativeSync("payChannelName", nullptr);
}

void PayJavaStdImpl::pay(const QN::PayInfo& info, QN::PayCallback callback) {
    rapidjson::Document document;
    document.SetObject();
    JsonUtils::addString(document, document, "tradeId", info.tradeId);
    JsonUtils::addString(document, document, "productId", info.productId);
    JsonUtils::addString(document, document, "productName", info.productName);
    JsonUtils::addDouble(document, document, "price", info.price);
    JsonUtils::addInt(document, document, "count", info.count);
    JsonUtils::addString(document, document, "uid", info.uid);
    JsonUtils::addInt(document, document, "roleLevel", info.roleLevel);
    JsonUtils::addDouble(document, document, "roleBalance", info.roleBalance);
    JsonUtils::addString(document, document, "serverId", info.serverId);
    JsonUtils::addString(document, document, "extension", info.extension);
    NativeInvoker::getInstance()->invokeNativeAsync(
        "payPay", &document, [callback = std::move(callback)](const rapidjson::Value* data) {
            static const rapidjson::Value kNone;
            const rapidjson::Value& answer = data != nullptr ? *data : kNone;
            std::string isSuccess = JsonUtils::getString(answer, "isSuccess", "");
            std::string message = JsonUtils::getString(answer, "msg", "");
            std::string outerTid = JsonUtils::getString(answer, "outerTid", "");
            if (callback) {
                // The host sends success as text. Just the exact "true" counts, so "TRUE" or "1"
                // is reported as a failure.
                callback(isSuccess == "true", message, outerTid);
            }
        });
}
