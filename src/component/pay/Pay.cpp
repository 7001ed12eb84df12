/*
 * Passes the game's purchases to the host's store through NativeInvoker and turns the JSON answers
 * into typed callbacks. Pay supplies default behaviour, and getInstance() hands out the
 * PayJavaStdImpl that overrides it. The channel name is fetched synchronously, while paying,
 * listing pending purchases and acknowledging are asynchronous and report through the callback
 * given. A purchase listed by pending() is identified to acknowledge() by its tradeId.
 */
#include "component/pay/Pay.h"

#include <rapidjson/document.h>

#include "component/bridge/BridgeEvents.h"
#include "component/bridge/NativeInvoker.h"
#include "component/pay/PayJavaStdImpl.h"
#include "component/utils/JsonUtils.h"

namespace QN {

// Built on the first call, which C++ makes thread-safe for a local static, and never deleted, so
// the pointer stays valid until the process ends.
Pay* Pay::getInstance() {
    static Pay* instance = new PayJavaStdImpl();
    return instance;
}

void Pay::pay(const PayInfo& /*info*/, PayCallback /*callback*/) {}

// Answers at once, inside the call, that no list was obtained, so a caller does not take the empty
// list for "nothing pending".
void Pay::pending(PendingCallback callback) {
    if (callback) {
        callback(false, false, {});
    }
}

void Pay::acknowledge(const std::string& /*tradeId*/, AcknowledgeCallback callback) {
    if (callback) {
        callback(false);
    }
}

}  // namespace QN

// Blocks until the host has answered, so the name replaces the default before launch handling goes
// on.
void PayJavaStdImpl::initChannelName() {
    channelName_ =
        NativeInvoker::getInstance()->invokeNativeSync(QN::bridge_events::kPayChannelName, nullptr);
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
    // The lambda owns the callback and does not capture `this`; the answer arrives after the
    // request's local variables may be gone.
    NativeInvoker::getInstance()->invokeNativeAsync(
        QN::bridge_events::kPayPay, &document,
        [callback = std::move(callback)](const rapidjson::Value* data) {
            // Stands in when the host sends no data, so the reads below always have a value to
            // refer to. It is static because `answer` only refers to it.
            static const rapidjson::Value kNone;
            const rapidjson::Value& answer = data != nullptr ? *data : kNone;
            std::string isSuccess = JsonUtils::getString(answer, "isSuccess", "");
            std::string message = JsonUtils::getString(answer, "msg", "");
            std::string outerTid = JsonUtils::getString(answer, "outerTid", "");
            if (callback) {
                // Success needs the exact text "true"; anything else is reported as a failure,
                // with the message and order number still passed on.
                callback(isSuccess == "true", message, outerTid);
            }
        });
}

void PayJavaStdImpl::pending(QN::PendingCallback callback) {
    NativeInvoker::getInstance()->invokeNativeAsync(
        QN::bridge_events::kPayPending, nullptr,
        [callback = std::move(callback)](const rapidjson::Value* data) {
            std::vector<QN::ApprovedPurchase> purchases;
            // The order matters: RapidJSON allows HasMember only on an object and expects the
            // member to exist before it is indexed.
            const bool answered = data != nullptr && data->IsObject() &&
                                  data->HasMember("purchases") && (*data)["purchases"].IsArray();
            if (answered) {
                for (const rapidjson::Value& entry : (*data)["purchases"].GetArray()) {
                    QN::ApprovedPurchase purchase;
                    purchase.tradeId = JsonUtils::getString(entry, "tradeId", "");
                    purchase.productId = JsonUtils::getString(entry, "productId", "");
                    purchase.outerTid = JsonUtils::getString(entry, "outerTid", "");
                    // Entries without a tradeId or productId are skipped, but an empty outerTid is
                    // accepted. With three entries, one lacking its productId, the caller gets two
                    // purchases and answered = true.
                    if (!purchase.tradeId.empty() && !purchase.productId.empty()) {
                        purchases.push_back(std::move(purchase));
                    }
                }
            }
            // Testing `answered` first also guards the dereference of `data`, and a missing list
            // can never be called complete.
            const bool complete = answered && JsonUtils::getString(*data, "complete", "") == "true";
            if (callback) {
                callback(answered, complete, purchases);
            }
        });
}

void PayJavaStdImpl::acknowledge(const std::string& tradeId, QN::AcknowledgeCallback callback) {
    rapidjson::Document document;
    document.SetObject();
    JsonUtils::addString(document, document, "tradeId", tradeId);
    NativeInvoker::getInstance()->invokeNativeAsync(
        QN::bridge_events::kPayAcknowledge, &document,
        [callback = std::move(callback)](const rapidjson::Value* data) {
            // No data counts as not acknowledged.
            const bool done =
                data != nullptr && JsonUtils::getString(*data, "isSuccess", "") == "true";
            if (callback) {
                callback(done);
            }
        });
}
