/*
 * Turns layout text in JSON into a tree of scene nodes or into a Timeline. The functions that take
 * a name map it to a file, read it and pass the text to their FromString partner; parse() checks
 * the outer shape, then build() and the recursive makeNode() create the tree. Missing or mistyped
 * properties fall back to defaults, so a faulty entry costs only itself. The createNode pair
 * returns an empty node for a file it can't use, while the createWholeNode pair returns null with
 * a reason and also refuses a tree cut for its depth. The text filter is the one piece of state
 * shared between calls.
 */
#include "engine/layout/LayoutLoader.h"

#include <rapidjson/document.h>

#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {
// Far above what the builder uses: each node level adds two JSON levels (the "children" array and
// the object in it), so a node at depth 64 sits about 130 levels down.
constexpr unsigned kMaxJsonDepth = 1024;
}  // namespace

namespace {

using Value = rapidjson::Value;

// A static inside the function exists from its first use on, so the filter can be set even while
// other files' globals are being constructed.
LayoutLoader::TextFilter& textFilter() {
    static LayoutLoader::TextFilter filter;
    return filter;
}

// Passes text through the filter when one is set. Empty text skips it, so a filter need not handle
// that case.
std::string words(const std::string& text) {
    const auto& filter = textFilter();
    return filter && !text.empty() ? filter(text) : text;
}

// Accepts one number for both parts ("scale": 2 gives 2, 2) or an array, of which the first two
// elements count. When it returns false `out` is untouched, so callers can keep a default in it or
// reuse one variable for several keys.
bool readVec(const Value& v, const char* key, Vec2& out) {
    if (!v.HasMember(key)) {
        return false;
    }
    const Value& m = v[key];
    if (m.IsNumber()) {
        out = {m.GetFloat(), m.GetFloat()};
        return true;
    }
    if (m.IsArray() && m.Size() >= 2 && m[0].IsNumber() && m[1].IsNumber()) {
        out = {m[0].GetFloat(), m[1].GetFloat()};
        return true;
    }
    return false;
}

// The fallback covers a missing key and a value of another type, but not an empty string, which is
// returned as it is. As with the other readers here, `v` must be a JSON object, since HasMember()
// requires one.
std::string str(const Value& v, const char* key, const std::string& fallback = "") {
    return v.HasMember(key) && v[key].IsString() ? v[key].GetString() : fallback;
}

float num(const Value& v, const char* key, float fallback) {
    return v.HasMember(key) && v[key].IsNumber() ? v[key].GetFloat() : fallback;
}

bool flag(const Value& v, const char* key, bool fallback) {
    return v.HasMember(key) && v[key].IsBool() ? v[key].GetBool() : fallback;
}

bool color3(const Value& v, const char* key, Color3B& out) {
    if (!v.HasMember(key) || !v[key].IsArray() || v[key].Size() < 3) {
        return false;
    }
    const Value& a = v[key];
    // All three elements are checked before `out` is written, so a bad colour leaves the caller's
    // value whole.
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        if (!a[i].IsNumber()) {
            return false;
        }
    }
    auto c = [](const Value& x) {
        // Clamped before the cast, because converting a number outside the range of uint8_t is
        // undefined: 300 becomes 255, -5 becomes 0 and 127.9 becomes 127.
        return static_cast<std::uint8_t>(std::clamp(x.GetDouble(), 0.0, 255.0));
    };
    out = {c(a[0]), c(a[1]), c(a[2])};
    return true;
}

// The fourth element is optional: [10, 20, 30] comes out opaque, with alpha 255.
bool color4(const Value& v, const char* key, Color4B& out) {
    Color3B rgb;
    if (!color3(v, key, rgb)) {
        return false;
    }
    const Value& a = v[key];
    out = {rgb.r, rgb.g, rgb.b,
           a.Size() >= 4 && a[3].IsNumber()
               ? static_cast<std::uint8_t>(std::clamp(a[3].GetDouble(), 0.0, 255.0))
               : std::uint8_t{255}};
    return true;
}

// May have filled part of `out` when it returns false, so the array is usable only after true.
bool insets(const Value& v, float out[4]) {
    if (!v.HasMember("insets") || !v["insets"].IsArray() || v["insets"].Size() < 4) {
        return false;
    }
    for (rapidjson::SizeType i = 0; i < 4; ++i) {
        if (!v["insets"][i].IsNumber()) {
            return false;
        }
        out[i] = v["insets"][i].GetFloat();
    }
    return true;
}

// Any unknown word means Left; vAlign() below treats unknown words as Top in the same way.
TextHAlignment hAlign(const std::string& s) {
    return s == "center"  ? TextHAlignment::Center
           : s == "right" ? TextHAlignment::Right
                          : TextHAlignment::Left;
}

TextVAlignment vAlign(const std::string& s) {
    return s == "center"   ? TextVAlignment::Center
           : s == "bottom" ? TextVAlignment::Bottom
                           : TextVAlignment::Top;
}

// Shared by Panel, ScrollView and ListView. A key that is absent leaves the panel as it was
// created.
void panelProperties(ui::Layout* panel, const Value& v) {
    Color4B fill;
    if (color4(v, "background", fill)) {
        panel->setBackGroundColorType(ui::Layout::BackGroundColorType::Solid);
        panel->setBackGroundColor({fill.r, fill.g, fill.b});
        panel->setBackGroundColorOpacity(fill.a);
    }
    const std::string image = str(v, "backgroundImage");
    if (!image.empty()) {
        panel->setBackGroundImage(image);
        float in[4];
        // Needs both the flag and four valid insets, unlike ImageView and Button, which turn
        // scale9 on from the flag alone.
        if (flag(v, "scale9", false) && insets(v, in)) {
            panel->setBackGroundImageScale9Enabled(true);
            panel->setBackGroundImageCapInsets(in[0], in[1], in[2], in[3]);
        }
    }
    const std::string clip = str(v, "clipping", "none");
    if (clip == "stencil" || clip == "scissor") {
        panel->setClippingEnabled(true);
        panel->setClippingType(clip == "stencil" ? ui::Layout::ClippingType::Stencil
                                                 : ui::Layout::ClippingType::Scissor);
    } else if (v.HasMember("clipping")) {
        // Reached for "none" or any other word that is present. Without the key nothing is called,
        // so a scroll view keeps the clipping it was created with.
        panel->setClippingEnabled(false);
    }
}

// Deeper trees than this are cut (with a log line) rather than risking the stack.
constexpr int kMaxDepth = 64;

// `cut` (when given) is set when a part of the tree was left out for its depth.
Node* makeNode(const Value& v, const std::string& source, const std::string& path, int depth,
               bool* cut) {
    // Works in three stages: the type picks the object and its own properties, then the properties
    // common to all nodes are applied, then the children are built by recursion and attached. A
    // node without "type" is a plain Node.
    const std::string type = str(v, "type", "Node");
    Node* node = nullptr;
    // Stays null for the types that aren't widgets; the touch settings further down depend on it.
    ui::Widget* widget = nullptr;
    Vec2 size;
    // Read ahead of the type branches because ColorLayer takes its size at creation; the common
    // stage applies it to every type.
    const bool hasSize = readVec(v, "size", size);
    if (type == "Node") {
        node = Node::create();
    } else if (type == "ColorLayer") {
        Color4B fill{0, 0, 0, 0};
        // The result can be ignored: without a valid "fill" the layer keeps the transparent colour
        // set above.
        color4(v, "fill", fill);
        node = LayerColor::create(fill, hasSize ? size.x : 0, hasSize ? size.y : 0);
        node->setIgnoreAnchorPointForPosition(false);
        // Only a default: the common stage replaces it when the file has an "anchor". Widget does
        // the same.
        node->setAnchorPoint({0, 0});
    } else if (type == "Sprite") {
        node = Sprite::create(str(v, "image"));
    } else if (type == "Widget") {
        widget = ui::Widget::create();
        widget->setAnchorPoint({0, 0});
    } else if (type == "ImageView") {
        auto* image = ui::ImageView::create();
        float in[4];
        if (flag(v, "scale9", false)) {
            image->setScale9Enabled(true);
            if (insets(v, in)) {
                image->setCapInsets(in[0], in[1], in[2], in[3]);
            }
        }
        image->loadTexture(str(v, "image"));
        // Used only when it is exactly four numbers; otherwise the call is skipped and the image
        // stays as loadTexture() left it.
        if (v.HasMember("textureRect") && v["textureRect"].IsArray() &&
            v["textureRect"].Size() == 4 && v["textureRect"][0].IsNumber() &&
            v["textureRect"][1].IsNumber() && v["textureRect"][2].IsNumber() &&
            v["textureRect"][3].IsNumber()) {
            const Value& r = v["textureRect"];
            image->setTextureRect(
                {r[0].GetFloat(), r[1].GetFloat(), r[2].GetFloat(), r[3].GetFloat()});
        }
        widget = image;
    } else if (type == "Button") {
        auto* button = ui::Button::create();
        if (flag(v, "scale9", false)) {
            button->setScale9Enabled(true);
            float in[4];
            if (insets(v, in)) {
                button->setCapInsets(in[0], in[1], in[2], in[3]);
            }
        }
        button->loadTextures(str(v, "normal"), str(v, "pressed"), str(v, "disabled"));
        // Font, size and colour are read only along with a title. A button whose title is set
        // later from code has to get its font there as well.
        if (v.HasMember("title")) {
            button->setTitleText(words(str(v, "title")));
            button->setTitleFontName(str(v, "font", "Arial"));
            button->setTitleFontSize(num(v, "fontSize", 20));
            Color3B c;
            if (color3(v, "titleColor", c)) {
                button->setTitleColor(c);
            }
        }
        button->setBright(flag(v, "bright", true));
        button->setEnabled(flag(v, "enabled", true));
        widget = button;
    } else if (type == "Text") {
        auto* text = ui::Text::create(words(str(v, "text")), str(v, "font", "Arial"),
                                      num(v, "fontSize", 20));
        Color3B c;
        if (color3(v, "textColor", c)) {
            // This is the colour of the letters, with alpha fixed at 255. The separate "color" key
            // is applied to the node in the common stage, so a text may have both.
            text->setTextColor({c.r, c.g, c.b, 255});
        }
        Vec2 area;
        if (readVec(v, "area", area)) {
            text->setTextAreaSize({area.x, area.y});
        }
        text->setTextHorizontalAlignment(hAlign(str(v, "hAlign", "left")));
        text->setTextVerticalAlignment(vAlign(str(v, "vAlign", "top")));
        widget = text;
    } else if (type == "TextBMFont") {
        // The text goes in as written; words() is applied only to Text nodes and button titles.
        widget = ui::TextBMFont::create(str(v, "text"), str(v, "fontFile"));
    } else if (type == "LoadingBar") {
        auto* bar = ui::LoadingBar::create(str(v, "image"), num(v, "percent", 0));
        bar->setDirection(str(v, "direction", "left") == "right" ? ui::LoadingBar::Direction::Right
                                                                 : ui::LoadingBar::Direction::Left);
        float in[4];
        if (flag(v, "scale9", false) && insets(v, in)) {
            bar->setScale9Enabled(true);
            bar->setCapInsets(in[0], in[1], in[2], in[3]);
        }
        widget = bar;
    } else if (type == "CheckBox") {
        auto* box = ui::CheckBox::create();
        box->loadTextures(str(v, "background"), str(v, "backgroundSelected"), str(v, "cross"),
                          str(v, "disabled"));
        box->setSelected(flag(v, "selected", false));
        widget = box;
    } else if (type == "Panel") {
        auto* panel = ui::Layout::create();
        panelProperties(panel, v);
        widget = panel;
    } else if (type == "ScrollView" || type == "ListView") {
        // Both types are set up through the base pointer; only the item margin needs the list type
        // itself.
        ui::ScrollView* scroll = nullptr;
        if (type == "ListView") {
            auto* list = ui::ListView::create();
            list->setItemsMargin(num(v, "itemMargin", 0));
            scroll = list;
        } else {
            scroll = ui::ScrollView::create();
        }
        panelProperties(scroll, v);
        const std::string dir = str(v, "direction", "vertical");
        // An unknown direction word means Vertical.
        scroll->setDirection(dir == "horizontal" ? ui::ScrollView::Direction::Horizontal
                             : dir == "both"     ? ui::ScrollView::Direction::Both
                                                 : ui::ScrollView::Direction::Vertical);
        scroll->setInertiaScrollEnabled(flag(v, "inertia", true));
        scroll->setBounceEnabled(flag(v, "bounce", false));
        widget = scroll;
    } else {
        log("Layout: %s: %s has unknown type \"%s\"; using a plain node", source.c_str(),
            path.c_str(), type.c_str());
        node = Node::create();
    }
    if (widget != nullptr) {
        node = widget;
        // The default is the widget's own current setting, so each type keeps the touch behaviour
        // it was created with unless the file says otherwise.
        widget->setTouchEnabled(flag(v, "touchEnabled", widget->isTouchEnabled()));
        widget->setSwallowTouches(flag(v, "swallowTouches", true));
    }

    node->setName(str(v, "name"));
    if (v.HasMember("tag") && v["tag"].IsInt()) {
        node->setTag(v["tag"].GetInt());
    }
    // Comes after the type branch has loaded the textures, so the size from the file is the last
    // one set.
    if (hasSize) {
        node->setContentSize({size.x, size.y});
    }
    Vec2 p;
    if (readVec(v, "anchor", p)) {
        node->setAnchorPoint(p);
    }
    node->setIgnoreAnchorPointForPosition(flag(v, "ignoreAnchor", false));
    if (readVec(v, "position", p)) {
        node->setPosition(p);
    }
    if (readVec(v, "scale", p)) {
        node->setScale(p.x, p.y);
    }
    // A usable "skew" replaces "rotation", which is then not read at all. A single number skews
    // both axes alike: 30 sets X and Y to 30. A malformed skew falls through to the rotation.
    if (v.HasMember("skew") && readVec(v, "skew", p)) {
        node->setRotationSkewX(p.x);
        node->setRotationSkewY(p.y);
    } else {
        node->setRotation(num(v, "rotation", 0));
    }
    node->setVisible(flag(v, "visible", true));
    // Opacity runs from 0 to 255, not from 0 to 1: 128 is about half, while 0.5 is cut down to 0.
    // The clamp keeps the cast within range.
    node->setOpacity(static_cast<std::uint8_t>(std::clamp(num(v, "opacity", 255), 0.0f, 255.0f)));
    Color3B tint;
    if (color3(v, "color", tint)) {
        node->setColor(tint);
    }
    // Must be set before this function returns, because the caller reads it back with
    // getLocalZOrder() when it attaches the node. Fractions are cut off: 2.7 becomes 2.
    node->setLocalZOrder(static_cast<int>(num(v, "z", 0)));

    if (auto* scroll = dynamic_cast<ui::ScrollView*>(node)) {
        Vec2 inner;
        if (readVec(v, "innerSize", inner)) {
            scroll->setInnerContainerSize({inner.x, inner.y});
        }
    }
    if (v.HasMember("children") && v["children"].IsArray()) {
        // Null for everything but a ListView, which makes this the test for list handling in the
        // loop.
        auto* list = dynamic_cast<ui::ListView*>(node);
        for (const Value& c : v["children"].GetArray()) {
            if (!c.IsObject()) {
                log("Layout: %s: a child of %s is not an object", source.c_str(), path.c_str());
                continue;
            }
            // Tested per child, so a childless node at depth 64 is not counted as cut. The root
            // has depth 0, so a chain of 65 nodes is built in full and the 66th is left out.
            // Breaking is enough, since the remaining siblings have the same depth, and it keeps
            // the log to one line per parent.
            if (depth >= kMaxDepth) {
                log("Layout: %s: %s is nested too deeply; its children are left out",
                    source.c_str(), path.c_str());
                if (cut != nullptr) {
                    *cut = true;
                }
                break;
            }
            // The path serves the log lines only: a child "ok" of "root/menu" becomes
            // "root/menu/ok", and one without a name shows as "?".
            Node* child = makeNode(c, source, path + "/" + str(c, "name", "?"), depth + 1, cut);
            auto* item = dynamic_cast<ui::Widget*>(child);
            // Widgets in a list become its items, and their z-order is not passed on. Other nodes
            // in a list are attached as ordinary children.
            if (list != nullptr && item != nullptr) {
                list->pushBackCustomItem(item);
            } else {
                node->addChild(child, child->getLocalZOrder());
            }
        }
    }
    // Done last, once the inner size and the children are in place, so that the starting position
    // is taken from the finished content.
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(node)) {
        scroll->jumpToTop();
    }
    return node;
}

// Checks only that the text is a JSON object with a "root" object, which build() then relies on.
// Failures are logged here, so callers needn't log them again; `problem` receives the reason for
// those that report it themselves.
bool parse(const std::string& json, const std::string& source, rapidjson::Document& doc,
           std::string* problem = nullptr) {
    // The functions that take a name pass on whatever the file read gave, so empty text is
    // reported as a file that can't be read.
    if (json.empty()) {
        log("Layout: cannot read \"%s\"", source.c_str());
        if (problem != nullptr) {
            *problem = "it cannot be read";
        }
        return false;
    }
    std::string error;
    // The builder stops at its own node depth, so a deeper file still loads its top part.
    if (!json::parse(doc, json, &error, kMaxJsonDepth) || !doc.IsObject() ||
        !doc.HasMember("root") || !doc["root"].IsObject()) {
        log("Layout: \"%s\" is not a layout file (a JSON object with a \"root\" node)%s%s",
            source.c_str(), error.empty() ? "" : ": ", error.c_str());
        if (problem != nullptr) {
            *problem = "it is not a layout file" + (error.empty() ? "" : " (" + error + ")");
        }
        return false;
    }
    return true;
}

// Requires a document that parse() accepted, since it uses "root" without a check.
Node* build(const rapidjson::Document& doc, const std::string& source, bool* cut) {
    Node* root = makeNode(doc["root"], source, str(doc["root"], "name", "root"), 0, cut);
    Vec2 size;
    // The file's own "size" serves a root that has none. If the root has the key at all, the
    // file's size is not used, even when the root's value is malformed.
    if (readVec(doc, "size", size) && !doc["root"].HasMember("size")) {
        root->setContentSize({size.x, size.y});
    }
    return root;
}

}  // namespace

void LayoutLoader::setTextFilter(TextFilter filter) {
    // Affects only layouts built afterwards; texts already created keep their words. An empty
    // filter turns filtering off.
    textFilter() = std::move(filter);
}

std::string LayoutLoader::fileFor(const std::string& name) {
    std::string base = name;
    // "Menu", "Menu.csb" and "Menu.json" all become "Menu.layout.json". The full ending has to be
    // tested before ".json", or "Menu.layout.json" would turn into "Menu.layout.layout.json".
    if (base.ends_with(".csb")) {
        base.resize(base.size() - 4);
    } else if (base.ends_with(".layout.json")) {
        return base;
    } else if (base.ends_with(".json")) {
        base.resize(base.size() - 5);
    }
    return base + ".layout.json";
}

// The lenient form: a caller gets an empty node instead of null when the text is unusable, and a
// tree cut for depth is returned without its deepest part, with only a log line to tell.
Node* LayoutLoader::createNodeFromString(const std::string& json, const std::string& source) {
    rapidjson::Document doc;
    if (!parse(json, source, doc)) {
        return Node::create();
    }
    return build(doc, source, nullptr);
}

Node* LayoutLoader::createNode(const std::string& name) {
    const std::string file = fileFor(name);
    return createNodeFromString(FileUtils::getInstance()->getStringFromFile(file), file);
}

// The strict form: null when the text can't be used or the tree was cut. Unknown types and
// children that aren't objects are still only logged and don't make it fail. `problem` may be null
// and is written only on failure.
Node* LayoutLoader::createWholeNodeFromString(const std::string& json, const std::string& source,
                                              std::string* problem) {
    rapidjson::Document doc;
    std::string why;
    if (!parse(json, source, doc, &why)) {
        if (problem != nullptr) {
            *problem = why;
        }
        return nullptr;
    }
    bool cut = false;
    // The build runs to its end even after a cut; the flag is looked at only afterwards.
    Node* root = build(doc, source, &cut);
    if (cut) {
        if (problem != nullptr) {
            *problem = "it is nested deeper than " + std::to_string(kMaxDepth) + " levels";
        }
        return nullptr;  // autoreleased: the half-built tree goes with the frame
    }
    return root;
}

Node* LayoutLoader::createWholeNode(const std::string& name, std::string* problem) {
    const std::string file = fileFor(name);
    return createWholeNodeFromString(FileUtils::getInstance()->getStringFromFile(file), file,
                                     problem);
}

Timeline* LayoutLoader::createTimelineFromString(const std::string& json,
                                                 const std::string& source) {
    rapidjson::Document doc;
    std::vector<TimelineTrack> tracks;
    // The same parse() is used, so a timeline file needs a "root" object too. Without a usable
    // "timeline" the result is an empty one (no tracks, duration 0, 60 frames per second), not
    // null.
    if (!parse(json, source, doc) || !doc.HasMember("timeline") || !doc["timeline"].IsObject()) {
        return Timeline::create({}, 0, 60);
    }
    const Value& t = doc["timeline"];
    if (t.HasMember("tracks") && t["tracks"].IsArray()) {
        for (const Value& tr : t["tracks"].GetArray()) {
            // A malformed track is dropped by itself, and the others still load; the frames below
            // are treated the same way.
            if (!tr.IsObject() || !tr.HasMember("frames") || !tr["frames"].IsArray()) {
                continue;
            }
            TimelineTrack track;
            track.node = str(tr, "node");
            for (const Value& f : tr["frames"].GetArray()) {
                if (!f.IsObject() || !f.HasMember("frame") || !f["frame"].IsNumber()) {
                    continue;
                }
                TimelineKey key;
                // Clamped as a double first, because casting a value beyond the range of int is
                // undefined: 1e12 becomes 1000000, and 12.7 becomes 12.
                key.frame = static_cast<int>(std::clamp(f["frame"].GetDouble(), -1e6, 1e6));
                // Only the exact word "step" counts; a missing or different "ease" gives false.
                key.step = str(f, "ease") == "step";
                Vec2 p;
                // Each property is set only if the frame has it, so a key may carry just an
                // opacity and leave the other fields as TimelineKey starts them.
                if (readVec(f, "position", p)) {
                    key.position = p;
                }
                if (readVec(f, "scale", p)) {
                    key.scale = p;
                }
                if (f.HasMember("rotation") && f["rotation"].IsNumber()) {
                    key.rotation = f["rotation"].GetFloat();
                }
                if (f.HasMember("opacity") && f["opacity"].IsNumber()) {
                    key.opacity = f["opacity"].GetFloat();
                }
                if (f.HasMember("visible") && f["visible"].IsBool()) {
                    key.visible = f["visible"].GetBool();
                }
                // Keys are handed on in file order; nothing here sorts them by frame.
                track.keys.push_back(key);
            }
            // Added even when none of its frames were usable, so a track may have no keys.
            tracks.push_back(std::move(track));
        }
    }
    return Timeline::create(std::move(tracks), static_cast<int>(num(t, "duration", 0)),
                            num(t, "fps", 60));
}

Timeline* LayoutLoader::createTimeline(const std::string& name) {
    const std::string file = fileFor(name);
    return createTimelineFromString(FileUtils::getInstance()->getStringFromFile(file), file);
}

}  // namespace engine
