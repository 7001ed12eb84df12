/*
 * Changes a layered scene in one way per case and compares the frame that follows with the same
 * scene drawn whole, on the software renderer first and then on OpenGL if a window can be had.
 * Each case builds its scene anew, draws a first frame as the base for the change, makes the
 * change and draws again. The helpers make pictures whose pixels tell their place, copy a frame
 * into a plain vector so that two frames compare with ==, and add up the area redrawn. Figures
 * about the last frame have to be read before the whole frame is drawn for comparison.
 */
#include <SDL.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "StageFixture.h"
#include "XDisplay.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// An opaque picture whose every pixel differs from its neighbours', so that a pixel drawn
// from the wrong place or left stale shows.
Texture* ramp(int w, int h, int seed = 0) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the pitch, which is in bytes and may be more than w * 4.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            // The sum is not cut to eight bits, so past 255 its upper bits are ORed into green: at
            // (470, 5) red is 3290 % 256 = 218, green 25, and the sum 475 puts 219 in blue and its
            // ninth bit on green's lowest, already set.
            row[x] = 0xFF000000u | static_cast<Uint32>((x * 7 + seed) % 256 << 16) |
                     static_cast<Uint32>((y * 5) % 256 << 8) | static_cast<Uint32>(x + y + seed);
        }
    }
    SDL_UnlockSurface(s);
    return Texture::createWithSurface(s);
}

// Copies the rows without their padding, so that two frames compare by picture alone, and frees f,
// which the caller must not use afterwards. It reads four bytes a pixel, so f must be a 32-bit
// surface.
std::vector<Uint32> pixelsOf(SDL_Surface* f) {
    std::vector<Uint32> out;
    for (int y = 0; y < f->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(f->pixels) + y * f->pitch);
        out.insert(out.end(), row, row + f->w);
    }
    SDL_FreeSurface(f);
    return out;
}

long long areaOf(const std::vector<Renderer::Box>& boxes) {
    long long total = 0;
    for (const Renderer::Box& b : boxes) {
        // Widened before the multiplication. Where two boxes overlap the shared part counts twice,
        // so the total never comes out below the area really covered.
        total += static_cast<long long>(b.x1 - b.x0) * (b.y1 - b.y0);
    }
    return total;
}

}  // namespace

class PartialRedraw : public enginetest::StageTest {
  protected:
    // The frame drawn where it changed, and the same frame drawn whole.
    std::vector<Uint32> partial() { return pixelsOf(frame()); }
    std::vector<Uint32> whole() {
        // This draws the frame again, so the pixels and figures of a partial frame must have been
        // taken before the call.
        Stage::getInstance()->drawWholeFrame();
        return pixelsOf(Stage::getInstance()->getView()->readPixels());
    }
};

// A scene of layered pictures, clips and fills, changed one way per case after a first frame:
// the frame drawn only where it changed is the frame drawn whole, bit for bit, on each renderer
// kind there is, and a small change draws a small part of the frame.
TEST_F(PartialRedraw, AChangedFrameIsTheWholeFrameBitForBit) {
    // The changes below capture these variables by reference, and so act on the nodes of the
    // latest build().
    Sprite* back = nullptr;
    Sprite* a = nullptr;
    Sprite* b = nullptr;
    Sprite* inClip = nullptr;
    LayerColor* veil = nullptr;
    Texture* changing = nullptr;
    auto build = [&] {
        scene->removeAllChildren();
        auto put = [&](Node* parent, Texture* t, float x, float y) {
            Sprite* s = Sprite::createWithTexture(t);
            s->setAnchorPoint({0, 0});
            s->setPosition(x, y);
            parent->addChild(s);
            return s;
        };
        back = put(scene, ramp(480, 800), 0, 0);
        a = put(scene, ramp(100, 80, 3), 40, 500);
        changing = ramp(60, 60, 9);
        b = put(scene, changing, 70, 530);
        ClippingRectangleNode* clip = ClippingRectangleNode::create({200, 100, 150, 150});
        scene->addChild(clip);
        inClip = put(clip, ramp(200, 200, 5), 180, 90);
        veil = LayerColor::create({0, 0, 255, 100}, 120, 60);
        veil->setPosition(300, 600);
        scene->addChild(veil);
    };
    // The limits leave room for the old and the new place of what changed. The picture inside the
    // clip is 200x200, or 40000 pixels, but its limit is 30000: just the 150x150 that the clip
    // lets through may be drawn again.
    struct Case {
        const char* name;
        std::function<void()> change;
        bool changed;
        long long mostPixels;  // the area drawn again may not exceed it
    } cases[] = {
        {"nothing", [] {}, false, 0},
        {"a picture moved", [&] { a->setPosition(45, 502); }, true, 30000},
        {"a picture moved by a fraction of a pixel", [&] { a->setPosition(40.4f, 500.3f); }, true,
         30000},
        {"a picture faded", [&] { b->setOpacity(120); }, true, 10000},
        {"a picture tinted",
         [&] {
             b->setColor({200, 100, 50});
         },
         true, 10000},
        {"a picture turned", [&] { b->setRotation(30); }, true, 20000},
        {"a picture hidden", [&] { a->setVisible(false); }, true, 15000},
        {"a picture removed", [&] { b->removeFromParent(); }, true, 10000},
        {"a picture added on top",
         [&] {
             Sprite* s = Sprite::createWithTexture(ramp(30, 30, 1));
             s->setPosition(400, 100);
             scene->addChild(s);
         },
         true, 5000},
        {"two pictures swapped in order", [&] { a->setLocalZOrder(5); }, true, 15000},
        {"a picture's pixels replaced",
         [&] {
             SDL_Surface* s =
                 SDL_CreateRGBSurfaceWithFormat(0, 60, 60, 32, SDL_PIXELFORMAT_ARGB8888);
             SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 30, 255));
             // No node is touched here: the change has to be noticed through the texture that b
             // shows.
             changing->updateSurface(s);
         },
         true, 10000},
        {"inside a clip, moved", [&] { inClip->setPosition(170, 80); }, true, 30000},
        {"a veil grown",
         [&] {
             veil->setContentSize({160, 70});
         },
         true, 20000},
        {"changes far apart",
         [&] {
             // One box around both changes would be about 380x160, or 60800 pixels, so the limit
             // of 40000 holds only if they are kept as separate boxes.
             a->setPosition(42, 500);
             veil->setOpacity(30);
         },
         true, 40000},
        {"the background moved", [&] { back->setPosition(0, 3); }, true, 480 * 800},
    };
    for (const bool openGL : {false, true}) {
        const char* kind = openGL ? "OpenGL" : "software";
        if (openGL) {
            std::string why;
            auto window = testsupport::openGLWindow(480, 800, &why);
            if (window == nullptr) {
                std::printf("OpenGL left out: %s\n", why.c_str());
                continue;
            }
            useView(std::move(window), 480, 800, ResolutionPolicy::ShowAll);
        }
        for (const Case& c : cases) {
            build();
            const std::vector<Uint32> first = partial();
            ASSERT_TRUE(first == whole()) << "first frame, " << kind;
            // The right way up: the top right corner shows the background's top right pixel.
            const Uint32 x = 470;
            // Comparing partial with whole would miss a flip common to both, so one pixel is
            // checked against the ramp's own formula.
            const Uint32 y = 5;
            EXPECT_EQ(first[y * 480 + x],
                      0xFF000000u | ((x * 7) % 256 << 16) | ((y * 5) % 256 << 8) | (x + y))
                << kind;
            c.change();
            // Called directly, not through partial(), for its return value.
            const bool changed = Stage::getInstance()->drawFrame();
            const std::vector<Uint32> drawn =
                pixelsOf(Stage::getInstance()->getView()->readPixels());
            EXPECT_EQ(changed, c.changed) << c.name << ", " << kind;
            EXPECT_LE(areaOf(Stage::getInstance()->getLastChangedBoxes()), c.mostPixels)
                << c.name << ", " << kind;
            EXPECT_TRUE(drawn == whole()) << c.name << ", " << kind;
        }
    }
}
