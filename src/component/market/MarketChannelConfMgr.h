#pragma once

#include <map>
#include <mutex>
#include <string>

#include "engine/base/Ref.h"

namespace QN {

// The market channel's settings, pushed by the Java host at start as string pairs. The first
// value pushed for a key is kept.
class MarketChannelConfMgr : public engine::Ref {
  public:
    static MarketChannelConfMgr* getInstance();

    // Inserts the pair unless the key is already present.
    void setConfig(const std::string& key, const std::string& value);
    // Empty for an absent key.
    std::string getConfig(const std::string& key);
    // "market.channel.name", or "dev" when that is empty.
    std::string getMarketChannelName();

    // Tests: forgets every pushed pair, as at start.
    void resetForTest();

  private:
    MarketChannelConfMgr() = default;
    std::mutex mutex_;  // the host pushes from its own threads
    std::map<std::string, std::string> config_;
};

}  // namespace QN
