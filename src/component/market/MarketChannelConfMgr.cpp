/*
 * Holds string settings in one process-wide map, where each read or write takes the mutex for just
 * its own duration, and the channel name is looked up through the same locked read.
 */
#include "component/market/MarketChannelConfMgr.h"

namespace QN {

MarketChannelConfMgr* MarketChannelConfMgr::getInstance() {
    static MarketChannelConfMgr* instance = new MarketChannelConfMgr();
    return instance;
}

void MarketChannelConfMgr::setConfig(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_.emplace(key, value);
}

std::string MarketChannelConfMgr::getConfig(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = config_.find(key);
    return it == config_.end() ? std::string() : it->second;
}

void MarketChannelConfMgr::resetForTest() {
    std::lock_guard<std::mutex> lock(mutex_);
    config_.clear();
}

std::string MarketChannelConfMgr::getMarketChannelName() {
    // getConfig takes the lock itself. Holding mutex_ here as well would deadlock, since
    // std::mutex is not recursive.
    std::string name = getConfig("market.channel.name");
    return name.empty() ? "dev" : name;
}

}  // namespace QN
