#include <SDL_image.h>

#include <algorithm>
#include <vector>

#include "../scene/StageFixture.h"
#include "TempDir.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

using namespace engine;

namespace {

// A bitmap font "n.fnt" in `dir`: two glyphs in a 20x10 picture, "1" red on the left, "2" green
// on the right; and "bad.fnt", which is no font file.
void writeTwoGlyphFont(const testsupport::TempDir& dir) {
    SDL_Surface* atlas = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect left{0, 0, 10, 10};
    SDL_Rect right{10, 0, 10, 10};
    SDL_FillRect(atlas, &left, SDL_MapRGBA(atlas->format, 255, 0, 0, 255));
    SDL_FillRect(atlas, &right, SDL_MapRGBA(atlas->format, 0, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(atlas, dir.file("n.png").c_str()), 0);
    SDL_FreeSurface(atlas);
    testsupport::writeFile(dir.file("n.font.json"),
                           R"({"image":"n.png","lineHeight":10,)"
                           R"("glyphs":{"1":[0,0,10,10,0,0,12],"2":[10,0,10,10,0,0,12]}})");
    testsupport::writeFile(dir.file("bad.font.json"), "{ nope");
}

}  // namespace

// Rendered texts are shared for the process; each test starts with none kept.
class Labels : public enginetest::StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        FontLibrary::getInstance()->clearTextCache();
    }
};

TEST_F(Labels, FontsByNameWithACjkFallback) {
    struct Case {
        const char* text;
        const char* font;
        const char* file;  // a part of the file name used
    } cases[] = {
        {"Coins", "Arial", "LiberationSans-Regular"},
        {"Coins", "Helvetica", "LiberationSans-Regular"},
        {"Coins", "Arial Bold", "LiberationSans-Bold"},
        {"关于", "Arial", "wqy-microhei"},
        {"Level 3 关于", "Arial", "wqy-microhei"},
    };
    for (const Case& c : cases) {
        Label* l = Label::createWithSystemFont(c.text, c.font, 20);
        EXPECT_NE(l->getUsedFontFile().find(c.file), std::string::npos) << c.text << " " << c.font;
        EXPECT_GT(l->getContentSize().width, 10) << c.text;
        EXPECT_GT(l->getContentSize().height, 15) << c.text;
    }
}

TEST_F(Labels, SizeFollowsTextUnlessDimensionsAreSet) {
    Label* l = Label::createWithSystemFont("ab", "Arial", 20);
    const float two = l->getContentSize().width;
    l->setString("abab");
    EXPECT_GT(l->getContentSize().width, two * 1.5f);
    l->setString("");
    EXPECT_EQ(l->getContentSize().width, 0);
    l->setDimensions(200, 80);
    l->setString("a fairly long line of text that has to wrap inside the box");
    EXPECT_EQ(l->getContentSize(), Size(200, 80));
    // Same look and text: the rendered picture is shared.
    const std::size_t cached = FontLibrary::getInstance()->textCacheSize();
    Label::createWithSystemFont("shared words", "Arial", 18);
    Label::createWithSystemFont("shared words", "Arial", 18);
    EXPECT_EQ(FontLibrary::getInstance()->textCacheSize(), cached + 1);
}

TEST_F(Labels, AlignmentPlacesTheTextInItsBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        Vec2 inked;  // a point of the 300x100 box that must have text on it
        Vec2 blank;  // and one that must not
    } cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, {8, 88}, {290, 10}},
        {TextHAlignment::Right, TextVAlignment::Bottom, {290, 10}, {8, 88}},
        {TextHAlignment::Center, TextVAlignment::Center, {150, 50}, {8, 88}},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        Label* l = Label::createWithSystemFont("WWWWW", "Arial", 30, {300, 100}, c.h, c.v);
        l->setAnchorPoint({0, 0});
        l->setPosition(100, 300);
        scene->addChild(l);
        SDL_Surface* f = frame();
        auto lit = [&](Vec2 p) {
            // Any bright pixel in a small square around the point.
            for (int dx = -6; dx <= 6; ++dx) {
                for (int dy = -6; dy <= 6; ++dy) {
                    if (at(f, Vec2{100, 300} + p +
                                  Vec2{static_cast<float>(dx), static_cast<float>(dy)})
                            .r > 128) {
                        return true;
                    }
                }
            }
            return false;
        };
        EXPECT_TRUE(lit(c.inked)) << static_cast<int>(c.h) << static_cast<int>(c.v);
        EXPECT_FALSE(lit(c.blank)) << static_cast<int>(c.h) << static_cast<int>(c.v);
        SDL_FreeSurface(f);
    }
}

TEST_F(Labels, BitmapFontLabelsFromOurFontFiles) {
    testsupport::TempDir dir;
    writeTwoGlyphFont(dir);
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    // Its picture drawn on its own first gave its pixels to the renderer; the lines of text
    // still copy glyphs out of it.
    Sprite* page = Sprite::create("n.png");
    scene->addChild(page);
    SDL_FreeSurface(frame());
    page->removeFromParent();

    LabelBMFont* label = LabelBMFont::create("121x", "n.fnt");  // "x" has no glyph
    EXPECT_EQ(label->getContentSize(), Size(36, 10));           // three advances of 12
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 100);
    scene->addChild(label);
    SDL_Surface* f = frame();
    EXPECT_TRUE(enginetest::sameRgb(at(f, {105, 105}), {255, 0, 0, 255}));
    EXPECT_TRUE(enginetest::sameRgb(at(f, {117, 105}), {0, 255, 0, 255}));
    EXPECT_TRUE(enginetest::sameRgb(at(f, {129, 105}), {255, 0, 0, 255}));
    SDL_FreeSurface(f);

    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    // Loaded fonts, failures too, are kept for the process by name: names of this run's own.
    LabelBMFont* broken = LabelBMFont::create("12", dir.file("bad.fnt"));
    LabelBMFont::create("12", dir.file("bad.fnt"));
    LabelBMFont::create("12", dir.file("missing.fnt"));
    setLogSink(nullptr);
    EXPECT_EQ(broken->getContentSize(), Size());
    EXPECT_EQ(lines.size(), 2u);  // once per file
    FileUtils::getInstance()->setSearchPaths({});
}

TEST_F(Labels, TextLooksTheSameUnderANewRenderer) {
    testsupport::TempDir dir;
    writeTwoGlyphFont(dir);
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    Label* plain = Label::createWithSystemFont("Coins 关于", "Arial", 20);
    Label* wrapped = Label::createWithSystemFont("a line that wraps in its box", "Arial", 20,
                                                 {120, 60}, TextHAlignment::Right);
    Label* greyed = Label::createWithSystemFont("Coins", "Arial", 20);
    greyed->setTextColor({255, 120, 0, 255});
    greyed->setGreyed(true);
    LabelBMFont* bitmap = LabelBMFont::create("12\n21", "n.fnt", TextHAlignment::Center);
    const std::vector<Node*> nodes{plain, wrapped, greyed, bitmap};
    std::vector<Uint32> frames[2];
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // The first renderer goes, and the pictures it held with it.
            for (Node* n : nodes) {
                n->retain();
                n->removeFromParent();
            }
            makeStage(480, 800, 480, 800, ResolutionPolicy::ShowAll);
        }
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->setPosition(240, 100 + 120 * static_cast<float>(i));
            scene->addChild(nodes[i]);
        }
        SDL_Surface* f = frame();
        for (int y = 0; y < f->h; ++y) {
            const auto* row =
                reinterpret_cast<const Uint32*>(static_cast<Uint8*>(f->pixels) + y * f->pitch);
            frames[pass].insert(frames[pass].end(), row, row + f->w);
        }
        SDL_FreeSurface(f);
    }
    for (Node* n : nodes) {
        n->release();
    }
    EXPECT_NE(std::count(frames[0].begin(), frames[0].end(), frames[0].front()),
              static_cast<std::ptrdiff_t>(frames[0].size()));  // something was drawn
    EXPECT_TRUE(frames[0] == frames[1]);
    FileUtils::getInstance()->setSearchPaths({});
}
