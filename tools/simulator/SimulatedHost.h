#pragma once

#include <string>
#include <vector>

#include "component/bridge/BridgeTransport.h"

namespace sim {

// The host side of the bridge in a simulated run: no platform services, and a store that
// accepts every purchase at once.
class SimulatedHost : public BridgeTransport {
  public:
    void sendAsync(const std::string& message) override;
    std::string sendSync(const std::string&, bool* isNull) override {
        *isNull = true;
        return {};
    }
    void sendAnswer(const std::string&) override {}

    // Hands the store's answers to the game, as the host's thread would; false when none wait.
    bool deliver();

  private:
    std::vector<std::string> pending_;
};

}  // namespace sim
