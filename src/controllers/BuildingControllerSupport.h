#pragma once

// Helpers the building controller's parts share.

#include <memory>

#include "component/stats/StatsCollector.h"
#include "engine/scene/Node.h"
#include "views/BaseSceneView.h"

namespace building_support {

inline void noOp(void*) {}

// Keeps a node alive while an action waits for a payment or an advert.
inline std::shared_ptr<engine::Node> keep(engine::Node* node) {
    if (node == nullptr) {
        return nullptr;
    }
    node->retain();
    return std::shared_ptr<engine::Node>(node, [](engine::Node* n) { n->release(); });
}

template <class Box>
Box* openNormal() {
    BaseSceneView* scene = BaseSceneView::running();
    return scene != nullptr ? scene->normalBoxes->createBox<Box>() : nullptr;
}

template <class Box>
Box* openTop() {
    BaseSceneView* scene = BaseSceneView::running();
    return scene != nullptr ? scene->topBoxes->createBox<Box>() : nullptr;
}

inline void stats(const char* item, int count, double price) {
    QN::StatsCollector::getInstance()->buyItemByVMoney(item, count, price);
}

}  // namespace building_support
