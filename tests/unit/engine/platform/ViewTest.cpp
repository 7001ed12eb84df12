#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/platform/View.h"

using namespace engine;

namespace {

// What the game does at launch: 480 wide; taller than 1.66 keeps the width, otherwise shows all.
void launchPolicy(View& view) {
    const Size frame = view.getFrameSize();
    const float ratio = frame.height / frame.width;
    if (ratio > 1.66f) {
        view.setDesignResolutionSize(480, 480 * ratio, ResolutionPolicy::FixedWidth);
    } else {
        view.setDesignResolutionSize(480, 480 * 1.66f, ResolutionPolicy::ShowAll);
    }
}

}  // namespace

TEST(View, DesignResolutionPolicies) {
    struct Case {
        int w, h;
        ResolutionPolicy policy;
        Size design;
        Rect viewport;  // pixels
    } cases[] = {
        {480, 800, ResolutionPolicy::FixedWidth, {480, 800}, {0, 0, 480, 800}},
        {480, 797, ResolutionPolicy::FixedWidth, {480, 797}, {0, 0, 480, 797}},
        {480, 796, ResolutionPolicy::ShowAll, {480, 796.8f}, {0.24f, 0, 479.52f, 796}},
        {960, 1600, ResolutionPolicy::FixedWidth, {480, 800}, {0, 0, 960, 1600}},
        {1280, 720, ResolutionPolicy::ShowAll, {480, 796.8f}, {423.13f, 0, 433.73f, 720}},
        {600, 600, ResolutionPolicy::ShowAll, {480, 796.8f}, {119.28f, 0, 361.45f, 600}},
    };
    for (const Case& c : cases) {
        auto view = View::createHeadless(c.w, c.h);
        ASSERT_NE(view, nullptr);
        launchPolicy(*view);
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(view->getResolutionPolicy(), c.policy) << at;
        EXPECT_NEAR(view->getDesignResolutionSize().height, c.design.height, 0.01f) << at;
        EXPECT_NEAR(view->getVisibleSize().width, c.design.width, 0.01f) << at;
        EXPECT_NEAR(view->getVisibleSize().height, c.design.height, 0.01f) << at;
        const Rect vp = view->getViewportRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 0.05f) << at;
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 0.05f) << at;
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, 0.05f) << at;
        // Design corners map to the viewport corners, y up.
        const Vec2 bottomLeft = view->designToFrame({0, 0});
        EXPECT_NEAR(bottomLeft.x, vp.origin.x, 0.05f) << at;
        EXPECT_NEAR(bottomLeft.y, vp.origin.y + vp.size.height, 0.05f) << at;
        const Vec2 back = view->frameToDesign(view->designToFrame({123, 456}));
        EXPECT_NEAR(back.x, 123, 0.01f);
        EXPECT_NEAR(back.y, 456, 0.01f);
    }
}

TEST(View, HeadlessCaptureWritesThePixelsDrawn) {
    auto view = View::createHeadless(64, 32);
    ASSERT_NE(view, nullptr);
    view->clear();
    SDL_SetRenderDrawColor(view->getRenderer(), 10, 200, 30, 255);
    SDL_Rect r{0, 0, 16, 32};
    SDL_RenderFillRect(view->getRenderer(), &r);
    testsupport::TempDir dir;
    ASSERT_TRUE(view->saveToPNG(dir.file("f.png")));
    SDL_Surface* png = IMG_Load(dir.file("f.png").c_str());
    ASSERT_NE(png, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_EQ(argb->w, 64);
    EXPECT_EQ(argb->h, 32);
    const auto* px = static_cast<const Uint32*>(argb->pixels);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x0AC81Eu);
    EXPECT_EQ(px[20] & 0xFFFFFF, 0u);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(png);
    EXPECT_FALSE(view->saveToPNG("/no/such/dir/f.png"));
}
