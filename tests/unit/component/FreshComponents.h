#pragma once

// The component library's singletons keep what one test pushed into them for the rest of the
// process; a fixture calls this in its SetUp so that each test starts from the state at launch,
// whatever ran before it in the same executable.

#include "component/ads/AdsRequest.h"
#include "component/commander/CommanderClient.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/pay/Pay.h"
#include "component/stats/StatsCollector.h"

namespace testsupport {

inline void resetComponents() {
    QN::MarketChannelConfMgr::getInstance()->resetForTest();
    QN::AdsRequest::getInstance()->resetForTest();
    WeakClient::getInstance()->resetForTest();
    QN::Pay::getInstance()->resetForTest();
    QN::StatsCollector::getInstance()->resetForTest();
}

}  // namespace testsupport
