#pragma once

// Helpers the building controller's parts share.

#include <memory>

#include "component/stats/StatsCollector.h"
#include "engine/scene/Node.h"

namespace building_support {

// Keeps a node alive while an action waits for a payment or an advert.
inline std::shared_ptr<engine::Node> keep(engine::Node* node) {
    if (node == nullptr) {
        return nullptr;
    }
    node->retain();
    return std::shared_ptr<engine::Node>(node, [](engine::Node* n) { n->release(); });
}

inline void stats(const char* item, int count, double price) {
    QN::StatsCollector::getInstance()->buyItemByVMoney(item, count, price);
}

}  // namespace building_support
