#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/actions/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/View.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

namespace enginetest {

// A headless stage of a given frame and design size, with a running scene to add nodes to, and
// helpers to read back the pixels of a drawn frame.
class StageTest : public ::testing::Test {
  protected:
    void SetUp() override { makeStage(480, 800, 480, 800, engine::ResolutionPolicy::ShowAll); }
    void TearDown() override {
        engine::Stage::setPartialRedraw(true);
        engine::Stage::getInstance()->reset();
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    void makeStage(int fw, int fh, float dw, float dh, engine::ResolutionPolicy policy) {
        useView(engine::View::createHeadless(fw, fh), dw, dh, policy);
    }
    // The same stage on `view` (a window, for the OpenGL renderer).
    void useView(std::unique_ptr<engine::View> view, float dw, float dh,
                 engine::ResolutionPolicy policy) {
        engine::Stage* stage = engine::Stage::getInstance();
        stage->reset();
        engine::Director::getInstance()->reset();
        stage->install();
        ASSERT_NE(view, nullptr);
        view->setDesignResolutionSize(dw, dh, policy);
        stage->setView(std::move(view));
        scene = engine::Scene::create();
        stage->runWithScene(scene);
    }

    // A texture of one colour.
    static engine::Texture* solid(engine::Color4B c, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        return engine::Texture::createWithSurface(s, "solid");
    }

    // Draws the frame and returns it (caller frees).
    SDL_Surface* frame() {
        engine::Stage::getInstance()->drawFrame();
        return engine::Stage::getInstance()->getView()->readPixels();
    }

    static engine::Color4B pixel(SDL_Surface* s, int x, int y) {
        // The pitch counts bytes and may include padding, so the row is found in bytes before it
        // is read as 32-bit pixels.
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        const Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
        // Expects ARGB8888: 0xFF00FF00 gives r 0, g 255, b 0, a 255.
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p),
                static_cast<Uint8>(p >> 24)};
    }

    // The colour drawn at a design point.
    engine::Color4B at(SDL_Surface* s, engine::Vec2 design) {
        const engine::Vec2 f = engine::Stage::getInstance()->getView()->designToFrame(design);
        return pixel(s, static_cast<int>(f.x), static_cast<int>(f.y));
    }

    // Replaced by each makeStage call; no reference is taken here.
    engine::Scene* scene = nullptr;
};

// Alpha is ignored. With the default tolerance, 253 matches 255 but 252 does not.
inline bool sameRgb(engine::Color4B a, engine::Color4B b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

}  // namespace enginetest
