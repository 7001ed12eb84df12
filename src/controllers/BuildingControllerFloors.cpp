#include "controllers/BuildingController.h"

#include "component/stats/StatsCollector.h"
#include "configures/Configures.h"
#include "controllers/BuildingControllerSupport.h"
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "core/NotificationStatus.h"
#include "core/Texts.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "models/BuildingInfo.h"
#include "models/CollectionRoomInfo.h"
#include "models/ElevatorInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/RoughInfo.h"
#include "models/UserInfo.h"
#include "views/boxes/FactoryBoxView.h"
#include "views/boxes/FloorSelectBoxView.h"
#include "views/boxes/HallBoxView.h"
#include "views/boxes/StoreRoomBoxView.h"
#include "views/boxes/UnLockBoxView.h"
#include "views/boxes/UnLockBuildingBoxView.h"
#include "views/boxes/UnLockFloorBoxView.h"

using namespace building_support;

int BuildingController::fastBuildPrice(BaseFloorInfo* floor) {
    return BuildingInfo::waitPrice(floor->getLeftTime());
}

void BuildingController::clickFloor(engine::Node* /*node*/, BaseFloorInfo* floor) {
    if (floor == nullptr) {
        return;
    }
    if (deliversPassenger(floor)) {
        return;
    }
    if (floor->isBuilding()) {
        hooks_.showQuickFitment(floor, fastBuildPrice(floor));
        return;
    }
    if (!floor->isActivated()) {
        activateBuiltFloor(floor);
        return;
    }
    openFloor(floor);
}

bool BuildingController::deliversPassenger(BaseFloorInfo* floor) {
    ElevatorInfo* elevator = Models::building->getElevator();
    if (elevator == nullptr || elevator->getState() != ElevatorAccepted) {
        return false;
    }
    if (static_cast<int>(floor->getNumber()) == elevator->getTargetFloor()) {
        elevator->setState(ElevatorDelivering);
        hooks_.sendPoster(floor->getNumber());
        hooks_.closeElevatorBox();
    } else {
        const std::string name =
            elevator->getPassenger() != nullptr ? texts::tr(elevator->getPassenger()->name) : "";
        showTip(formatInfo(255, Configures::getInfo(InfoKeys::ElevatorWrongFloor).c_str(),
                           name.c_str()));
    }
    return true;
}

void BuildingController::openFloor(BaseFloorInfo* floor) {
    switch (floor->getType()) {
        case FloorTypeHall:
            if (auto* box = openNormal<HallBoxView>()) {
                box->showBox(static_cast<HallInfo*>(floor));
            }
            break;
        case FloorTypeFactory: {
            auto* factory = static_cast<FactoryInfo*>(floor);
            const int step = hooks_.guideStep();
            const bool guided =
                !Models::user->isGuideFinish() && step != -1 && step != kGuideCollectStep;
            if (!guided && !factory->getStockedGoods().empty()) {
                collectGoods(factory, hooks_.frontGoods(factory));
            } else if (auto* box = openNormal<FactoryBoxView>()) {
                box->showBox(factory);
            }
            break;
        }
        case FloorTypeCollectionRoom:
            if (auto* box = openTop<StoreRoomBoxView>()) {
                box->showBox(static_cast<CollectionRoomInfo*>(floor));
            }
            break;
        case FloorTypeRough:
            if (auto* box = openNormal<FloorSelectBoxView>()) {
                box->showBox(static_cast<RoughInfo*>(floor));
            }
            break;
        default:
            break;
    }
}

void BuildingController::activateBuiltFloor(BaseFloorInfo* floor) {
    BuildingInfo* building = Models::building;
    floor->activateFloor();
    building->updateConfigure();
    if (building->getConfigure() != nullptr && Models::order != nullptr) {
        Models::order->updateOrderCapacity(building->getConfigure()->orderMax);
    }
    const int factories = activatedFactories();
    if (floor->getType() == FloorTypeFactory && Controllers::user != nullptr) {
        Controllers::user->updateAchievement(AchievementType::FactoryFloors,
                                             toNotificationWord(factories));
    }
    if (factories >= Configures::system->collectionRoomOpenLimit &&
        building->getCollectionRoom() == nullptr) {
        openCollectionRoom();
    }
    building->dirty = true;
}

void BuildingController::openCollectionRoom() {
    auto found = Configures::floors->find(BaseFloorInfo::kCollectionRoomKey);
    if (found == Configures::floors->end()) {
        engine::log("Building: no collection room record %u", BaseFloorInfo::kCollectionRoomKey);
        return;
    }
    Models::building->fastBuildFloor(&found->second);
}

void BuildingController::floorActivated(BaseFloorInfo* floor, int index) {
    BuildingConfigure* level = Models::building->getConfigure();
    if (level == nullptr || level->num != Models::building->getHallAndFactoryCount(false)) {
        return;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < level->unlockFactory.size()) {
        if (auto* box = openTop<UnLockBuildingBoxView>()) {
            box->showBox(level->unlockFactory[static_cast<std::size_t>(index)],
                         [this, floor, index](void*) { floorActivated(floor, index + 1); });
        }
        return;
    }
    if (!level->unlockMaterial.empty()) {
        if (auto* box = openTop<UnLockBoxView>()) {
            box->showBox(noOp);
        }
    }
}

void BuildingController::startDecorateFloor(engine::Node* node, RoughInfo* rough,
                                            FloorConfigure* record) {
    if (rough == nullptr || record == nullptr) {
        return;
    }
    BuildingInfo* building = Models::building;
    const int n = building->getFloorCount(record, false);
    if (n < 0 || static_cast<std::size_t>(n) >= record->buildUnlock.size()) {
        return;
    }
    const auto slot = static_cast<std::size_t>(n);
    if (static_cast<unsigned>(activatedFactories()) < record->buildUnlock[slot]) {
        return;
    }
    if (building->hasBuildingFloor()) {
        showTip(Configures::getInfo(InfoKeys::OtherFloorDecorating));
        return;
    }
    const int cost = slot < record->cost.size() ? record->cost[slot] : 0;
    const unsigned number = rough->getNumber();
    auto held = keep(node);
    updateCoinCount(
        [number, record, held](void*) {
            // The rough floor is looked up again: the lack box may have stood open a while.
            auto* target = dynamic_cast<RoughInfo*>(Models::building->getFloor(number));
            if (target == nullptr) {
                return;
            }
            Models::building->decorateFloor(target, record);
            Models::building->dirty = true;
            refreshNode(held.get());
        },
        cost, -1);
}

void BuildingController::fastBuild(BaseFloorInfo* floor) {
    if (floor == nullptr || !floor->isBuilding()) {
        return;
    }
    const int price = fastBuildPrice(floor);
    const unsigned number = floor->getNumber();
    updateDiamondCount(
        [number, price](void*) {
            if (BaseFloorInfo* target = Models::building->getFloor(number)) {
                target->fastBuild();
                Models::building->dirty = true;
            }
            stats("快速装修", 1, price);
        },
        price, -1);
}

void BuildingController::clickExpandFloor() {
    BuildingInfo* building = Models::building;
    BuildingExpandConfigure* next = building->getNextExpand();
    if (next == nullptr) {
        showTip(Configures::getInfo(InfoKeys::NoMoreExpansion));
        return;
    }
    if (building->getFloorCount(FloorTypeRough, false) > 0) {
        showTip(Configures::getInfo(InfoKeys::DecorateRoughFirst));
        return;
    }
    if (auto* box = openTop<UnLockFloorBoxView>()) {
        box->showBox(next);
    }
}

void BuildingController::expandFloor(engine::Node* node, BuildingExpandConfigure* expansion) {
    if (expansion == nullptr || expansion != Models::building->getNextExpand()) {
        return;
    }
    auto held = keep(node);
    updateStuffCount(
        [expansion, held](void*) {
            if (expansion != Models::building->getNextExpand()) {
                return;
            }
            Models::building->expandFloor();
            Models::building->dirty = true;
            refreshNode(held.get());
            QN::StatsCollector::getInstance()->setLevel(
                static_cast<int>(Models::building->getFloors().size()));
        },
        expansion->expandStuff, -1);
}

void BuildingController::expandSingleFloor(engine::Node* /*node*/, unsigned stuffKey) {
    BuildingExpandConfigure* next = Models::building->getNextExpand();
    if (next == nullptr) {
        showTip(Configures::getInfo(InfoKeys::NoMoreExpansion));
        return;
    }
    auto wanted = next->expandStuff.find(stuffKey);
    const int required = wanted != next->expandStuff.end() ? wanted->second : 0;
    const int need = required - Models::user->getStuffCount(stuffKey);
    if (need < 1) {
        return;
    }
    auto found = Configures::stuff->find(stuffKey);
    const int unit = found != Configures::stuff->end() ? found->second.diamond : 0;
    const int price = need * unit;
    updateDiamondCount(
        [this, stuffKey, need, price](void*) {
            updateStuffCount(nullptr, stuffKey, need, 1);
            stats("楼层扩容材料", need, price);
        },
        price, -1);
}
