/*
 * Helpers shared by the controller's floor, factory box and resident actions: counting active
 * factories, testing line locks, closing the acting box and reporting residents.
 */
#include "controllers/BuildingController.h"

#include "configures/Configures.h"
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "engine/scene/Node.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/Models.h"
#include "models/ResidentInfo.h"

void BuildingController::refreshNode(engine::Node* node) {
    if (node != nullptr && node->getParent() != nullptr) {
        node->removeFromParent();
    }
}

int BuildingController::activatedFactories() {
    return Models::building->getFloorCount(FloorTypeFactory, true);
}

// With unlock 2, two active factories keep the line locked and a third opens it; a line without
// goods counts as locked.
bool BuildingController::isLineLocked(FactoryInfo* factory, unsigned line) {
    GoodsConfigure* goods = factory->getLineGoods(line);
    return goods == nullptr || goods->unlock >= activatedFactories();
}

void BuildingController::residentsChanged() {
    std::vector<ResidentInfo*> residents = Models::building->getResidents();
    // The list is a local, so the address passed on holds only during this call.
    if (Controllers::user != nullptr) {
        Controllers::user->updateAchievement(AchievementType::Residents, &residents);
    }
}
