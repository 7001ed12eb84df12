/*
 * Decides what a tap on a floor means and carries out decorating, speeding up and expanding.
 * clickFloor tries the elevator passenger first, then a floor under construction, then one waiting
 * for activation, and only then opens the floor. Paid actions build an intent, check it and give
 * the verdict to carryOut, which may run the action later; nodes needed by then are held through
 * keep.
 */
#include "controllers/BuildingController.h"

#include "component/stats/StatsCollector.h"
#include "configures/Configures.h"
#include "controllers/BuildingControllerSupport.h"
#include "controllers/Screen.h"
#include "core/Texts.h"
#include "engine/scene/Node.h"
#include "models/BuildingInfo.h"
#include "models/ElevatorInfo.h"
#include "models/FactoryInfo.h"
#include "models/Models.h"
#include "models/RoughInfo.h"
#include "models/UserInfo.h"
#include "models/rules/BuildingRules.h"

using namespace building_support;

// Dereferences the floor, so callers must pass one; clickFloor tests for null before asking.
int BuildingController::fastBuildPrice(BaseFloorInfo* floor) {
    return rules::fastBuildPrice(*floor);
}

void BuildingController::clickFloor(engine::Node* /*node*/, BaseFloorInfo* floor) {
    if (floor == nullptr) {
        return;
    }
    // This comes first so that a tap meant for the passenger is used up here and neither activates
    // nor opens the floor.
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
    rules::State state = rules::State::current();
    const rules::DeliverPassenger intent{floor->getNumber()};
    const rules::Verdict verdict = rules::check(state, intent);
    // A refusal without a reason lets the tap go on to the floor; one with a reason shows a tip
    // and still uses up the tap.
    if (verdict.refused && !verdict.reason) {
        return false;  // no passenger rides
    }
    if (verdict.refused) {
        ElevatorInfo* elevator = state.building->getElevator();
        const std::string name =
            elevator->getPassenger() != nullptr ? texts::tr(elevator->getPassenger()->name) : "";
        showTip(formatInfo(255, Configures::getInfo(*verdict.reason).c_str(), name.c_str()));
        return true;
    }
    rules::execute(state, intent);
    hooks_.sendPoster(floor->getNumber());
    hooks_.closeElevatorBox();
    return true;
}

void BuildingController::openFloor(BaseFloorInfo* floor) {
    if (floor->getType() == FloorTypeFactory) {
        auto* factory = static_cast<FactoryInfo*>(floor);
        const int step = hooks_.guideStep();
        // Example with stocked goods: at step 5 of an unfinished tutorial the box opens, while
        // step 14, step -1 or a finished tutorial collects.
        const bool guided =
            !Models::user->isGuideFinish() && step != -1 && step != kGuideCollectStep;
        if (!guided && !factory->getStockedGoods().empty()) {
            // frontGoods may return null, and collectGoods then works without a flight.
            collectGoods(factory, hooks_.frontGoods(factory));
        } else {
            screen().openFactory(factory);
        }
        return;
    }
    screen().openFloor(floor);
}

void BuildingController::activateBuiltFloor(BaseFloorInfo* floor) {
    rules::State state = rules::State::current();
    rules::execute(state, rules::ActivateFloor{floor});
}

// Shows the unlocked factories one after another by passing on a callback that calls it with the
// next index. With two entries, 0 and 1 each show one and 2 falls through to the materials.
// Nothing is shown unless the level's number equals the current hall and factory count, which is
// tested again on each call.
void BuildingController::floorActivated(BaseFloorInfo* floor, int index) {
    BuildingConfigure* level = Models::building->getConfigure();
    if (level == nullptr || level->num != Models::building->getHallAndFactoryCount(false)) {
        return;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < level->unlockFactory.size()) {
        screen().showUnlockedFloor(level->unlockFactory[static_cast<std::size_t>(index)],
                                   [this, floor, index] { floorActivated(floor, index + 1); });
        return;
    }
    if (!level->unlockMaterial.empty()) {
        screen().showUnlockedMaterials();
    }
}

void BuildingController::startDecorateFloor(engine::Node* node, RoughInfo* rough,
                                            FloorConfigure* record) {
    if (rough == nullptr) {
        return;
    }
    rules::State state = rules::State::current();
    // The rough floor is looked up again when the decoration is paid: the lack box may have
    // stood open a while.
    const rules::Decorate intent{rough->getNumber(), record};
    auto held = keep(node);
    carryOut(rules::check(state, intent), executing(intent), [held] { refreshNode(held.get()); });
}

void BuildingController::fastBuild(BaseFloorInfo* floor) {
    if (floor == nullptr) {
        return;
    }
    rules::State state = rules::State::current();
    const rules::FastBuild intent{floor->getNumber()};
    const rules::Verdict verdict = rules::check(state, intent);
    const int price = verdict.price ? verdict.price->payment.amount : 0;
    carryOut(verdict, executing(intent), [price] { stats("快速装修", 1, price); });
}

void BuildingController::clickExpandFloor() {
    rules::State state = rules::State::current();
    const rules::Verdict verdict = rules::checkExpansionOffer(state);
    if (verdict.refused) {
        // A refused offer has no action to run, so only the verdict is handed over.
        carryOut(verdict, nullptr);
        return;
    }
    screen().offerExpansion(state.building->getNextExpand());
}

void BuildingController::expandFloor(engine::Node* node, BuildingExpandConfigure* expansion) {
    rules::State state = rules::State::current();
    const rules::Expand intent{expansion};
    auto held = keep(node);
    carryOut(rules::check(state, intent), executing(intent), [held] {
        refreshNode(held.get());
        // The floor count is read inside the callback, so that floors added by the expansion are
        // counted.
        QN::StatsCollector::getInstance()->setLevel(
            static_cast<int>(Models::building->getFloors().size()));
    });
}

void BuildingController::expandSingleFloor(engine::Node* /*node*/, unsigned stuffKey) {
    rules::State state = rules::State::current();
    const rules::BuyExpansionMaterial intent{stuffKey};
    const rules::Verdict verdict = rules::check(state, intent);
    // The missing amount is read before the purchase, which would change it, and goes to the
    // statistics as the count.
    const int need = rules::expansionMaterialLack(state, stuffKey);
    const int price = verdict.price ? verdict.price->payment.amount : 0;
    carryOut(verdict, executing(intent), [need, price] { stats("楼层扩容材料", need, price); });
}
