/*
 * Plays the store's side of the bridge: a payment request is turned into an approving answer that
 * waits in pending_ until deliver passes it to NativeInvoker. Malformed messages and other kinds
 * of request get no answer.
 */
#include "SimulatedHost.h"

#include <rapidjson/document.h>

#include "component/bridge/BridgeEvents.h"
#include "component/bridge/NativeInvoker.h"

namespace sim {

void SimulatedHost::sendAsync(const std::string& message) {
    rapidjson::Document document;
    document.Parse(message.c_str(), message.size());
    if (!document.IsObject() || !document.HasMember("eventName") ||
        !document["eventName"].IsString() || !document.HasMember("invokeId") ||
        !document["invokeId"].IsInt()) {
        return;
    }
    // A store that approves every purchase; no other service stands in.
    if (std::string(document["eventName"].GetString()) == QN::bridge_events::kPayPay) {
        pending_.push_back(std::string("{\"eventName\":\"") + QN::bridge_events::kPayPay +
                           "\",\"state\":0,\"data\":{\"isSuccess\":"
                           "\"true\",\"msg\":\"\",\"outerTid\":\"sim\"},\"invokeId\":" +
                           std::to_string(document["invokeId"].GetInt()) + "}");
    }
}

bool SimulatedHost::deliver() {
    if (pending_.empty()) {
        return false;
    }
    // The queue is emptied before the answers are handled, so a request sent meanwhile can append
    // to pending_ without disturbing this loop; its answer waits for the next call.
    std::vector<std::string> answers;
    answers.swap(pending_);
    for (const std::string& answer : answers) {
        NativeInvoker::getInstance()->receiveJavaAnswer(answer);
    }
    return true;
}

}  // namespace sim
