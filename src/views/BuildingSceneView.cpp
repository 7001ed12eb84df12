/*
 * Assembles the main screen from its child views and then connects the building controller to
 * them. init() must have every view in place before installHooks() runs, because the hooks keep
 * plain pointers to those views. From then on the controller's calls pass through the hooks to the
 * tower, the menu or the currency bar, until the scene's destructor empties them. The guide is
 * added and removed separately, and the controller learns its step through a hook too.
 */
#include "views/BuildingSceneView.h"

#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/Models.h"
#include "views/ResourceManager.h"
#include "views/building/BuildingView.h"
#include "views/building/FactoryView.h"
#include "views/guide/GuideView.h"
#include "views/hud/CurrencyBarView.h"
#include "views/hud/DropCoinView.h"
#include "views/hud/MenuView.h"

BuildingSceneView* BuildingSceneView::create() {
    auto* scene = new BuildingSceneView();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

namespace {
// The scene whose views the building controller's hooks reach.
BuildingSceneView* hooked = nullptr;
}  // namespace

BuildingSceneView::~BuildingSceneView() {
    // A newer scene may have installed its own hooks before this one is destroyed. Only the scene
    // that installed last clears them, so a late destructor cannot cut off its successor.
    if (hooked == this) {
        hooked = nullptr;
        if (Controllers::building != nullptr) {
            Controllers::building->setScreenHooks({});
        }
    }
}

bool BuildingSceneView::init() {
    if (!BaseSceneView::init()) {
        return false;
    }
    // Checked first because the main screen's views take their widgets from this layout by name.
    if (ResourceManager::getInstance()->mainLayout.empty()) {
        engine::log("BuildingSceneView: the main layout is not loaded");
        return false;
    }
    buildingView_ = BuildingView::create();
    if (buildingView_ == nullptr) {
        engine::log("BuildingSceneView: the tower cannot be built");
        return false;
    }
    addChild(buildingView_, kBuildingZ);
    menuView_ = MenuView::create();
    currencyBarView_ = CurrencyBarView::create();
    dropCoinView_ = DropCoinView::create();
    if (menuView_ == nullptr || currencyBarView_ == nullptr || dropCoinView_ == nullptr) {
        engine::log("BuildingSceneView: the head-up display cannot be built");
        return false;
    }
    addChild(menuView_, kMenuZ);
    addChild(currencyBarView_, kCurrencyBarZ);
    addChild(dropCoinView_, kDropCoinZ);
    // Last on purpose: a failed init() returns before this point, so the controller never holds
    // hooks into a half-built scene.
    installHooks();
    return true;
}

void BuildingSceneView::installHooks() {
    // Without a controller hooked stays as it was, and the destructor of this scene then has
    // nothing to undo.
    if (Controllers::building == nullptr) {
        return;
    }
    // The lambdas copy these pointers, which stay the same after init(). The guide hook captures
    // the scene itself instead, since its two values change while the screen runs.
    BuildingView* tower = buildingView_;
    MenuView* menu = menuView_;
    CurrencyBarView* flights = currencyBarView_;
    BuildingController::ScreenHooks hooks;
    hooks.sendPoster = [tower](unsigned floor) { tower->sendPoster(floor); };
    hooks.showElevatorBox = [menu](engine::Node*, ElevatorInfo* elevator) {
        menu->showElevatorBox(elevator);
    };
    hooks.closeElevatorBox = [menu]() { menu->closeElevatorBox(); };
    hooks.removeWaitingPassenger = [tower]() { tower->removeElevatorResident(); };
    hooks.showElevatorReward = [tower](engine::Node*, ElevatorInfo* elevator) {
        tower->showElevatorReward(elevator);
    };
    hooks.showQuickFitment = [tower](BaseFloorInfo* floor, int diamonds) {
        tower->showQuickFitment(floor, diamonds);
    };
    hooks.frontGoods = [tower](FactoryInfo* factory) -> engine::Node* {
        // Null for a null factory, for a floor without a view and for a floor whose view is not a
        // FactoryView; the cast covers the last two.
        auto* view = factory != nullptr
                         ? dynamic_cast<FactoryView*>(tower->getFloorView(factory->getNumber()))
                         : nullptr;
        return view != nullptr ? view->getFrontGoods() : nullptr;
    };
    hooks.playCollectAnimate = [flights](engine::Node* node, int kind, FactoryInfo* factory) {
        flights->playCollectAnimate(node, static_cast<CollectionAnimateType>(kind), factory);
    };
    // Gives -1 whenever the guide is not shown, even if setGuideStep() has stored a step
    // meanwhile.
    hooks.guideStep = [this]() { return guideShown_ ? guideStep_ : -1; };
    Controllers::building->setScreenHooks(std::move(hooks));
    hooked = this;
}

void BuildingSceneView::onEnter() {
    engine::log("BuildingSceneView: on the stage");
    BaseSceneView::onEnter();
}

void BuildingSceneView::showGuide() {
    if (guideView_ != nullptr) {
        return;
    }
    guideView_ = GuideView::create();
    if (guideView_ == nullptr) {
        engine::log("BuildingSceneView: the guide cannot be built");
        return;
    }
    // Set before addChild(), so isGuideShown() is already true for code that runs while the guide
    // is being added. The step is read afterwards and replaces one stored during the adding.
    guideShown_ = true;
    addChild(guideView_, kGuideZ);
    guideStep_ = guideView_->getStep();
}

void BuildingSceneView::removeGuide() {
    guideShown_ = false;
    guideStep_ = -1;
    if (guideView_ != nullptr) {
        GuideView* guide = guideView_;
        // The member is cleared before the guide leaves the scene, so code that runs during the
        // removal finds no guide and a nested removeGuide() does not remove it twice.
        guideView_ = nullptr;
        guide->removeFromParent();
    }
}

BuildingSceneView* BuildingSceneView::running() {
    return dynamic_cast<BuildingSceneView*>(engine::Stage::getInstance()->getRunningScene());
}
