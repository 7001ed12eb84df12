#pragma once

#include <functional>
#include <vector>

#include "controllers/BaseController.h"
#include "models/BedInfo.h"
#include "models/rules/ResidentRules.h"

namespace engine {
class Node;
}
class BaseFloorInfo;
class BuildingExpandConfigure;
class ElevatorInfo;
class FactoryInfo;
class FloorConfigure;
class HallInfo;
class ResidentInfo;
class RoughInfo;

// The player's actions on the building: floor taps, decorating and expanding, the factory box,
// recruiting and managing residents, and the elevator tasks. Views call it and never change the
// model themselves.
class BuildingController : public BaseController {
  public:
    // What the controller asks of the building screen (the tower, its menu and its head-up
    // display). BuildingSceneView::installHooks() fills every field when the scene is built and
    // puts these defaults back when the scene goes; until then each hook does nothing.
    struct ScreenHooks {
        // Installed from BuildingView::sendPoster: the elevator carries its passenger to a floor.
        std::function<void(unsigned floor)> sendPoster = [](unsigned) {};
        // Installed from MenuView::showElevatorBox: the notice board of a waiting task.
        std::function<void(engine::Node* menu, ElevatorInfo* elevator)> showElevatorBox =
            [](engine::Node*, ElevatorInfo*) {};
        // Installed from MenuView::closeElevatorBox.
        std::function<void()> closeElevatorBox = [] {};
        // Installed from BuildingView::removeElevatorResident: the waiting passenger leaves.
        std::function<void()> removeWaitingPassenger = [] {};
        // Installed from BuildingView::showElevatorReward: the passenger's reward walk.
        std::function<void(engine::Node* buildingView, ElevatorInfo* elevator)> showElevatorReward =
            [](engine::Node*, ElevatorInfo*) {};
        // Installed from BuildingView::showQuickFitment: the quick-build button on a floor.
        std::function<void(BaseFloorInfo* floor, int diamonds)> showQuickFitment =
            [](BaseFloorInfo*, int) {};
        // Installed from FactoryView::getFrontGoods: the node of the unit a tap on the factory
        // collects (its tag is the unit's key); null when none is drawn.
        std::function<engine::Node*(FactoryInfo* factory)> frontGoods =
            [](FactoryInfo*) -> engine::Node* { return nullptr; };
        // Installed from CurrencyBarView::playCollectAnimate: flies a copy of `node` to the
        // currency bar; `kind` is the flight layer's kind (0 coins, 1 diamonds, 2 goods, 3 stuff),
        // `factory` the factory the goods or stuff come from.
        std::function<void(engine::Node* node, int kind, FactoryInfo* factory)> playCollectAnimate =
            [](engine::Node*, int, FactoryInfo*) {};
        // Installed from the scene's guide: the tutorial's current step, -1 without a tutorial.
        std::function<int()> guideStep = [] { return -1; };
    };

    static constexpr int kExpandBedsPrice = rules::kAddBedsPrice;
    // While the tutorial runs, a tap on a factory opens its box, except at this step, where it
    // collects the goods on the floor as it does afterwards.
    static constexpr int kGuideCollectStep = 14;
    // The collect flights the controller starts.
    static constexpr int kCollectGoodsFlight = 2;
    static constexpr int kCollectStuffFlight = 3;

    int init() override { return 0; }
    void setScreenHooks(ScreenHooks hooks) { hooks_ = std::move(hooks); }
    ScreenHooks& screenHooks() { return hooks_; }

    // Floors.
    void clickFloor(engine::Node* node, BaseFloorInfo* floor);
    void floorActivated(BaseFloorInfo* floor, int index);
    void startDecorateFloor(engine::Node* node, RoughInfo* rough, FloorConfigure* record);
    void fastBuild(BaseFloorInfo* floor);
    void clickExpandFloor();
    void expandFloor(engine::Node* node, BuildingExpandConfigure* expansion);
    void expandSingleFloor(engine::Node* node, unsigned stuffKey);
    // Diamonds for finishing a decoration now.
    static int fastBuildPrice(BaseFloorInfo* floor);

    // Factory box.
    void clickFactoryGrid(FactoryInfo* factory, unsigned slot);
    void startStockGoods(FactoryInfo* factory, unsigned line);
    void fastStock(FactoryInfo* factory);
    // `goodsNode`'s tag is the unit's key; without a node the front unit is collected.
    void collectGoods(FactoryInfo* factory, engine::Node* goodsNode);
    void finishCollectGoods(FactoryInfo* factory, unsigned key);
    void collectStuff(FactoryInfo* factory, engine::Node* stuffNode);
    void upgradeFactory(FactoryInfo* factory);
    static int getBagLeftSpace();

    // Residents.
    void residentGirdClick(BaseFloorInfo* floor, unsigned index);
    void hallResidentGirdClick(HallInfo* hall, unsigned index);
    void factoryResidentGirdClick(FactoryInfo* factory, unsigned line);
    void startEmploy(engine::Node* node, BedInfo* bed, EmployType kind);
    void cancelEmploy(engine::Node* node, BedInfo* bed);
    void employResident(engine::Node* node, BedInfo* bed, unsigned candidate);
    void hireResident(engine::Node* node, unsigned line, ResidentInfo* resident,
                      FactoryInfo* factory);
    void fireResident(engine::Node* node, ResidentInfo* resident);
    void expelResident(engine::Node* node, ResidentInfo* resident);
    // More beds for the hall (the building's hall when none is named).
    void expandBeds(HallInfo* hall = nullptr);

    // Elevator.
    void elevatorTaskStartSelect(engine::Node* menu);
    void cancelElevatorTask(engine::Node* menu);
    void finishElevatorTask(engine::Node* buildingView);
    void elevatorTaskEnded(engine::Node* node);

  private:
    // The steps of a tap on a floor: the elevator passenger's delivery (true when the tap went
    // to the passenger), opening what an activated floor holds, and activating a built floor.
    bool deliversPassenger(BaseFloorInfo* floor);
    void openFloor(BaseFloorInfo* floor);
    void activateBuiltFloor(BaseFloorInfo* floor);
    // The box the action came from has done its work.
    static void refreshNode(engine::Node* node);
    void offerElevatorAdvert();

    ScreenHooks hooks_;
};
