/*
 * Gives every view test the same clean start by resetting the engine's shared objects before and
 * after it and running a new scene in between.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SourceTree.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/platform/View.h"
#include "engine/scene/Stage.h"
#include "views/BaseSceneView.h"

namespace views_test {

inline std::string repoDir() {
    return testsupport::sourceDir();
}

// A headless 480 x 800 stage running a fresh game scene, the layouts found in the sources.
class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* stage = engine::Stage::getInstance();
        stage->reset();
        engine::Director::getInstance()->reset();
        stage->install();
        auto view = engine::View::createHeadless(480, 800);
        ASSERT_NE(view, nullptr);
        view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::FixedWidth);
        stage->setView(std::move(view));
        TimerManager::getInstance()->resetForTest();
        NotificationManager::getInstance()->reset();
        // Set before the scene is created, so layouts looked up during its creation can be found.
        engine::FileUtils::getInstance()->setSearchPaths({repoDir() + "content/layouts/"});
        scene = BaseSceneView::create();
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use scene without
        // checking it.
        ASSERT_NE(scene, nullptr);
        stage->runWithScene(scene);
    }
    void TearDown() override {
        engine::Stage::getInstance()->reset();
        engine::Director::getInstance()->reset();
        // Drained after the resets, since no later frame will release what is still in the pool.
        engine::AutoreleasePool::getInstance()->clear();
        TimerManager::getInstance()->resetForTest();
        engine::FileUtils::getInstance()->setSearchPaths({});
    }

    // Game time, in whole frames; the pool drains every frame.
    static void advance(float seconds) { engine::Director::getInstance()->advance(seconds); }

    // Not retained here: the stage runs it, so the pointer is good only until TearDown.
    BaseSceneView* scene = nullptr;
};

}  // namespace views_test
