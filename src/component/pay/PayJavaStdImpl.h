#pragma once

#include "component/pay/Pay.h"

// Payment through the Java host's store: "payChannelName", "payPay", "payPending" and
// "payAcknowledge" on the bridge.
class PayJavaStdImpl : public QN::Pay {
  public:
    PayJavaStdImpl() = default;
    void initChannelName() override;
    void pay(const QN::PayInfo& info, QN::PayCallback callback) override;
    void pending(QN::PendingCallback callback) override;
    void acknowledge(const std::string& tradeId, QN::AcknowledgeCallback callback) override;
};
