#pragma once

#include <functional>
#include <string>
#include <vector>

#include "component/core/LifeCycle.h"

namespace QN {

// One purchase as the host's store receives it.
struct PayInfo {
    std::string tradeId;
    std::string productId;
    std::string productName;
    double price = 0;
    int count = 0;
    std::string uid;
    int roleLevel = 0;
    double roleBalance = 0;
    std::string serverId;
    std::string extension;
};

// success, the store's message, the store's own order number.
using PayCallback =
    std::function<void(bool success, const std::string& message, const std::string& outerTid)>;

// A purchase the store approved and keeps until the game acknowledges it.
struct ApprovedPurchase {
    std::string tradeId;
    std::string productId;
    std::string outerTid;
};

// The store's approved, unacknowledged purchases (at most a message's worth) and whether that
// is all of them; answered = false when the store gave no list (then the list is empty).
using PendingCallback = std::function<void(bool answered, bool complete,
                                           const std::vector<ApprovedPurchase>& purchases)>;
// Whether the store took the acknowledgement (it then forgets the purchase).
using AcknowledgeCallback = std::function<void(bool done)>;

// The payment facade. The game hands it one purchase and learns whether the store took it.
class Pay : public LifeCycle {
  public:
    static Pay* getInstance();

    void applicationDidFinishLaunching() override { initChannelName(); }

    virtual void initChannelName() {}
    virtual void pay(const PayInfo& info, PayCallback callback);
    // Asks the store for the purchases it approved that the game has not acknowledged.
    virtual void pending(PendingCallback callback);
    // Tells the store that the purchase is credited and saved: the store forgets it.
    virtual void acknowledge(const std::string& tradeId, AcknowledgeCallback callback);

    const std::string& getChannelName() const { return channelName_; }

    // Tests: the channel is "dev" again, as before the launch asks the host.
    void resetForTest() { channelName_ = "dev"; }

  protected:
    Pay() = default;
    std::string channelName_ = "dev";
};

}  // namespace QN
