#include "views/BuildingSceneView.h"

#include "core/app/ResourceManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Stage.h"

BuildingSceneView* BuildingSceneView::create() {
    auto* scene = new BuildingSceneView();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool BuildingSceneView::init() {
    if (!BaseSceneView::init()) {
        return false;
    }
    engine::Node* layout = ResourceManager::getInstance()->mainLayout;
    if (layout == nullptr) {
        engine::log("BuildingSceneView: the main layout is not loaded");
        return false;
    }
    if (layout->getParent() == nullptr) {
        addChild(layout, kBuildingZ);
    }
    return true;
}

void BuildingSceneView::onEnter() {
    engine::log("BuildingSceneView: on the stage");
    BaseSceneView::onEnter();
}

void BuildingSceneView::showGuide() {
    guideShown_ = true;
    engine::log("BuildingSceneView: the guide is unfinished; nothing is shown");
}

void BuildingSceneView::removeGuide() {
    guideShown_ = false;
}

BuildingSceneView* BuildingSceneView::running() {
    return dynamic_cast<BuildingSceneView*>(engine::Stage::getInstance()->getRunningScene());
}
