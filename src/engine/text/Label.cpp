/*
 * Turns strings into textures and draws them as scene nodes, either with SDL_ttf fonts or by
 * copying glyphs from a bitmap font's page. A change to a label's text or look rebuilds its
 * texture at once and sets its content size; drawing then only places that texture. System-font
 * pictures go through a shared cache keyed by everything that affects their pixels, while opened
 * fonts of both kinds stay for the life of the process. Textures are made from functions that can
 * produce the pixels again later, so those functions hold copies of their settings and depend on
 * the fonts staying open. Reference counts let a label and the cache hold the same texture
 * independently.
 */
#include "engine/text/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/SharedLibrary.h"
#include "engine/platform/View.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Stage.h"

namespace engine {

namespace {

// Fixed system paths. When one of these files is missing, font() logs it and returns null, and a
// label left without any font shows no text.
constexpr const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kSansBold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
constexpr const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Counts pictures, not bytes. findText() searches the order list linearly, so a much larger limit
// would also make each cache hit slower.
constexpr std::size_t kTextCacheLimit = 256;

// SDL_ttf's functions. The desktop opens SDL_ttf when the first font is wanted, not with the
// program: it and the libraries it needs (HarfBuzz, GLib, Graphite) would cost every start
// milliseconds of relocations before the first frame, which shows no text. The browser build
// links it in.
#define BZ_TTF_FUNCTIONS(X, P) \
    X(P, Init)                 \
    X(P, OpenFont)             \
    X(P, GlyphIsProvided32)    \
    X(P, SetFontWrappedAlign)  \
    X(P, RenderUTF8_Blended_Wrapped)

// One function pointer per entry of the list above. A further SDL_ttf call has to be added to that
// list before code here can reach it through ttf().
struct Ttf {
    BZ_TTF_FUNCTIONS(BZ_FUNCTION_SLOT, TTF_)
};

// SDL_ttf, opened and initialised once; null when it cannot be (one log line).
const Ttf* ttf() {
    // The initialiser runs once, so a failure is remembered as null and neither the opening nor
    // the log line is repeated. The table is static inside it because the returned pointer must
    // outlive the call.
    static const Ttf* loaded = []() -> const Ttf* {
        static Ttf functions;
        std::string why;
        if (!BZ_BIND_FUNCTIONS(BZ_TTF_FUNCTIONS, TTF_, "libSDL2_ttf-2.0.so.0", functions, why)) {
            log("Label: SDL_ttf cannot be opened (%s); no text is drawn", why.c_str());
            return nullptr;
        }
        // Must succeed before any font is opened; returning null here keeps font() from calling
        // OpenFont on an uninitialised library.
        if (functions.Init() != 0) {
            log("Label: TTF_Init failed: %s", TTF_GetError());
            return nullptr;
        }
        return &functions;
    }();
    return loaded;
}

// Pixels per design unit, used to set text at the resolution it is shown at. Without a view it is
// 1; the floor of 0.25 keeps refresh() from dividing by zero or setting text at a vanishing size
// in a tiny window.
float renderScale() {
    View* view = Stage::getInstance()->getView();
    return view != nullptr ? std::max(0.25f, view->getScaleY()) : 1.0f;
}

}  // namespace

// Decodes leniently: a stray byte that cannot start a character is skipped, a sequence with a bad
// continuation byte yields nothing, and a sequence cut off by the end of the string ends the
// decoding. What was decoded before is kept, so the result may be shorter than the text suggests.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        // The lead byte's high bits tell how many continuation bytes follow, and the mask keeps
        // its payload bits. For C3 A9 the lead gives 3 with one byte to follow, and the loop below
        // makes (3 << 6) | 0x29 = 0xE9, which is "é".
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            ++i;
            continue;
        }
        // Checked before the continuation bytes are read, so the loop below never indexes past the
        // end of the text.
        if (i + static_cast<std::size_t>(extra) >= text.size()) {
            break;  // cut short
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (ok) {
            out.push_back(cp);
        }
    }
    return out;
}

// ---- FontLibrary

// Never destroyed: fonts stay open for the process (SDL_ttf may be gone by the time statics die),
// and the cached text pictures stay with them.
FontLibrary* FontLibrary::getInstance() {
    static FontLibrary* library = new FontLibrary();
    return library;
}

// A font file name wins when the file can be found. Otherwise the name only chooses between the
// two sans faces, so a missing "Title-Bold.ttf" still gives the bold one. The result is never
// empty.
std::string FontLibrary::fileForName(const std::string& name) const {
    if (name.size() > 4 &&
        (name.ends_with(".ttf") || name.ends_with(".ttc") || name.ends_with(".otf"))) {
        const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
        if (!path.empty()) {
            return path;
        }
    }
    if (name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos) {
        return kSansBold;
    }
    return kSans;
}

std::string FontLibrary::fallbackFile() const {
    return fallback_.empty() ? kCjk : fallback_;
}

// The scale is clamped to 0.5 to 3, and differences up to 0.0001 are ignored so that setting the
// same value again does not empty the cache. Labels hold their own references, so their current
// pictures survive the clearing.
void FontLibrary::setTextScale(float scale) {
    scale = std::clamp(scale, 0.5f, 3.0f);
    if (std::fabs(scale - textScale_) > 1e-4f) {
        textScale_ = scale;
        clearTextCache();
    }
}

// Cached pictures are dropped because text that needed the old fallback must be set again with the
// new one.
void FontLibrary::setFallbackFile(const std::string& path) {
    if (path != fallback_) {
        fallback_ = path;
        clearTextCache();
    }
}

// Returns a font owned by the library, which callers must not close. Each file and pixel size is a
// separate entry, and sizes below 1 are raised to 1.
TTF_Font* FontLibrary::font(const std::string& file, int pixelSize) {
    initMedia();
    pixelSize = std::max(1, pixelSize);
    const auto key = std::make_pair(file, pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        return it->second;
    }
    const Ttf* lib = ttf();
    TTF_Font* font = lib != nullptr ? lib->OpenFont(file.c_str(), pixelSize) : nullptr;
    if (font == nullptr) {
        log("Label: cannot open font \"%s\": %s", file.c_str(), TTF_GetError());
    }
    // A null result is stored too, so a font that cannot be opened is tried and logged once per
    // file and size rather than at each refresh.
    fonts_[key] = font;
    return font;
}

// Needs a non-null font, which also guarantees that ttf() is not null, since font() opens one only
// through it. Line breaks and tabs are skipped because fonts commonly have no glyph for them, and
// they would otherwise push ordinary text onto the fallback.
bool FontLibrary::covers(TTF_Font* font, const std::string& text) {
    for (char32_t c : decodeUtf8(text)) {
        if (c == '\n' || c == '\r' || c == '\t') {
            continue;
        }
        if (ttf()->GlyphIsProvided32(font, static_cast<Uint32>(c)) == 0) {
            return false;
        }
    }
    return true;
}

// A hit moves the key to the front of the order list, which makes eviction in keepText() drop the
// least recently used picture. The texture is returned without a new reference, so the caller must
// retain it to keep it.
Texture* FontLibrary::findText(const std::string& key) {
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        return nullptr;
    }
    auto pos = std::find(textOrder_.begin(), textOrder_.end(), key);
    if (pos != textOrder_.end()) {
        textOrder_.erase(pos);
    }
    textOrder_.insert(textOrder_.begin(), key);
    return it->second;
}

// The cache takes its own reference. texts_ and textOrder_ must hold the same keys, since eviction
// looks up the last key of the order in the map and releases what it finds.
void FontLibrary::keepText(const std::string& key, Texture* texture) {
    if (texts_.count(key) != 0) {
        return;
    }
    texture->retain();
    texts_[key] = texture;
    textOrder_.insert(textOrder_.begin(), key);
    // The new key is already at the front, so it cannot be the one evicted. Adding a 257th picture
    // releases the one unused for longest; a label still showing that one keeps it alive.
    while (textOrder_.size() > kTextCacheLimit) {
        const std::string old = textOrder_.back();
        textOrder_.pop_back();
        texts_[old]->release();
        texts_.erase(old);
    }
}

void FontLibrary::clearTextCache() {
    for (auto& [key, texture] : texts_) {
        texture->release();
    }
    texts_.clear();
    textOrder_.clear();
}

// ---- Label

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign,
                                   TextVAlignment vAlign) {
    // The fields are written directly so that the text is set once, by refresh(), and not once per
    // setter. The label is autoreleased, so a caller that keeps it must retain it or add it to a
    // parent.
    auto* label = new Label();
    label->anchorPoint_ = {0.5f, 0.5f};
    label->text_ = text;
    label->fontName_ = font;
    label->fontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlign_ = hAlign;
    label->vAlign_ = vAlign;
    label->refresh();
    label->autorelease();
    return label;
}

Label::~Label() {
    if (texture_ != nullptr) {
        texture_->release();
    }
}

void Label::setString(const std::string& text) {
    // Setting the same text again costs nothing, so a counter can be written every frame without
    // setting its text anew.
    if (text != text_) {
        changed();
        text_ = text;
        refresh();
    }
}

void Label::setSystemFontName(const std::string& font) {
    changed();
    fontName_ = font;
    refresh();
}

void Label::setSystemFontSize(float size) {
    changed();
    fontSize_ = size;
    refresh();
}

void Label::setDimensions(float width, float height) {
    changed();
    dimensions_ = {width, height};
    refresh();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    changed();
    hAlign_ = h;
    vAlign_ = v;
    refresh();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    changed();
    setAlignment(h, vAlign_);
}
void Label::setVerticalAlignment(TextVAlignment v) {
    changed();
    setAlignment(hAlign_, v);
}

// The colour is set into the picture's pixels and is part of the cache key, so a new colour needs
// a new picture. The node's own colour is applied separately, in draw().
void Label::setTextColor(const Color4B& color) {
    changed();
    textColor_ = color;
    refresh();
}

// Rebuilds the picture, text size and content size from the current fields. It tries a size,
// measures the result and repeats smaller until the text fits or the smallest size is reached.
// With no font or empty text it leaves no texture and a zero text size.
void Label::refresh() {
    const float scale = renderScale();
    // Remembered so that visit() can tell when the view's scale has moved away from the one this
    // picture was set for.
    renderedScale_ = scale;
    if (texture_ != nullptr) {
        texture_->release();
        texture_ = nullptr;
    }
    textSize_ = {};
    FontLibrary* fonts = FontLibrary::getInstance();
    const float size = fontSize_ * fonts->textScale();
    // Font size in real pixels: 20 units at text scale 1 and view scale 1.5 are set at 30 pixels,
    // then shown at 20 units again.
    int pixels = std::max(1, static_cast<int>(std::lround(size * scale)));
    // The one rule for text that does not fit: a label with dimensions wraps at their width,
    // and is set smaller, a step at a time down to kSmallestFit of its size, while a word is
    // wider than that width or the lines are taller than the height.
    const int smallest = std::max(1, static_cast<int>(std::lround(size * kSmallestFit * scale)));
    std::string file = fonts->fileForName(fontName_);
    const std::string named = file;
    // Zero when the label has no width; SDL_ttf then breaks lines only at newlines.
    const int wrap = static_cast<int>(std::lround(dimensions_.width * scale));
    while (true) {
        // Every pass starts from the named font again, because the previous pass may have left the
        // fallback's path here.
        file = named;
        TTF_Font* font = fonts->font(file, pixels);
        // One missing glyph moves the whole text to the fallback, so a label never mixes two
        // faces. If the fallback cannot be opened, the named font stays in use.
        if (font != nullptr && !FontLibrary::covers(font, text_)) {
            const std::string fallbackFile = fonts->fallbackFile();
            if (TTF_Font* fallback = fonts->font(fallbackFile, pixels)) {
                font = fallback;
                file = fallbackFile;
            }
        }
        usedFont_ = file;
        if (texture_ != nullptr) {
            texture_->release();
            texture_ = nullptr;
        }
        textSize_ = {};
        if (font == nullptr || text_.empty()) {
            break;
        }
        // Holds whatever changes the pixels. Vertical alignment is left out because it only moves
        // the finished picture, in getTextRect(). The text comes last, so a "|" inside it cannot
        // be taken for a separator before another field.
        const std::string key = file + "|" + std::to_string(pixels) + "|" + std::to_string(wrap) +
                                "|" + std::to_string(static_cast<int>(hAlign_)) + "|" +
                                std::to_string(textColor_.r) + "," + std::to_string(textColor_.g) +
                                "," + std::to_string(textColor_.b) + "," +
                                std::to_string(textColor_.a) + "|" + text_;
        Texture* texture = fonts->findText(key);
        if (texture == nullptr) {
            // Set again from the same font and look whenever a renderer wants the pixels.
            const int align = hAlign_ == TextHAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                              : hAlign_ == TextHAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                 : TTF_WRAPPED_ALIGN_LEFT;
            const SDL_Color color{textColor_.r, textColor_.g, textColor_.b, textColor_.a};
            // Captures values and not the label, which may be gone when the pixels are wanted
            // again. The font is looked up by file and size at that time.
            auto set = [file, pixels, align, color, wrap, text = text_]() -> SDL_Surface* {
                TTF_Font* face = FontLibrary::getInstance()->font(file, pixels);
                if (face == nullptr) {
                    return nullptr;
                }
                // Alignment is a setting of the font object, which labels of the same file and
                // size share, so it has to be set before each rendering.
                ttf()->SetFontWrappedAlign(face, align);
                return ttf()->RenderUTF8_Blended_Wrapped(face, text.c_str(), color,
                                                         std::max(0, wrap));
            };
            texture = Texture::createWithSource(set, "label:" + text_);
            if (texture != nullptr) {
                fonts->keepText(key, texture);
            }
        }
        if (texture == nullptr) {
            break;
        }
        // The label's own reference, apart from the cache's, so that eviction or clearing cannot
        // take away a picture in use.
        texture->retain();
        texture_ = texture;
        // Back from pixels to design units: a picture 150 pixels wide at scale 1.5 takes 100
        // units.
        textSize_ = {static_cast<float>(texture->getPixelsWide()) / scale,
                     static_cast<float>(texture->getPixelsHigh()) / scale};
        // The half unit absorbs rounding to whole pixels. A width of 33.3 at scale 1.5 wraps at 50
        // pixels, which comes back as 33.33 and must not count as too wide.
        const bool tooWide = dimensions_.width > 0 && textSize_.width > dimensions_.width + 0.5f;
        const bool tooTall = dimensions_.height > 0 && textSize_.height > dimensions_.height + 0.5f;
        if ((!tooWide && !tooTall) || pixels <= smallest) {
            break;
        }
        // Rounding down makes each step at least one pixel smaller, so the loop ends: 24 goes to
        // 21, then 18, until the text fits or the smallest size is reached.
        pixels = std::max(smallest, static_cast<int>(std::floor(pixels * 0.9f)));
    }
    shownFontSize_ = static_cast<float>(pixels) / scale;
    // A given dimension fixes the box on its axis, whatever the text measures; an axis left at 0
    // follows the text.
    if (dimensions_.width > 0 || dimensions_.height > 0) {
        setContentSize({dimensions_.width > 0 ? dimensions_.width : textSize_.width,
                        dimensions_.height > 0 ? dimensions_.height : textSize_.height});
    } else {
        setContentSize(textSize_);
    }
}

void Label::visit(Renderer& renderer, const DrawState& parent) {
    // A hidden label waits until it is shown again, so resizing the window does not set text
    // nobody sees. This must come before Node::visit(), so that the new picture and size are used
    // in the same frame.
    if (visible_ && std::fabs(renderScale() - renderedScale_) > 1e-3f) {
        refresh();  // the view changed since the text was set: render it sharp for this view
    }
    Node::visit(renderer, parent);
}

// Where the picture sits in the content box, in design units with y upwards. In a box 40 high,
// text 30 high gets y = 10 at the top, 5 in the centre and 0 at the bottom. Text larger than its
// box can give negative offsets.
Rect Label::getTextRect() const {
    if (texture_ == nullptr) {
        return {};
    }
    const Size box = contentSize_;
    float x = 0;
    if (hAlign_ == TextHAlignment::Center) {
        x = (box.width - textSize_.width) / 2;
    } else if (hAlign_ == TextHAlignment::Right) {
        x = box.width - textSize_.width;
    }
    float y = box.height - textSize_.height;  // top
    if (vAlign_ == TextVAlignment::Center) {
        y = (box.height - textSize_.height) / 2;
    } else if (vAlign_ == TextVAlignment::Bottom) {
        y = 0;
    }
    return {x, y, textSize_.width, textSize_.height};
}

void Label::draw(Renderer& renderer, const DrawState& state) {
    if (texture_ == nullptr) {
        return;
    }
    const Rect at = getTextRect();
    const float x = at.origin.x;
    const float y = at.origin.y;
    // The source is in picture pixels and the target in design units; the two differ by the view
    // scale the text was set at.
    const TextureRect src{0, 0, texture_->getPixelsWide(), texture_->getPixelsHigh()};
    Texture* shown = state.grey ? texture_->getGreyCopy() : texture_;
    renderer.drawTexture(shown, src, {x, y, textSize_.width, textSize_.height}, state.transform,
                         state.color, state.opacity);
}

// ---- BitmapFont

namespace {
// Loaded fonts live for the process, like the system fonts.
std::map<std::string, BitmapFont*>& fontCache() {
    static auto* cache = new std::map<std::string, BitmapFont*>();
    return *cache;
}
}  // namespace

// Returns a shared font that callers must not delete, or null. A ".fnt" name is read from the
// matching JSON file, so "score.fnt" opens "score.font.json", but the cache keeps the name as it
// was asked for.
BitmapFont* BitmapFont::load(const std::string& file) {
    auto& cache = fontCache();
    auto it = cache.find(file);
    if (it != cache.end()) {
        return it->second;
    }
    std::string name = file;
    if (name.ends_with(".fnt")) {
        name = name.substr(0, name.size() - 4) + ".font.json";
    }
    const std::string text = FileUtils::getInstance()->getStringFromFile(name);
    BitmapFont* font = nullptr;
    if (text.empty()) {
        log("BitmapFont: cannot read \"%s\"", name.c_str());
    } else {
        font = fromText(text, name);
    }
    cache[file] = font;  // failures are remembered too: one log line per file
    return font;
}

// Builds a font that is not entered in the cache, or returns null when the text is not JSON with
// an image name and a glyph object. Unusable glyph entries are skipped one by one, and the rest of
// the font still loads.
BitmapFont* BitmapFont::fromText(const std::string& text, const std::string& name) {
    rapidjson::Document doc;
    BitmapFont* font = nullptr;
    if (!json::parse(doc, text) || !doc.IsObject() || !doc.HasMember("image") ||
        !doc["image"].IsString() || !doc.HasMember("glyphs") || !doc["glyphs"].IsObject()) {
        log("BitmapFont: \"%s\" is not a bitmap font file", name.c_str());
    } else {
        font = new BitmapFont();
        // The image name is relative to the font file: "fonts/score.font.json" naming "score.png"
        // loads "fonts/score.png".
        const std::string dir = name.find('/') == std::string::npos
                                    ? std::string()
                                    : name.substr(0, name.rfind('/') + 1);
        font->texture_ = TextureCache::getInstance()->addImage(dir + doc["image"].GetString());
        font->texture_->retain();
        font->texture_->keepPixels();  // every line of its text is made of copies of its glyphs
        if (doc.HasMember("lineHeight") && doc["lineHeight"].IsNumber()) {
            font->lineHeight_ =
                static_cast<int>(std::clamp(doc["lineHeight"].GetDouble(), 0.0, 4096.0));
        }
        for (auto& m : doc["glyphs"].GetObject()) {
            const std::u32string key = decodeUtf8(m.name.GetString());
            // A key must decode to exactly one character, and its array must hold at least seven
            // numbers, which fill Glyph's members in order; further elements are ignored.
            if (key.size() != 1 || !m.value.IsArray() || m.value.Size() < 7) {
                continue;
            }
            int v[7] = {};
            bool ok = true;
            for (rapidjson::SizeType i = 0; i < 7; ++i) {
                if (!m.value[i].IsNumber()) {
                    ok = false;
                    break;
                }
                // Clamped while still a double, because converting an out-of-range double to int
                // is undefined behaviour.
                v[i] = static_cast<int>(std::clamp(m.value[i].GetDouble(), -4096.0, 4096.0));
            }
            if (ok) {
                font->glyphs_[key[0]] = {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
            }
        }
        // Without a usable line height, the lowest glyph edge sets it: an offset of 4 and a height
        // of 20 give at least 24.
        if (font->lineHeight_ <= 0) {
            for (const auto& [c, g] : font->glyphs_) {
                font->lineHeight_ = std::max(font->lineHeight_, g.yOffset + g.h);
            }
        }
    }
    return font;
}

BitmapFont::~BitmapFont() {
    if (texture_ != nullptr) {
        texture_->release();
    }
}

const BitmapFont::Glyph* BitmapFont::glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// ---- LabelBMFont

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fontFile,
                                 TextHAlignment align) {
    // Text and alignment are set before setFntFile(), whose rebuild() then lays out the finished
    // label once.
    auto* label = new LabelBMFont();
    label->anchorPoint_ = {0.5f, 0.5f};
    label->text_ = text;
    label->align_ = align;
    label->setFntFile(fontFile);
    label->autorelease();
    return label;
}

LabelBMFont::~LabelBMFont() {
    if (texture_ != nullptr) {
        texture_->release();
    }
}

void LabelBMFont::setString(const std::string& text) {
    if (text != text_) {
        changed();
        text_ = text;
        rebuild();
    }
}

void LabelBMFont::setFntFile(const std::string& fontFile) {
    changed();
    fontFile_ = fontFile;
    // An empty name removes the font, and rebuild() then leaves the label with no picture and zero
    // size.
    font_ = fontFile.empty() ? nullptr : BitmapFont::load(fontFile);
    rebuild();
}

// Lays the text out in page pixels, used one to one as design units. An empty string still counts
// as one line, so the label keeps a line's height with zero width and has no texture.
void LabelBMFont::rebuild() {
    if (texture_ != nullptr) {
        texture_->release();
        texture_ = nullptr;
    }
    if (font_ == nullptr || font_->getTexture() == nullptr) {
        setContentSize({});
        return;
    }
    // Lay the glyphs out line by line, then copy them into one picture.
    struct Placed {
        const BitmapFont::Glyph* g;
        int x;
        int line;
    };
    std::vector<Placed> placed;
    std::vector<int> widths{0};
    int pen = 0;
    for (char32_t c : decodeUtf8(text_)) {
        if (c == '\n') {
            widths.push_back(0);
            pen = 0;
            continue;
        }
        const BitmapFont::Glyph* g = font_->glyph(c);
        // Characters the font lacks take no space and leave no gap.
        if (g == nullptr) {
            continue;
        }
        placed.push_back({g, pen, static_cast<int>(widths.size()) - 1});
        pen += g->xAdvance;
        widths.back() = std::max(widths.back(), pen);
    }
    const int width = *std::max_element(widths.begin(), widths.end());
    const int lineHeight = std::max(1, font_->getLineHeight());
    const int height = lineHeight * static_cast<int>(widths.size());
    setContentSize({static_cast<float>(width), static_cast<float>(height)});
    if (width <= 0) {
        return;
    }
    // Each glyph's rectangle on the font's page and in the line's picture.
    std::vector<std::pair<SDL_Rect, SDL_Rect>> copies;
    for (const Placed& p : placed) {
        // Lines are aligned against the widest one: beside a line of 100, a line of 60 moves by 20
        // when centred and by 40 when set right.
        int shift = 0;
        const int lineWidth = widths[static_cast<std::size_t>(p.line)];
        if (align_ == TextHAlignment::Center) {
            shift = (width - lineWidth) / 2;
        } else if (align_ == TextHAlignment::Right) {
            shift = width - lineWidth;
        }
        copies.push_back(
            {{p.g->x, p.g->y, p.g->w, p.g->h},
             {p.x + p.g->xOffset + shift, p.line * lineHeight + p.g->yOffset, p.g->w, p.g->h}});
    }
    // Put together again from the page (which keeps its pixels) whenever a renderer wants them.
    Texture* page = font_->getTexture();
    // The page is a plain pointer, valid later because loaded fonts live for the process and keep
    // their page retained. The rectangles are copied by value, so the pixels do not depend on the
    // label.
    auto compose = [page, copies = std::move(copies), width, height]() -> SDL_Surface* {
        SDL_Surface* atlas = page->getSurface();
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        // Without the page's pixels the result is a blank picture of the right size; without a
        // surface it is null.
        if (surface == nullptr || atlas == nullptr) {
            return surface;
        }
        SDL_FillRect(surface, nullptr, 0);
        // The rectangles are taken by value because SDL_BlitSurface writes the clipped area back
        // into the target rectangle, which would spoil the stored layout for the next composition.
        for (auto [src, dst] : copies) {
            SDL_BlitSurface(atlas, &src, surface, &dst);
        }
        return surface;
    };
    texture_ = Texture::createWithSource(compose, "bmfont:" + text_);
    if (texture_ != nullptr) {
        texture_->retain();
    }
}

void LabelBMFont::draw(Renderer& renderer, const DrawState& state) {
    if (texture_ == nullptr) {
        return;
    }
    const TextureRect src{0, 0, texture_->getPixelsWide(), texture_->getPixelsHigh()};
    Texture* shown = state.grey ? texture_->getGreyCopy() : texture_;
    renderer.drawTexture(shown, src, getContentRect(), state.transform, state.color, state.opacity);
}

}  // namespace engine
