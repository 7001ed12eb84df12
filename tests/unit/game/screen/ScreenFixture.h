/*
 * Drives a real building scene without a window and measures what it shows. Setup loads the
 * tables, then sets the search paths, then puts up a view and its layout; a test next calls start
 * or startWithFloors, which runs a scene on the stage and keeps it in `main`. Touches and time go
 * through the engine's own stage and director, so a test acts as a player would and reads
 * positions back as world rectangles. The layout hangs on the shared ResourceManager, so it
 * outlives a single start.
 */
#pragma once

// The main screen on a headless 480 x 800 stage: the shipped tables, a player state, the real
// controllers, a fresh main layout from content/layouts and the built pictures (<build>/res).

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>

#include "../controllers/ControllerFixture.h"
#include "SourceTree.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/View.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "views/BuildingSceneView.h"
#include "views/ResourceManager.h"
#include "views/building/BaseFloorView.h"
#include "views/building/BuildingView.h"
#include "views/hud/DropCoinView.h"
#include "views/hud/MenuView.h"

namespace screen_test {

inline std::string resourceDir() {
    return BZ_RESOURCE_DIR "/";
}

inline std::string repoDir() {
    return testsupport::sourceDir();
}

// The shipped new player's state.
inline std::string defaultState() {
    return testsupport::readFile(repoDir() + "content/configures/config_default.json");
}

// A floor list: one entry per key, numbered from 1; `leftTime` applies to floor `building`.
inline std::string floors(const std::vector<unsigned>& keys, unsigned building = 0,
                          int leftTime = 0) {
    // With keys {10001, 11001}, building 2 and leftTime 300, floor 1 comes out activated with no
    // time left and floor 2 not activated with 300 seconds left. The default building 0 matches no
    // floor, because numbers start at 1.
    std::string text = "[";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const unsigned n = static_cast<unsigned>(i + 1);
        const bool decorating = n == building;
        text += (i == 0 ? "" : ", ") + std::string(R"({"number": )") + std::to_string(n) +
                R"(, "left_time": )" + std::to_string(decorating ? leftTime : 0) +
                R"(, "activated": )" + (decorating ? "false" : "true") + R"(, "key": )" +
                std::to_string(keys[i]) + "}";
    }
    return text + "]";
}

class ScreenTest : public controllers_test::ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // The loader asks for a path of its own; what follows the last slash is looked up in the
        // source tree. A path without a slash stays whole, since npos + 1 wraps to 0.
        ASSERT_EQ(Configures::init([](const std::string& path) {
                      return testsupport::readFile(repoDir() + "content/configures/" +
                                                   path.substr(path.rfind('/') + 1));
                  }),
                  0);
        engine::FileUtils::getInstance()->setSearchPaths(
            {repoDir() + "content/layouts/", resourceDir()});
        useScreen(800);
    }

    // A 480-point-wide screen `height` points high and a fresh main layout for it.
    static void useScreen(int height) {
        // The new view is on the stage before the layout is created, so the layout is made with
        // the new height in place.
        auto view = engine::View::createHeadless(480, height);
        view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::FixedWidth);
        engine::Stage::getInstance()->setView(std::move(view));
        auto* resources = ResourceManager::getInstance();
        if (resources->mainLayout != nullptr) {
            resources->mainLayout->release();
        }
        resources->mainLayout = engine::LayoutLoader::createNode(ResourceManager::kMainLayout);
        // This reference keeps the layout alive between frames and is the one given back by the
        // release above on the next call.
        resources->mainLayout->retain();
    }

    // Loads `state` and runs the building scene on it.
    BuildingSceneView* start(const std::string& state) {
        // The state has to be loaded first, because the scene builds its floors from the models.
        loadState(state);
        main = BuildingSceneView::create();
        EXPECT_NE(main, nullptr) << ::testing::PrintToString(logLines);
        if (main != nullptr) {
            engine::Stage::getInstance()->runWithScene(main);
            scene = main;
            // Two frames let the new scene enter and settle before the test looks at it. If
            // creation fails, null is returned and `main` is null too, so callers assert on the
            // result.
            step(2);
        }
        return main;
    }
    BuildingSceneView* startWithFloors(const std::string& floorList, int coin = 1000,
                                       int diamond = 100) {
        return start(controllers_test::playerState(coin, diamond, "{}", "{}", true, floorList));
    }

    BuildingView* tower() const { return main->getBuildingView(); }
    engine::Node* layout() const { return ResourceManager::getInstance()->mainLayout; }
    engine::Node* named(const std::string& name) const { return layout()->findChildByName(name); }

    static void step(unsigned frames) { engine::Director::getInstance()->step(frames); }
    static void advance(float seconds) { engine::Director::getInstance()->advance(seconds); }

    static void touch(engine::TouchPhase phase, engine::Vec2 at) {
        engine::Stage::getInstance()->getEventDispatcher()->dispatchTouch(phase, 0, at);
    }
    // A touch that begins at `from`, moves to `to` in a few steps and ends there.
    static void tap(engine::Vec2 from, engine::Vec2 to) {
        touch(engine::TouchPhase::Began, from);
        for (int i = 1; i <= 4; ++i) {
            // The steps lie at a quarter, a half, three quarters and the whole way, so the last
            // move is exactly at `to` before the touch ends there.
            touch(engine::TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / 4));
        }
        touch(engine::TouchPhase::Ended, to);
        step(1);
    }
    static void tap(engine::Vec2 at) { tap(at, at); }

    // The node's rectangle in design points.
    static engine::Rect worldRect(engine::Node* node) {
        const engine::Size s = node->getContentSize();
        const engine::Vec2 a = node->convertToWorldSpace({0, 0});
        const engine::Vec2 b = node->convertToWorldSpace({s.width, s.height});
        // Taking the smaller corner and absolute sizes keeps the rectangle valid for a mirrored
        // node, whose second corner lies left of or below the first.
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    static bool covers(const engine::Rect& outer, const engine::Rect& inner) {
        // Shared edges count as covered.
        return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
               inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
               inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
    }
    static bool shown(engine::Node* node) {
        // A visible node under a hidden parent is not on the screen, so the whole chain up to the
        // root has to be visible. A null node skips the loop and gives false.
        for (engine::Node* n = node; n != nullptr; n = n->getParent()) {
            if (!n->isVisible()) {
                return false;
            }
        }
        return node != nullptr;
    }

    BuildingSceneView* main = nullptr;
};

}  // namespace screen_test
