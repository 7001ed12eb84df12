/*
 * Detaches a finished box's node, skipping one that is null or parentless.
 */
#include "controllers/BuildingController.h"

#include "engine/scene/Node.h"

void BuildingController::refreshNode(engine::Node* node) {
    if (node != nullptr && node->getParent() != nullptr) {
        node->removeFromParent();
    }
}
