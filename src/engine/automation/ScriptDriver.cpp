/*
 * Parses line-based scripts and plays them into the running game, and writes the game's node tree
 * as one JSON object a line. Loading splits the text and rewinds; runLine() then passes one line
 * at a time to execute(), and run() repeats that until the script ends or a line fails. check()
 * sends the lines through the same execute() with acting_ off, so both modes share one parser.
 * Input enters through the stage's event dispatcher and game time through the Director, while the
 * tree dump reads nodes by dynamic_cast and changes nothing. A script has to be loaded before
 * there is anything to run.
 */
#include "engine/automation/ScriptDriver.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <typeinfo>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"

namespace engine {

namespace {

// The touch id the script uses, apart from the window's mouse.
constexpr int kScriptTouch = 7;

// Stepping does not sleep, so a script runs as fast as the game computes; await adds the sleeping
// itself.
void frames(unsigned n) {
    Director::getInstance()->step(n);
}

// NaN compares false with everything, so it would slip past both the `< 0` and the `> kMaxSeconds`
// tests without this one.
bool finite(double v) {
    return std::isfinite(v);
}

// The class a node is, as its source spells it.
std::string typeName(const Node& node) {
    // typeid on a reference to a polymorphic object gives its dynamic class, not Node.
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> plain(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // The returned string copies the characters before `plain` frees them. A name that cannot be
    // demangled is given as it is.
    return status == 0 && plain ? plain.get() : mangled;
}

// `text` as a JSON string.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character; unsigned, it is 195 and goes out unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            // An escape is six characters and a terminator, so eight bytes hold it. Escaping line
            // feeds also keeps each node's object on one line of the dump.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The words a node shows, if it shows any.
const std::string* textOf(const Node& node) {
    // The result points into the node, so it must be used while the node lives and its text is
    // unchanged. A button's caption is not found here; dumpTree() writes that under "title".
    if (const auto* label = dynamic_cast<const Label*>(&node)) {
        return &label->getString();
    }
    if (const auto* label = dynamic_cast<const LabelBMFont*>(&node)) {
        return &label->getString();
    }
    if (const auto* text = dynamic_cast<const ui::Text*>(&node)) {
        return &text->getString();
    }
    if (const auto* text = dynamic_cast<const ui::TextBMFont*>(&node)) {
        return &text->getString();
    }
    return nullptr;
}

// The picture a node draws, if it draws one.
const Texture* pictureOf(const Node& node) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
        return sprite->getTexture();
    }
    if (const auto* image = dynamic_cast<const ui::ImageView*>(&node)) {
        return image->getTexture();
    }
    return nullptr;
}

// `rect` of `space`'s own coordinates as the bounding box it covers on the screen (design
// points, origin bottom-left): [x, y, width, height].
void putRect(std::ostream& out, const char* key, const Node& space, const Rect& rect) {
    // All four corners are needed: once a node is rotated, its lowest and leftmost points on the
    // screen may come from any of them.
    const Vec2 corners[] = {{rect.getMinX(), rect.getMinY()},
                            {rect.getMaxX(), rect.getMinY()},
                            {rect.getMinX(), rect.getMaxY()},
                            {rect.getMaxX(), rect.getMaxY()}};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 p = space.convertToWorldSpace(corners[i]);
        // The first corner seeds the box. Starting from the zeros instead would stretch every box
        // to the screen's origin.
        x0 = i == 0 ? p.x : std::min(x0, p.x);
        y0 = i == 0 ? p.y : std::min(y0, p.y);
        x1 = i == 0 ? p.x : std::max(x1, p.x);
        y1 = i == 0 ? p.y : std::max(y1, p.y);
    }
    char text[128];
    // The text starts with a comma, so another field must already stand in the object. Corners
    // spanning (10, 20) to (110, 70) come out as [10.0,20.0,100.0,50.0]: the last two numbers are
    // a size, not a corner.
    std::snprintf(text, sizeof text, ",\"%s\":[%.1f,%.1f,%.1f,%.1f]", key, x0, y0, x1 - x0,
                  y1 - y0);
    out << text;
}

// Where a node's words are drawn, in its own space; empty when it shows none.
Rect inkOf(const Node& node) {
    if (const auto* label = dynamic_cast<const Label*>(&node)) {
        return label->getTextRect();
    }
    if (const auto* text = dynamic_cast<const ui::Text*>(&node)) {
        return text->getRenderer()->getTextRect();
    }
    if (const auto* button = dynamic_cast<const ui::Button*>(&node)) {
        const Label* title = button->getTitleRenderer();
        // The empty rectangle makes dumpTree() leave "ink" out for a button without a caption.
        if (title == nullptr || title->getString().empty()) {
            return {};
        }
        Rect r = title->getTextRect();
        const Size size = title->getContentSize();
        // Moves the rectangle from the title's space into the button's. With the title at x 100,
        // anchor 0.5 and width 80, its left edge is at 100 - 40 = 60, so text starting at 5 inside
        // it starts at 65 in the button.
        r.origin.x += title->getPositionX() - title->getAnchorPoint().x * size.width;
        r.origin.y += title->getPositionY() - title->getAnchorPoint().y * size.height;
        return r;
    }
    // For bitmap font labels the whole content box stands for the drawn words.
    if (dynamic_cast<const LabelBMFont*>(&node) != nullptr ||
        dynamic_cast<const ui::TextBMFont*>(&node) != nullptr) {
        const Size size = node.getContentSize();
        return {0, 0, size.width, size.height};
    }
    return {};
}

// A layout clips only while its clipping is switched on; a ClippingRectangleNode counts by its
// type alone.
bool clips(const Node& node) {
    if (const auto* layout = dynamic_cast<const ui::Layout*>(&node)) {
        return layout->isClippingEnabled();
    }
    return dynamic_cast<const ClippingRectangleNode*>(&node) != nullptr;
}

// One JSON object a line for `node` and everything under it, parents first: its depth, class,
// name, whether it is drawn (it and every parent visible), its opacity when not full, its words
// and its picture, the screen box of its content ("rect") and of its drawn words ("ink"), and
// whether it clips what lies under it ("clips"), the way a scroll view scrolls ("scrolls"), and
// for a widget that takes touches ("touch") where they land ("hit").
void dumpTree(std::ostream& out, const Node& node, int depth, bool shown) {
    // One hidden parent turns this false for its whole subtree, yet those nodes are still written.
    shown = shown && node.isVisible();
    out << "{\"depth\":" << depth << ",\"type\":" << quoted(typeName(node))
        << ",\"name\":" << quoted(node.getName()) << ",\"shown\":" << (shown ? "true" : "false");
    if (node.getOpacity() != 255) {
        out << ",\"opacity\":" << static_cast<int>(node.getOpacity());
    }
    if (const std::string* text = textOf(node)) {
        out << ",\"text\":" << quoted(*text);
    }
    if (const auto* button = dynamic_cast<const ui::Button*>(&node)) {
        out << ",\"title\":" << quoted(button->getTitleText());
    }
    if (const Texture* picture = pictureOf(node)) {
        out << ",\"picture\":" << quoted(picture->getName())
            << ",\"missing\":" << (picture->isPlaceholder() ? "true" : "false");
    }
    const Size size = node.getContentSize();
    // Nodes without an area, such as plain grouping nodes, get no "rect", so a reader must not
    // expect the key.
    if (size.width > 0 && size.height > 0) {
        putRect(out, "rect", node, {0, 0, size.width, size.height});
    }
    const Rect ink = inkOf(node);
    if (ink.size.width > 0 && ink.size.height > 0) {
        putRect(out, "ink", node, ink);
    }
    if (clips(node)) {
        out << ",\"clips\":true";
    }
    // Both switches must be on: a disabled widget gets neither "touch" nor "hit", even if its
    // touches are enabled.
    if (const auto* widget = dynamic_cast<const ui::Widget*>(&node);
        widget != nullptr && widget->isTouchEnabled() && widget->isEnabled()) {
        out << ",\"touch\":true";
        putRect(out, "hit", node, widget->getHitRect());
    }
    if (const auto* scroll = dynamic_cast<const ui::ScrollView*>(&node)) {
        using Direction = ui::ScrollView::Direction;
        const Direction direction = scroll->getDirection();
        out << ",\"scrolls\":"
            << (direction == Direction::Vertical     ? "\"vertical\""
                : direction == Direction::Horizontal ? "\"horizontal\""
                : direction == Direction::Both       ? "\"both\""
                                                     : "\"none\"");
    }
    out << "}\n";
    // Children follow their parent directly and one level deeper, so the tree can be rebuilt from
    // the order of lines and "depth" alone.
    for (const Node* child : node.getChildren()) {
        dumpTree(out, *child, depth + 1, shown);
    }
}

}  // namespace

std::string ScriptDriver::dumpRunningScene() {
    std::ostringstream out;
    if (const Node* scene = Stage::getInstance()->getRunningScene()) {
        dumpTree(out, *scene, 0, true);
    }
    return out.str();
}

// When the file cannot be read, the script loaded before and its position stay as they were.
bool ScriptDriver::loadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        log("Script: cannot read \"%s\"", path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    loadString(text.str());
    return true;
}

// Replaces the script and clears the outcome of the last run. Blank and comment lines are kept, so
// an index plus one is the line number a text editor shows.
void ScriptDriver::loadString(const std::string& text) {
    lines_.clear();
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines_.push_back(line);
    }
    next_ = 0;
    finished_ = quit_ = false;
    result_ = 0;
}

// Goes through the script from its first line wherever the run stands, and past any `quit`, since
// that does not end anything while acting_ is off. next_ and finished_ stay untouched, so a run
// can follow.
int ScriptDriver::check() {
    acting_ = false;
    int result = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (!execute(lines_[i], i + 1)) {
            // Copied out because result_ is cleared below, so that a complaint found here does not
            // count as the result of a run.
            result = result_;
            break;
        }
    }
    acting_ = true;
    result_ = 0;
    return result;
}

// runLine() gives false both after the last line and on a failure; result_ tells the two apart.
// Calling this again on an ended script returns the same result at once.
int ScriptDriver::run() {
    while (runLine()) {
    }
    return result_;
}

bool ScriptDriver::runLine() {
    if (isFinished()) {
        return false;
    }
    const std::size_t number = next_ + 1;
    // A copy, because a callback set off by the line may load another script and so clear lines_.
    // The position moves on before the line runs, so a failed line is already used up.
    const std::string line = lines_[next_++];
    if (!execute(line, number)) {
        finished_ = true;
        return false;
    }
    // False after a successful last line too, so false alone does not mean failure.
    return !isFinished();
}

// Each command first reads and checks all its arguments, then returns true if acting_ is off, and
// only then touches the game. A new command must keep that order, or check() would have effects.
// False means result_ has been set and the run ends.
bool ScriptDriver::execute(const std::string& raw, std::size_t number) {
    std::string line = raw;
    // A `#` cuts the line wherever it stands, so neither a file name nor an awaited text can
    // contain one.
    if (const auto hash = line.find('#'); hash != std::string::npos) {
        line.erase(hash);
    }
    std::istringstream in(line);
    std::string command;
    if (!(in >> command)) {
        return true;  // blank or comment
    }
    auto bad = [&](const char* why) {
        log("Script: line %zu: %s: \"%s\"", number, why, raw.c_str());
        result_ = 1;
        return false;
    };
    // True when no word is left. It also reads true on a stream that has already failed, so it
    // must come after the tests of the arguments.
    auto rest = [&] {
        std::string extra;
        return !(in >> extra);
    };
    Director* director = Director::getInstance();
    EventDispatcher* events = Stage::getInstance()->getEventDispatcher();
    const float interval = director->getAnimationInterval();

    if (command == "wait") {
        double seconds = 0;
        if (!(in >> seconds) || !finite(seconds) || seconds < 0 || !rest()) {
            return bad("expected: wait SECONDS");
        }
        // Exactly 3600 seconds is still accepted. The separate message points to `background`,
        // which runs no frames for the time it skips.
        if (seconds > kMaxSeconds) {
            return bad("a wait of more than an hour (use background)");
        }
        if (!acting_) {
            return true;
        }
        // Rounded to whole frames: at 1/60 a second, 0.5 gives 30 frames and 0.004 gives none.
        director->advance(static_cast<float>(seconds));
        return true;
    }
    if (command == "tap") {
        float x = 0;
        float y = 0;
        if (!(in >> x >> y) || !rest()) {
            return bad("expected: tap X Y");
        }
        if (!acting_) {
            return true;
        }
        // The frame between down and up lets the game react to the press before the release
        // arrives, so a tap takes two frames.
        events->dispatchTouch(TouchPhase::Began, kScriptTouch, {x, y});
        frames(1);
        events->dispatchTouch(TouchPhase::Ended, kScriptTouch, {x, y});
        frames(1);
        return true;
    }
    if (command == "drag") {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double seconds = 0;
        if (!(in >> x1 >> y1 >> x2 >> y2 >> seconds) || !finite(seconds) || seconds < 0 ||
            !rest()) {
            return bad("expected: drag X1 Y1 X2 Y2 SECONDS");
        }
        if (seconds > kMaxSeconds) {
            return bad("a drag of more than an hour");
        }
        if (!acting_) {
            return true;
        }
        // At 1/60 a second, 0.5 seconds make 30 steps. The minimum of one keeps a drag of 0
        // seconds from dividing by zero below and still sends one move.
        const auto steps = std::max<long>(1, std::lround(seconds / interval));
        events->dispatchTouch(TouchPhase::Began, kScriptTouch, {x1, y1});
        for (long i = 1; i <= steps; ++i) {
            frames(1);
            // Counting from 1 to `steps` makes the last t exactly 1. From x 100 to 400 in 30
            // steps, the first move is at 110 and the fifteenth at 250.
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            events->dispatchTouch(TouchPhase::Moved, kScriptTouch,
                                  {x1 + (x2 - x1) * t, y1 + (y2 - y1) * t});
        }
        events->dispatchTouch(TouchPhase::Ended, kScriptTouch, {x2, y2});
        frames(1);
        return true;
    }
    if (command == "key") {
        std::string key;
        if (!(in >> key) || key != "back" || !rest()) {
            return bad("expected: key back");
        }
        if (!acting_) {
            return true;
        }
        // Press and release arrive within the same frame, unlike those of a tap.
        events->dispatchKey(KeyCode::Back, true);
        events->dispatchKey(KeyCode::Back, false);
        frames(1);
        return true;
    }
    if (command == "await") {
        double seconds = 0;
        std::string text;
        // The text runs from its first non-blank character to the end of the line, inner and
        // trailing spaces included, which is why rest() is not asked here.
        if (!(in >> seconds) || !finite(seconds) || seconds < 0 || seconds > kMaxSeconds ||
            !std::getline(in >> std::ws, text) || text.empty()) {
            return bad("expected: await SECONDS TEXT");
        }
        if (!acting_) {
            return true;
        }
        // The watcher holds its own share of the flag, and the flag is atomic, so a line may be
        // logged from another thread. Only lines logged from here on count.
        auto seen = std::make_shared<std::atomic<bool>>(false);
        setLogWatcher([seen, text](const std::string& logged) {
            if (logged.find(text) != std::string::npos) {
                *seen = true;
            }
        });
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(seconds));
        const auto pace = std::chrono::duration<double>(interval);
        // The deadline is real time, checked before each frame; with 0 seconds no frame runs at
        // all.
        while (!*seen && std::chrono::steady_clock::now() < end) {
            frames(1);
            std::this_thread::sleep_for(pace);
        }
        // Removed on either outcome, and before bad() logs the script line, which itself contains
        // the awaited text.
        setLogWatcher({});
        if (!*seen) {
            return bad("the awaited line was not logged in time");
        }
        return true;
    }
    if (command == "background") {
        double seconds = 0;
        if (!(in >> seconds) || !finite(seconds) || seconds < 0 || !rest()) {
            return bad("expected: background SECONDS");
        }
        if (!acting_) {
            return true;
        }
        Stage* stage = Stage::getInstance();
        // Touches end before the application leaves, and the clock jumps between the two
        // callbacks, so the foreground handler already sees the later time.
        events->cancelAllTouches();
        if (stage->onEnterBackground) {
            stage->onEnterBackground();
        }
        if (onWallClockJump) {
            onWallClockJump(seconds);
        }
        if (stage->onEnterForeground) {
            stage->onEnterForeground();
        }
        frames(1);
        return true;
    }
    if (command == "screenshot") {
        std::string file;
        if (!(in >> file) || !rest()) {
            return bad("expected: screenshot FILE");
        }
        if (!acting_) {
            return true;
        }
        // Steps no frame of its own. A failure here is result 2, so it does not go through bad(),
        // which sets 1.
        if (!Stage::getInstance()->captureFrame(file)) {
            log("Script: line %zu: cannot capture \"%s\"", number, file.c_str());
            result_ = 2;
            return false;
        }
        return true;
    }
    if (command == "dump") {
        std::string file;
        if (!(in >> file) || !rest()) {
            return bad("expected: dump FILE");
        }
        if (!acting_) {
            return true;
        }
        std::ofstream out(file);
        // Without a running scene the file is left empty and the line still succeeds.
        if (const Node* scene = Stage::getInstance()->getRunningScene()) {
            dumpTree(out, *scene, 0, true);
        }
        // A file that did not open leaves the stream failed through all the writes, so this one
        // test covers that case as well.
        if (!out) {
            log("Script: line %zu: cannot write \"%s\"", number, file.c_str());
            result_ = 2;
            return false;
        }
        return true;
    }
    if (command == "quit") {
        if (!rest()) {
            return bad("expected: quit");
        }
        if (!acting_) {
            return true;
        }
        // finished_ keeps the lines after this one from running; quit_ lets the caller tell this
        // end from running out of lines.
        quit_ = true;
        finished_ = true;
        Stage::getInstance()->end();
        return true;
    }
    return bad("unknown command");
}

}  // namespace engine
