#pragma once

// Helpers the building controller's parts share.

#include "component/stats/StatsCollector.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace building_support {

// Keeps a node alive while an action waits for a payment or an advert.
inline engine::RefPtr<engine::Node> keep(engine::Node* node) {
    return engine::RefPtr<engine::Node>(node);
}

inline void stats(const char* item, int count, double price) {
    QN::StatsCollector::getInstance()->buyItemByVMoney(item, count, price);
}

}  // namespace building_support
