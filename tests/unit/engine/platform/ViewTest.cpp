/*
 * Checks View in its headless and its window form: how design coordinates map to the frame, what a
 * capture writes to disk, and how SDL events become callbacks. Design coordinates have y pointing
 * up and frame coordinates have it pointing down, so each conversion flips the axis. The window
 * test pushes made-up events into SDL's queue, polls once and compares the recorded sequence of
 * callbacks. Captures are read back with SDL_image, so the checks see what is really in the file.
 */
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
    // The limit falls between two heights at width 480: 797 gives 1.6604 and keeps the width, 796
    // gives 1.6583 and shows all.
    if (ratio > 1.66f) {
        // The design height follows the frame's proportions, so nothing is left over at the edges:
        // 960 by 1600 gives 480 by 800.
        view.setDesignResolutionSize(480, 480 * ratio, ResolutionPolicy::FixedWidth);
    } else {
        view.setDesignResolutionSize(480, 480 * 1.66f, ResolutionPolicy::ShowAll);
    }
}

}  // namespace

TEST(View, DesignResolutionPolicies) {
    // With ShowAll the smaller of the two scales wins and the rest is split evenly. At 1280 by 720
    // the scale is 720 / 796.8 = 0.9036, the viewport is 480 * 0.9036 = 433.73 wide, and half of
    // the remaining 846.27 gives the left edge of 423.13.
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
        // The bottom of the design lies at the lower edge of the viewport, which is its largest y
        // in the frame.
        EXPECT_NEAR(bottomLeft.y, vp.origin.y + vp.size.height, 0.05f) << at;
        // The two conversions must undo each other, whatever the policy and the bars at the sides.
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
    // Covers the left quarter of the frame, so one capture holds both drawn and merely cleared
    // pixels.
    SDL_Rect r{0, 0, 16, 32};
    SDL_RenderFillRect(view->getRenderer(), &r);
    testsupport::TempDir dir;
    ASSERT_TRUE(view->saveToPNG(dir.file("f.png")));
    SDL_Surface* png = IMG_Load(dir.file("f.png").c_str());
    ASSERT_NE(png, nullptr);
    // Converted to a fixed format first, so the pixel tests do not depend on the layout the PNG
    // was loaded in.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_EQ(argb->w, 64);
    EXPECT_EQ(argb->h, 32);
    const auto* px = static_cast<const Uint32*>(argb->pixels);
    // 10, 200, 30 is 0A, C8, 1E in hex; the mask drops alpha. Pixel 20 of the first row lies to
    // the right of the 16-pixel rectangle and must be black.
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x0AC81Eu);
    EXPECT_EQ(px[20] & 0xFFFFFF, 0u);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(png);
    // A file that cannot be written is reported by the return value.
    EXPECT_FALSE(view->saveToPNG("/no/such/dir/f.png"));
}

// The window back-end, on SDL's display-less "offscreen" video driver: the same drawing, input
// turned into touches and keys, minimise and restore into background and foreground.
TEST(View, WindowInputAndCapture) {
    // Has to be set before the window is created, because SDL picks its driver when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto view = View::createWindow("test", 240, 400);
    if (!view) {
        GTEST_SKIP() << "no offscreen video driver here";
    }
    EXPECT_FALSE(view->isHeadless());
    view->setDesignResolutionSize(480, 800, ResolutionPolicy::ShowAll);
    std::vector<std::string> seen;
    // Records a touch as "phase:id:x,y" in whole design points, which lets touches, keys and
    // window changes share one list and be compared in order.
    view->onTouch = [&](TouchPhase phase, int id, Vec2 p) {
        const Vec2 d = view->frameToDesign(p);
        seen.push_back(std::to_string(static_cast<int>(phase)) + ":" + std::to_string(id) + ":" +
                       std::to_string(static_cast<int>(d.x)) + "," +
                       std::to_string(static_cast<int>(d.y)));
    };
    view->onKeyReleased = [&](KeyCode k) { seen.push_back(k == KeyCode::Back ? "back" : "key"); };
    view->onBackground = [&] { seen.push_back("background"); };
    view->onForeground = [&] { seen.push_back("foreground"); };

    // SDL copies an event into its queue, so the same variable can be refilled for the next one.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 50;
    e.button.y = 100;
    push(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 60;
    e.motion.y = 100;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 60;
    e.button.y = 100;
    push(e);
    e = {};
    e.type = SDL_KEYUP;
    // Escape stands in for the Back key; the letter after it must arrive as some other key.
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    e.key.keysym.sym = SDLK_a;
    push(e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(e);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    push(e);
    // A single poll has to work through the whole queue in order, and it returns true as long as
    // no quit event was among them.
    EXPECT_TRUE(view->pollEvents());
    const int w = static_cast<int>(view->getFrameSize().width);
    // Worked out from left to right in whole numbers: with w = 240, 50 * 240 / 240 = 50, then 50 *
    // 480 / 240 = 100. The move by 10 pixels adds 20 points. For y, 100 of 400 pixels from the top
    // is 600 of 800 points from the bottom.
    const int x0 = 50 * w / 240 * 480 / w;  // 100 design points when the frame is 240 wide
    EXPECT_EQ(seen, (std::vector<std::string>{"0:0:" + std::to_string(x0) + ",600",
                                              "1:0:" + std::to_string(x0 + 20) + ",600",
                                              "2:0:" + std::to_string(x0 + 20) + ",600", "back",
                                              "key", "background", "foreground"}));
    e = {};
    e.type = SDL_QUIT;
    push(e);
    // Quitting shows in two ways, the return value of the poll and the lasting shouldClose(). The
    // view itself stays usable, as the drawing below relies on.
    EXPECT_FALSE(view->pollEvents());
    EXPECT_TRUE(view->shouldClose());

    view->clear();
    SDL_SetRenderDrawColor(view->getRenderer(), 200, 10, 10, 255);
    // A null rectangle fills the whole target, so the first pixel is enough to check: 200, 10, 10
    // is C8, 0A, 0A.
    SDL_RenderFillRect(view->getRenderer(), nullptr);
    testsupport::TempDir dir;
    ASSERT_TRUE(view->saveToPNG(dir.file("w.png")));
    SDL_Surface* png = IMG_Load(dir.file("w.png").c_str());
    ASSERT_NE(png, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_EQ(static_cast<const Uint32*>(argb->pixels)[0] & 0xFFFFFF, 0xC80A0Au);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(png);
}
