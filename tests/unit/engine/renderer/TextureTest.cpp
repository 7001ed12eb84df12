#include <SDL_image.h>

#include <vector>

#include "../scene/StageFixture.h"
#include "TempDir.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using enginetest::sameRgb;

namespace {

// 16 x 8 pixels of every colour, alpha falling to the right: every pixel differs from its
// neighbours, so a shifted or mis-filtered copy shows.
SDL_Surface* pattern() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const auto a = static_cast<Uint32>(255 - x * 9);
            const auto r = static_cast<Uint32>(x * 16);
            const auto g = static_cast<Uint32>(y * 32);
            const auto b = static_cast<Uint32>((x * 7 + y * 13) % 256);
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return s;
}

std::vector<Uint32> pixelsOf(const SDL_Surface* s) {
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}

// The pixels of a render-target texture.
std::vector<Uint32> pixelsOf(SDL_Renderer* renderer, SDL_Texture* texture) {
    int w = 0;
    int h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    std::vector<Uint32> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, texture);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(),
                         w * static_cast<int>(sizeof(Uint32)));
    SDL_SetRenderTarget(renderer, previous);
    return out;
}

}  // namespace

class Textures : public enginetest::StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        SDL_Surface* s = pattern();
        ASSERT_EQ(IMG_SavePNG(s, dir.file("pattern.png").c_str()), 0);
        original = pixelsOf(s);
        SDL_FreeSurface(s);
        FileUtils::getInstance()->setSearchPaths({dir.path()});
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths({});
        StageTest::TearDown();
    }
    SDL_Renderer* renderer() const { return Stage::getInstance()->getView()->getRenderer(); }
    // Drawn once, the picture lets its pixels go; what still needs them reads the file again.
    void drawThenReadAgain(Texture* t) {
        Sprite* sprite = Sprite::createWithTexture(t);
        sprite->setPosition(100, 100);
        scene->addChild(sprite);
        SDL_FreeSurface(frame());
        EXPECT_EQ(t->getSurface(), nullptr);
        SDL_Surface* copy = t->copyPixels();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(pixelsOf(copy), original);
        SDL_FreeSurface(copy);
    }

    testsupport::TempDir dir;
    std::vector<Uint32> original;
};

TEST_F(Textures, PictureFromAFileHoldsItsPixelsOnlyUntilDrawn) {
    Texture* t = TextureCache::getInstance()->addImage("pattern.png");
    ASSERT_FALSE(t->isPlaceholder());
    EXPECT_NE(t->getSurface(), nullptr);  // no renderer has them yet
    drawThenReadAgain(t);
    EXPECT_EQ(t->getPixel(3, 2), (Color4B{48, 64, 47, 228}));
    EXPECT_EQ(t->getPixel(16, 0), (Color4B{0, 0, 0, 0}));
    const Color4B grey = t->getGreyCopy()->getPixel(3, 2);
    const int luma = static_cast<int>(0.299 * 48 + 0.587 * 64 + 0.114 * 47 + 0.5);
    EXPECT_EQ(grey, (Color4B{static_cast<Uint8>(luma), static_cast<Uint8>(luma),
                             static_cast<Uint8>(luma), 228}));

    // A picture made in memory has nowhere to read them again: it keeps them.
    Texture* made = solid({0, 0, 255, 255}, 4, 4);
    made->getSDLTexture(renderer());
    EXPECT_NE(made->getSurface(), nullptr);
    EXPECT_EQ(made->getPixel(1, 1), (Color4B{0, 0, 255, 255}));
}

// A picture read early on a thread of its own is the same picture, read again from its file
// once its first pixels were drawn; a name that is no file is left alone.
TEST_F(Textures, APrefetchedPictureIsTheSamePictureAndIsReadAgainLater) {
    SDL_Surface* s = pattern();
    ASSERT_EQ(IMG_SavePNG(s, dir.file("early.png").c_str()), 0);
    SDL_FreeSurface(s);
    TextureCache* cache = TextureCache::getInstance();
    cache->prefetch("early.png");
    cache->prefetch("nowhere.png");
    EXPECT_EQ(cache->findImage("nowhere.png"), nullptr);

    Texture* t = cache->findImage("early.png");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->getSurface(), nullptr);
    EXPECT_EQ(pixelsOf(t->getSurface()), original);
    drawThenReadAgain(t);

    // One never asked for is let go with the cache's pictures.
    SDL_Surface* unused = pattern();
    ASSERT_EQ(IMG_SavePNG(unused, dir.file("unused.png").c_str()), 0);
    SDL_FreeSurface(unused);
    cache->prefetch("unused.png");
    cache->removeAllTextures();
}

TEST_F(Textures, ANewRendererDrawsThePictureAndItsGreyCopyAgain) {
    // Opaque columns: 0-7 red, 8-15 green.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect right{8, 0, 8, 8};
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(s, dir.file("halves.png").c_str()), 0);
    SDL_FreeSurface(s);
    const int greyRed = static_cast<int>(0.299 * 255 + 0.5);
    for (int view = 0; view < 2; ++view) {
        if (view == 1) {
            makeStage(480, 800, 480, 800, ResolutionPolicy::ShowAll);  // the old renderer goes
        }
        Sprite* plain = Sprite::create("halves.png");
        plain->setPosition(100, 100);
        Sprite* grey = Sprite::create("halves.png");
        grey->setPosition(200, 100);
        grey->setGreyed(true);
        scene->addChild(plain);
        scene->addChild(grey);
        SDL_Surface* f = frame();
        EXPECT_TRUE(sameRgb(at(f, {96, 100}), {255, 0, 0, 255})) << "view " << view;
        EXPECT_TRUE(sameRgb(at(f, {104, 100}), {0, 255, 0, 255})) << "view " << view;
        const Color4B g = at(f, {196, 100});
        EXPECT_TRUE(sameRgb(g, {static_cast<Uint8>(greyRed), static_cast<Uint8>(greyRed),
                                static_cast<Uint8>(greyRed), 255}))
            << "view " << view;
        SDL_FreeSurface(f);
    }
}

TEST_F(Textures, ScaledCopyIsTheLinearStretchOfItsRectangle) {
    Texture* t = TextureCache::getInstance()->addImage("pattern.png");
    SDL_Surface* source = pattern();
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    struct Case {
        SDL_Rect src;
        int dw, dh;
    } cases[] = {
        {{0, 0, 16, 8}, 40, 20},  // larger
        {{0, 0, 16, 8}, 7, 3},    // smaller
        {{4, 2, 8, 5}, 13, 9},    // a piece of it, as an atlas frame
        {{0, 0, 16, 8}, 16, 1},   // one row
    };
    // Made while the frame draws into a clipped target of its own (as stencil clipping does):
    // both are the frame's again afterwards.
    SDL_Texture* target =
        SDL_CreateTexture(renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 480, 800);
    ASSERT_NE(target, nullptr);
    SDL_SetRenderTarget(renderer(), target);
    const SDL_Rect clip{10, 20, 30, 40};
    SDL_RenderSetClipRect(renderer(), &clip);
    for (const Case& c : cases) {
        SDL_Texture* scaled =
            t->getScaledSDLTexture(renderer(), c.src.x, c.src.y, c.src.w, c.src.h, c.dw, c.dh);
        ASSERT_NE(scaled, nullptr) << c.dw << "x" << c.dh;
        EXPECT_EQ(SDL_GetRenderTarget(renderer()), target);
        SDL_Rect now{};
        SDL_RenderGetClipRect(renderer(), &now);
        EXPECT_TRUE(SDL_RenderIsClipEnabled(renderer()) == SDL_TRUE && SDL_RectEquals(&now, &clip));
        EXPECT_EQ(
            t->getScaledSDLTexture(renderer(), c.src.x, c.src.y, c.src.w, c.src.h, c.dw, c.dh),
            scaled);  // made once

        SDL_Surface* expected =
            SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_EQ(SDL_SoftStretchLinear(source, &c.src, expected, nullptr), 0);
        EXPECT_EQ(pixelsOf(renderer(), scaled), pixelsOf(expected)) << c.dw << "x" << c.dh;
        SDL_FreeSurface(expected);
        SDL_RenderSetClipRect(renderer(), &clip);  // reading back moved between targets
    }
    SDL_SetRenderTarget(renderer(), nullptr);
    SDL_DestroyTexture(target);
    SDL_FreeSurface(source);
}
