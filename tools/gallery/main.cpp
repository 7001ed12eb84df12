// The engine gallery: every node and widget kind on one screen, with actions in flight.
//
//   gallery [--headless] [--frame WxH] [--script FILE] [--out FILE] [--assets DIR]
//           [--res DIR --layout NAME]
//
// Without a script the headless run advances one second and writes --out (gallery.png).
// With --layout it shows that layout (from the resource tree DIR and DIR/layouts) instead.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/actions/Action.h"
#include "engine/animation/Armature.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/View.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TableView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

// ---- generated pictures

SDL_Surface* canvas(int w, int h) {
    // Every pixel starts as transparent black. put() relies on this 32-bit ARGB layout, and the
    // surface belongs to the caller until save() frees it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0);
    return s;
}

// Ignores points outside the surface. The pixel is overwritten, not blended: 255, 210, 40 with
// alpha 255 is stored as 0xFFFFD228.
void put(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) {
        return;
    }
    // The pitch counts bytes and may exceed w * 4, so the row is found through a byte pointer
    // before it is treated as 32-bit pixels.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    row[x] = (static_cast<Uint32>(a) << 24) | (static_cast<Uint32>(r) << 16) |
             (static_cast<Uint32>(g) << 8) | b;
}

// SDL clips the rectangle to the surface and overwrites what is there, alpha included, so later
// fills cover earlier ones.
void fill(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a = 255) {
    SDL_Rect rect{x, y, w, h};
    SDL_FillRect(s, &rect, SDL_MapRGBA(s->format, r, g, b, a));
}

// Takes over the surface and frees it even when writing fails, so the caller must not touch it
// afterwards.
bool save(SDL_Surface* s, const std::string& path) {
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// Shades a disc lit from the upper left. The corners stay transparent, and the clipping samples
// depend on that for a round stencil.
SDL_Surface* ball(int d, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = canvas(d, d);
    const float c = static_cast<float>(d) / 2;
    for (int y = 0; y < d; ++y) {
        for (int x = 0; x < d; ++x) {
            // Measured from the pixel's centre, hence the half, so the disc is symmetric. Divided
            // by the radius, the distance is 1 at the rim.
            const float dx = static_cast<float>(x) + 0.5f - c;
            const float dy = static_cast<float>(y) + 0.5f - c;
            const float dist = std::sqrt(dx * dx + dy * dy) / c;
            if (dist <= 1) {
                // The light is 1.1 at a point a third of the radius left of and above the centre
                // and drops by 0.5 per radius of distance. The centre is about 0.47 radii away, so
                // it gets about 0.86, and a channel of 230 becomes roughly 198 there.
                const float light =
                    1.1f -
                    0.5f * std::sqrt((dx + c / 3) * (dx + c / 3) + (dy + c / 3) * (dy + c / 3)) / c;
                // Near the highlight a channel of 240 reaches about 264. The clamp comes before
                // the cast because converting a float outside the range of Uint8 is undefined.
                auto shade = [&](Uint8 v) {
                    return static_cast<Uint8>(
                        std::clamp(static_cast<float>(v) * light, 0.0f, 255.0f));
                };
                put(s, x, y, shade(r), shade(g), shade(b), 255);
            }
        }
    }
    return s;
}

// Paints three nested squares: a dark rim 3 pixels wide, the given colour as far as `border`, and
// a lighter middle. `border` is the inset at which the picture can be cut into nine slices without
// stretching the frame.
SDL_Surface* panel(int side, int border, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = canvas(side, side);
    fill(s, 0, 0, side, side, 40, 30, 20);
    fill(s, 3, 3, side - 6, side - 6, r, g, b);
    // Lightening is capped, since 230 + 40 would wrap round in a Uint8.
    fill(s, border, border, side - 2 * border, side - 2 * border,
         static_cast<Uint8>(std::min(255, r + 40)), static_cast<Uint8>(std::min(255, g + 40)),
         static_cast<Uint8>(std::min(255, b + 40)));
    return s;
}

// Bands 20 pixels wide that alternate between two colours, so movement, rotation and clipping are
// easy to see. A width of 220 gives eleven bands, and the first and last have the same colour.
SDL_Surface* stripes(int w, int h) {
    SDL_Surface* s = canvas(w, h);
    for (int x = 0; x < w; x += 20) {
        const bool odd = (x / 20) % 2 != 0;
        fill(s, x, 0, 20, h, odd ? 250 : 30, odd ? 200 : 120, odd ? 40 : 220);
    }
    return s;
}

// A bitmap font of digits and a few signs, set from the system font with an outline.
bool digitsFont(const std::string& dir) {
    if (TTF_Init() != 0) {
        return false;
    }
    TTF_Font* font =
        TTF_OpenFont(FontLibrary::getInstance()->fileForName("Arial Bold").c_str(), 26);
    if (font == nullptr) {
        return false;
    }
    const std::string chars = "0123456789+-,/";
    // Reserves 20 pixels for each of the 14 characters, 280 in all. Glyphs are packed by their
    // real widths, so the widths plus the gaps must fit into that total; a larger font size needs
    // a larger atlas, because the blit clips silently.
    SDL_Surface* atlas = canvas(20 * static_cast<int>(chars.size()), 32);
    std::string json =
        "{\"format\":\"bazaarium-font\",\"image\":\"digits.png\",\"lineHeight\":32,"
        "\"glyphs\":{";
    int x = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char text[2] = {chars[i], 0};
        SDL_Surface* glyph = TTF_RenderUTF8_Blended(font, text, {255, 210, 40, 255});
        if (glyph == nullptr) {
            continue;
        }
        // Copies colour and alpha as they are. Blending would mix the half-covered edge pixels
        // with the transparent black of the atlas and darken the outlines.
        SDL_SetSurfaceBlendMode(glyph, SDL_BLENDMODE_NONE);
        SDL_Rect dst{x, 0, glyph->w, glyph->h};
        SDL_BlitSurface(glyph, nullptr, atlas, &dst);
        // Each entry holds x, y, width, height, two zeros and the width again. The height is
        // capped at the 32 rows of the atlas.
        json += std::string(i ? "," : "") + "\"" + text + "\":[" + std::to_string(x) + ",0," +
                std::to_string(glyph->w) + "," + std::to_string(std::min(32, glyph->h)) + ",0,0," +
                std::to_string(glyph->w) + "]";
        // One empty column separates neighbours: after a first glyph 14 pixels wide, the next
        // starts at x = 15.
        x += glyph->w + 1;
        SDL_FreeSurface(glyph);
    }
    json += "}}";
    TTF_CloseFont(font);
    std::ofstream(dir + "digits.font.json") << json;
    return save(atlas, dir + "digits.png");
}

// `dir` must end with a separator, because file names are appended to it directly. Returns false
// if any picture or the font could not be made.
bool makeAssets(const std::string& dir) {
    std::filesystem::create_directories(dir);
    bool ok = save(ball(64, 230, 60, 50), dir + "ball.png");
    // save() stands before `&& ok`, so the remaining pictures are still written after one has
    // failed.
    ok = save(ball(48, 60, 160, 240), dir + "blue.png") && ok;
    ok = save(panel(48, 12, 180, 120, 60), dir + "panel.png") && ok;
    ok = save(panel(60, 14, 70, 150, 70), dir + "button.png") && ok;
    ok = save(panel(60, 14, 40, 100, 40), dir + "button_pressed.png") && ok;
    ok = save(stripes(220, 140), dir + "stripes.png") && ok;
    SDL_Surface* bar = canvas(200, 22);
    fill(bar, 0, 0, 200, 22, 30, 200, 90);
    fill(bar, 0, 0, 200, 6, 120, 240, 160);
    ok = save(bar, dir + "bar.png") && ok;
    ok = save(panel(40, 6, 230, 230, 230), dir + "check_bg.png") && ok;
    SDL_Surface* cross = canvas(40, 40);
    // Draws both diagonals with 4x4 squares. The second is the mirror image in a width of 40: for
    // i = 8 the first square covers columns 8 to 11 and the other starts at 39 - 8 - 3 = 28,
    // covering 28 to 31.
    for (int i = 8; i < 32; ++i) {
        fill(cross, i, i, 4, 4, 200, 30, 30);
        fill(cross, 39 - i - 3, i, 4, 4, 200, 30, 30);
    }
    ok = save(cross, dir + "check_cross.png") && ok;
    // A small armature: a body with a head and a waving arm.
    std::ofstream(dir + "waver.anim.json") << R"({
  "format": "bazaarium-animation", "version": 1, "name": "waver", "fps": 24,
  "bones": [
    { "name": "body", "position": [0, 0], "z": 0, "displays": [ { "image": "panel.png", "pivot": [0.5, 0] } ] },
    { "name": "head", "parent": "body", "position": [0, 56], "z": 1, "displays": [ { "image": "blue.png" } ] },
    { "name": "arm", "parent": "body", "position": [18, 34], "z": 2, "scale": [0.3, 0.4],
      "displays": [ { "image": "bar.png", "pivot": [0, 0.5] } ] }
  ],
  "movements": [
    { "name": "wave", "duration": 24, "loop": true, "bones": {
        "arm": [ { "frame": 0, "rotation": -60 }, { "frame": 12, "rotation": 20 }, { "frame": 24, "rotation": -60 } ],
        "head": [ { "frame": 0, "position": [0, 56] }, { "frame": 12, "position": [0, 62] }, { "frame": 24, "position": [0, 56] } ]
    } }
  ]
})";
    // The font is made first in this expression, so it is attempted even when a picture has
    // failed.
    return digitsFont(dir) && ok;
}

// ---- the scene

Label* caption(Node* parent, const std::string& text, Vec2 at) {
    // The order of 10 puts captions above samples added without an order of their own.
    Label* l = Label::createWithSystemFont(text, "Arial", 13);
    l->setTextColor({220, 220, 220, 255});
    l->setPosition(at);
    parent->addChild(l, 10);
    return l;
}

// Supplies 30 rows for the table sample. Cells are reused, so everything that depends on the index
// has to be set again on each request.
struct Rows : ui::TableViewDataSource {
    Size cellSizeForTable(ui::TableView*) override { return {140, 30}; }
    std::size_t numberOfCellsInTableView(ui::TableView*) override { return 30; }
    ui::TableViewCell* tableCellAtIndex(ui::TableView* table, std::size_t idx) override {
        // A null result means there is no cell to reuse. Only then are the children built, and
        // they get names so that a reused cell's parts can be found again.
        ui::TableViewCell* cell = table->dequeueCell();
        if (cell == nullptr) {
            cell = ui::TableViewCell::create();
            // Two pixels lower than the 30 of the cell, which leaves a gap between rows.
            LayerColor* back = LayerColor::create({0, 0, 0, 255}, 140, 28);
            back->setName("back");
            cell->addChild(back);
            Label* l = Label::createWithSystemFont("", "Arial", 14);
            l->setName("text");
            l->setPosition(70, 14);
            cell->addChild(l);
        }
        // Even rows get 60 and odd rows 90, with 40 more in blue, so neighbouring rows can be told
        // apart.
        const auto shade = static_cast<std::uint8_t>(idx % 2 == 0 ? 60 : 90);
        cell->getChildByName("back")->setColor(
            {shade, shade, static_cast<std::uint8_t>(shade + 40)});
        dynamic_cast<Label*>(cell->getChildByName("text"))->setString("row " + std::to_string(idx));
        return cell;
    }
};

// The table view receives this object's address and lives on in the scene after buildGallery()
// returns, so a local variable there would be gone too early.
Rows rows;

// Places the samples from the top edge downwards, at x positions meant for a design width of 480.
// The lowest captions sit 750 below the top, which fits the smallest design height main sets,
// about 797. The view, the generated pictures and the search path must be in place before the
// call.
Scene* buildGallery() {
    Scene* scene = Scene::create();
    const Size size = Stage::getInstance()->getVisibleSize();
    LayerColor* back = LayerColor::create({34, 38, 52, 255}, size.width, size.height);
    scene->addChild(back, -10);

    Label* title = Label::createWithSystemFont("Engine gallery", "Arial", 28);
    title->setPosition(size.width / 2, size.height - 26);
    scene->addChild(title);
    Label* cjk = Label::createWithSystemFont("关于 · 商店 · 仓库", "Arial", 22);
    cjk->setTextColor({255, 220, 120, 255});
    cjk->setPosition(size.width / 2, size.height - 58);
    scene->addChild(cjk);

    // Row 1: sprites and their transforms.
    float y = size.height - 120;
    const char* names[] = {"plain", "rotated", "scaled, mirrored", "tinted", "faded", "grey copy"};
    for (int i = 0; i < 6; ++i) {
        Sprite* s = Sprite::create("ball.png");
        // Centres run from 45 to 435 in steps of 78. The index ties together the caption and the
        // effect, so a new sample needs an entry in both and a new loop limit.
        const float x = 45 + static_cast<float>(i) * 78;
        s->setPosition(x, y);
        if (i == 1) {
            s->setRotation(30);
            s->setScale(1, 0.6f);
        } else if (i == 2) {
            // The negative horizontal factor mirrors the picture.
            s->setScale(-1.2f, 0.8f);
        } else if (i == 3) {
            s->setColor({120, 255, 120});
        } else if (i == 4) {
            s->setOpacity(110);
        } else if (i == 5) {
            s->setGreyed(true);
        }
        scene->addChild(s);
        caption(scene, names[i], {x, y - 44});
    }

    // Row 2: colour layer, nine-slice, progress timers, missing picture.
    y = size.height - 230;
    LayerColor* layer = LayerColor::create({200, 80, 160, 255}, 70, 60);
    // This node is placed by its lower left corner, unlike the sprites: 12 + 70 / 2 = 47 is the
    // caption's x, and y - 30 centres its height of 60 on the row.
    layer->setPosition(12, y - 30);
    scene->addChild(layer);
    caption(scene, "colour layer", {47, y - 44});
    Scale9Sprite* nine = Scale9Sprite::create("panel.png", 12, 12, 12, 12);
    // The insets of 12 equal the border panel.png was drawn with. At 120x70 the corners keep their
    // size and the middle stretches from 24x24 to 96x46.
    nine->setContentSize({120, 70});
    nine->setPosition(150, y);
    scene->addChild(nine);
    caption(scene, "nine-slice 120x70", {150, y - 44});
    ProgressTimer* radial = ProgressTimer::create(Sprite::create("blue.png"));
    radial->setPercentage(65);
    radial->setPosition(255, y);
    scene->addChild(radial);
    caption(scene, "radial 65%", {255, y - 44});
    ProgressTimer* barTimer = ProgressTimer::create(Sprite::create("bar.png"));
    barTimer->setType(ProgressTimer::Type::Bar);
    // With the midpoint at the left edge and a change rate of 1 across and 0 upwards, the bar
    // grows from left to right at full height.
    barTimer->setMidpoint({0, 0.5f});
    barTimer->setBarChangeRate({1, 0});
    barTimer->setScale(0.5f, 1);
    barTimer->setPosition(345, y);
    barTimer->setPercentage(10);
    // Lasts two seconds from 10 to 90 percent, so the headless picture, taken after one second,
    // catches it near the halfway mark.
    barTimer->runAction(ProgressTo::create(2, 90));  // in flight
    scene->addChild(barTimer);
    caption(scene, "bar, in flight", {345, y - 44});
    // makeAssets() writes no picture of this name. The result is used unchecked, so create() has
    // to return a node even for a missing file.
    Sprite* missing = Sprite::create("no-such-picture.png");
    missing->setPosition(435, y);
    scene->addChild(missing);
    caption(scene, "missing picture", {435, y - 44});

    // Row 3: clipping.
    y = size.height - 350;
    ClippingNode* clip = ClippingNode::create(Sprite::create("ball.png"));
    clip->setAlphaThreshold(0.05f);  // the picture's shape, not its rectangle
    // Enlarges the 64 pixel ball to a hole about 90 pixels across; the stripes behind it are not
    // scaled.
    clip->getStencil()->setScale(1.4f);
    clip->setPosition(70, y);
    Sprite* stripe1 = Sprite::create("stripes.png");
    // The two moves cancel out, so the stripes swing without drifting away however long the loop
    // runs.
    stripe1->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(1, {40, 0}), MoveBy::create(1, {-40, 0}))));
    clip->addChild(stripe1);
    scene->addChild(clip);
    caption(scene, "stencil", {70, y - 56});
    ClippingNode* inverted = ClippingNode::create(Sprite::create("ball.png"));
    inverted->setInverted(true);
    inverted->setAlphaThreshold(0.05f);
    inverted->setPosition(190, y);
    Sprite* stripe2 = Sprite::create("stripes.png");
    // At half size the stripes cover 110x70, which leaves a visible frame around the 64 pixel
    // hole.
    stripe2->setScale(0.5f);
    inverted->addChild(stripe2);
    scene->addChild(inverted);
    caption(scene, "inverted stencil", {190, y - 56});
    // The rectangle is given in the node's own coordinates and centred on its position: -50 to 50
    // across and -35 to 35 upwards. Only the stripes inside are rotated, so the cut edges stay
    // upright.
    ClippingRectangleNode* scissor = ClippingRectangleNode::create({-50, -35, 100, 70});
    scissor->setPosition(310, y);
    Sprite* stripe3 = Sprite::create("stripes.png");
    stripe3->setRotation(20);
    scissor->addChild(stripe3);
    scene->addChild(scissor);
    caption(scene, "scissor 100x70", {310, y - 56});
    // Actions in flight: a move and a fade and a spin.
    Sprite* mover = Sprite::create("blue.png");
    mover->setPosition(400, y + 30);
    // Separate runAction calls run side by side, whereas a Sequence would run them in turn. The
    // path leads from (400, y + 30) to (460, y - 30), so after one of the two seconds the sprite
    // is near x = 430, above its caption.
    mover->runAction(MoveBy::create(2, {60, -60}));
    mover->runAction(RotateBy::create(2, 360));
    mover->runAction(FadeTo::create(2, 0));
    scene->addChild(mover);
    caption(scene, "move, spin, fade", {430, y - 56});

    // A skeletal animation, mid-movement.
    Armature* waver = Armature::createFromFile("waver.png");
    waver->setAnchorPoint({0.5f, 0});
    waver->setPosition(440, size.height - 492);
    waver->setScale(0.75f);
    // The name must match a movement in waver.anim.json. Its 24 frames at 24 per second make a
    // loop of one second, and equal first and last keys let it repeat without a jump.
    waver->play("wave");
    scene->addChild(waver);
    caption(scene, "armature", {440, size.height - 506});

    // Row 4: widgets.
    y = size.height - 470;
    ui::Button* button = ui::Button::create("button.png", "button_pressed.png");
    button->setScale9Enabled(true);
    // Matches the border of 14 drawn into button.png, so at 110x50 only the inner 82x22 is
    // stretched.
    button->setCapInsets(14, 14, 14, 14);
    button->setContentSize({110, 50});
    button->setTitleText("Button");
    button->setPosition(70, y);
    scene->addChild(button);
    caption(scene, "button", {70, y - 36});
    ui::Button* dim = ui::Button::create("button.png");
    dim->setTitleText("Dim");
    dim->setBright(false);
    dim->setPosition(175, y);
    scene->addChild(dim);
    caption(scene, "dim button", {175, y - 36});
    ui::CheckBox* check = ui::CheckBox::create("check_bg.png", "check_cross.png");
    check->setSelected(true);
    check->setPosition(250, y);
    scene->addChild(check);
    caption(scene, "check box", {250, y - 36});
    // makeAssets() stores this font as digits.font.json and digits.png, while the request here
    // uses a .fnt name. The text may use only the characters in the digitsFont() list.
    ui::TextBMFont* digits = ui::TextBMFont::create("12,345+67", "digits.fnt");
    digits->setPosition(340, y + 8);
    scene->addChild(digits);
    caption(scene, "bitmap font", {340, y - 36});

    y = size.height - 545;
    ui::LoadingBar* bar = ui::LoadingBar::create("bar.png", 70);
    bar->setColor({0, 255, 255});
    bar->setPosition(110, y);
    scene->addChild(bar);
    caption(scene, "loading bar 70%, tinted", {110, y - 22});
    ui::Text* text = ui::Text::create("Wrapped text, centred in a 150×40 box.", "Arial", 14);
    // The fixed area gives the text a width to wrap at and a box to be centred in.
    text->setTextAreaSize({150, 40});
    text->setTextHorizontalAlignment(TextHAlignment::Center);
    text->setPosition(300, y);
    scene->addChild(text);
    ui::ImageView* image = ui::ImageView::create("panel.png");
    image->setScale9Enabled(true);
    image->setCapInsets(12, 12, 12, 12);
    image->setContentSize({70, 40});
    image->setPosition(430, y);
    scene->addChild(image);
    caption(scene, "image view", {430, y - 28});

    // Row 5: a clipped list view, a table view, a panel with a grey copy of a button.
    y = size.height - 740;
    ui::ListView* list = ui::ListView::create();
    list->setContentSize({140, 150});
    list->setBackGroundColorType(ui::Layout::BackGroundColorType::Solid);
    list->setBackGroundColor({20, 20, 20});
    list->setItemsMargin(4);
    list->setGravity(ui::ListView::Gravity::CenterHorizontal);
    // Eight items of 34 with seven gaps of 4 need 300, twice the height of the list, so there is
    // something to clip and scroll.
    for (int i = 0; i < 8; ++i) {
        ui::Button* item = ui::Button::create("button.png");
        item->setScale9Enabled(true);
        item->setCapInsets(14, 14, 14, 14);
        item->setContentSize({120, 34});
        item->setTitleText("item " + std::to_string(i));
        list->pushBackCustomItem(item);
    }
    // Comes after the items are added, because the scroll range depends on them: 300 - 150 leaves
    // 150, and 30 percent of that is 45.
    list->jumpToPercentVertical(30);
    list->setPosition(10, y);
    scene->addChild(list);
    caption(scene, "list view, clipped", {80, y - 10});
    ui::TableView* table = ui::TableView::create(&rows, {140, 150});
    table->setPosition(170, y);
    // Thirty rows of 30 make 900, so 750 lies outside the view, and 20 percent of that is 150, or
    // five rows.
    table->jumpToPercentVertical(20);
    scene->addChild(table);
    caption(scene, "table view", {240, y - 10});
    ui::Layout* box = ui::Layout::create();
    box->setContentSize({140, 150});
    box->setBackGroundImage("panel.png");
    box->setBackGroundImageScale9Enabled(true);
    box->setBackGroundImageCapInsets(12, 12, 12, 12);
    box->setPosition(330, y);
    scene->addChild(box);
    auto* source = ui::Button::create("button.png");
    source->setTitleText("colour");
    source->setPosition(70, 105);
    box->addChild(source);
    // Cloned after the title and before any greying. The sample shows that greying and retitling
    // the copy leave the source as it was.
    ui::Widget* grey = source->clone();
    grey->setGreyed(true);
    grey->setPosition(70, 45);
    // clone() is held as a plain Widget, so the cast is needed to reach the title.
    dynamic_cast<ui::Button*>(grey)->setTitleText("grey");
    box->addChild(grey);
    caption(scene, "panel, grey clone", {400, y - 10});
    return scene;
}

// Accepts "480x800" and refuses "480" or a size of zero. A refused text may already have changed w
// or h, but main then stops with the usage message.
bool parseFrame(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    int width = 480;
    int height = 800;
    std::string script;
    std::string out = "gallery.png";
    // Ends with a separator, as makeAssets() needs; the directory options below get one appended
    // for the same reason.
    std::string assets = (std::filesystem::temp_directory_path() / "bazaarium-gallery/").string();
    std::string res;
    std::string layout;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that lacks its value matches no branch below and ends in the usage message.
        const bool more = i + 1 < argc;
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--frame" && more && parseFrame(argv[i + 1], width, height)) {
            // parseFrame() looked at the next argument without consuming it, so it is skipped
            // here.
            ++i;
        } else if (arg == "--script" && more) {
            script = argv[++i];
        } else if (arg == "--out" && more) {
            out = argv[++i];
        } else if (arg == "--assets" && more) {
            assets = std::string(argv[++i]) + "/";
        } else if (arg == "--res" && more) {
            res = std::string(argv[++i]) + "/";
        } else if (arg == "--layout" && more) {
            layout = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: gallery [--headless] [--frame WxH] [--script FILE] [--out FILE] "
                         "[--assets DIR] [--res DIR --layout NAME]\n");
            return 64;
        }
    }
    // The order from here on matters: the view gets its design size before the stage takes it
    // over, and pictures and search paths are ready before a scene is built from them.
    Stage* stage = Stage::getInstance();
    stage->install();
    auto view = headless ? View::createHeadless(width, height)
                         : View::createWindow("Bazaarium engine gallery", width, height);
    if (!view) {
        log("gallery: no view");
        return 1;
    }
    // 480x800 gives 1.667, so the design keeps the width of 480 and takes the frame's own height
    // of 800. A frame of 480x720 gives 1.5, too short for the rows, so the full design of about
    // 480x797 is fitted inside it.
    const float ratio = static_cast<float>(height) / static_cast<float>(width);
    if (ratio > 1.66f) {
        view->setDesignResolutionSize(480, 480 * ratio, ResolutionPolicy::FixedWidth);
    } else {
        view->setDesignResolutionSize(480, 480 * 1.66f, ResolutionPolicy::ShowAll);
    }
    // Ownership passes to the stage; `view` is empty afterwards.
    stage->setView(std::move(view));
    if (!makeAssets(assets)) {
        log("gallery: cannot write the pictures into %s", assets.c_str());
        return 1;
    }
    FileUtils::getInstance()->setSearchPaths({assets});
    if (!layout.empty()) {
        // Replaces the path to the generated pictures, so a layout is resolved from the resource
        // tree alone. Without --res these paths are relative to the working directory.
        FileUtils::getInstance()->setSearchPaths({res, res + "layouts/", res + "images/"});
        Scene* scene = Scene::create();
        scene->addChild(LayoutLoader::createNode(layout));
        stage->runWithScene(scene);
    } else {
        stage->runWithScene(buildGallery());
    }

    // A script takes over the run with or without a window. The default capture below is then
    // skipped, and the driver's result becomes the exit status.
    if (!script.empty()) {
        ScriptDriver driver;
        if (!driver.loadFile(script)) {
            return 1;
        }
        return driver.run();
    }
    if (headless) {
        // A fixed step instead of real time, so the two-second actions are halfway through in the
        // captured picture.
        Director::getInstance()->advance(1.0f);
        return stage->captureFrame(out) ? 0 : 1;
    }
    return stage->runLoop();
}
