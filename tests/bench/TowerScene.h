#pragma once

// The building scene of a tower of any height, as the screen benchmarks draw and touch it.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <rapidjson/document.h>

#include "SourceTree.h"
#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/View.h"
#include "engine/scene/Stage.h"
#include "models/Models.h"
#include "views/BuildingSceneView.h"
#include "views/ResourceManager.h"

namespace bench {

inline std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What stands on the floors of a tower.
struct TowerLife {
    bool residents = true;  // two residents walking in the hall on the ground floor
    bool factories = true;  // floors 2-40 are factories 11001-11022 in turn (else rough floors)
    int lastFactory = 40;   // the highest factory floor; rough floors above it
    int giftsTaken = 0;     // gift packs bought: none is offered (nor pulses) once all are
};

// A tower of `count` floors: the hall, factories with goods lying on their floors, and rough
// floors above floor 40 (or `life.lastFactory`).
inline std::string towerState(int count, TowerLife life = {}) {
    std::string floors = R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001,
        "bed": [)";
    if (life.residents) {
        floors += R"({"id": 10003, "state": 0}, {"id": 10004, "state": 0})";
    }
    floors += "]}";
    const std::string people =
        life.residents ? R"("10003": {"id": 10003, "factory": 0, "work": 0, "hall": 1, "bed": 0},
        "10004": {"id": 10004, "factory": 0, "work": 0, "hall": 1, "bed": 1})"
                       : "";
    for (int n = 2; n <= count; ++n) {
        const int kind = 11001 + (n - 2) % 22;
        std::string floor = R"({"number": )" + std::to_string(n) +
                            R"(, "left_time": 0, "activated": true, "key": )";
        if (n > life.lastFactory || !life.factories) {
            floor += "13001}";
        } else {
            floor += std::to_string(kind) + R"(, "stockedGoods": {")" + std::to_string(n * 10) +
                     R"(": 102, ")" + std::to_string(n * 10 + 1) + R"(": 102}})";
        }
        floors += ", " + floor;
    }
    floors += "]";
    return R"({"app": {"effectAudio": false, "bgAudio": false},
        "user": {"goods": {"102": 5}, "stuff": {}, "achievement": {}, "coin": 12840,
                 "diamond": 236, "letter": 5, "leftTime": 1700000000, "basicallyGoodsCount": 60,
                 "bagLevel": 1, "warehouseLevel": 1, "guideFinish": true, "giftNumber": )" +
           std::to_string(life.giftsTaken) + R"(},
        "building": {"resident": {)" +
           people + R"(}, "floor": )" + floors + R"(},
        "order": {"generated": []}})";
}

// The building scene of a tower of `floors` floors on a fresh stage drawing into `view` (headless
// 480 x 800 when none is given), the top bar rolled in and one frame drawn. Null when it cannot
// be built.
inline BuildingSceneView* buildTower(int floors, std::unique_ptr<engine::View> view = nullptr,
                                     TowerLife life = {}) {
    using namespace engine;
    setLogSink([](const std::string&) {});
    Stage* stage = Stage::getInstance();
    stage->reset();
    Director::getInstance()->reset();
    stage->install();
    TimerManager::getInstance()->resetForTest();
    NotificationManager::getInstance()->reset();
    if (!view) {
        view = View::createHeadless(480, 800);
    }
    if (!view) {
        return nullptr;
    }
    view->setDesignResolutionSize(480, 800, ResolutionPolicy::FixedWidth);
    stage->setView(std::move(view));

    const std::string source = testsupport::sourceDir();
    Configures::setPayChannel("dev");
    Configures::init([source](const std::string& path) {
        return readText(source + "content/configures/" + path.substr(path.rfind('/') + 1));
    });
    FileUtils::getInstance()->setSearchPaths(
        {source + "content/layouts/", testsupport::buildDir() + "res/"});
    auto* resources = ResourceManager::getInstance();
    if (resources->mainLayout != nullptr) {
        resources->mainLayout->release();
    }
    resources->mainLayout = LayoutLoader::createNode(ResourceManager::kMainLayout);
    resources->mainLayout->retain();

    Models::clear();
    rapidjson::Document document;
    const std::string text = towerState(floors, life);
    document.Parse(text.c_str(), text.size());
    Models::initWithDocument(document);
    BuildingSceneView* scene = BuildingSceneView::create();
    if (scene == nullptr) {
        return nullptr;
    }
    stage->runWithScene(scene);
    Director::getInstance()->advance(3);  // the top bar has rolled in
    stage->drawFrame();
    return scene;
}

inline void tearDownTower() {
    Models::clear();
    engine::Stage::getInstance()->reset();
    engine::setLogSink({});
}

}  // namespace bench
