#include <gtest/gtest.h>

#include "component/market/MarketChannelConfMgr.h"

TEST(MarketChannelConfMgrTest, DefaultsToDevAndKeepsTheFirstValue) {
    auto* market = QN::MarketChannelConfMgr::getInstance();
    EXPECT_EQ(market->getMarketChannelName(), "dev");
    EXPECT_EQ(market->getConfig("market.channel.splash.img"), "");

    // The first value is kept even when it is empty; an empty name reads as "dev".
    market->setConfig("market.channel.name", "");
    market->setConfig("market.channel.name", "vivo");
    EXPECT_EQ(market->getMarketChannelName(), "dev");

    market->setConfig("mi.dianxin", "true");
    market->setConfig("mi.dianxin", "false");
    EXPECT_EQ(market->getConfig("mi.dianxin"), "true");
}
