#pragma once

// The order and factory boxes on a headless game: the shipped tables, a player state with the
// given order board, floors and residents, the real controllers and a running game scene. The
// built resource tree (next to the test program) gives the boxes their pictures and animations.

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "../controllers/ControllerFixture.h"
#include "SourceTree.h"
#include "engine/base/FileUtils.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/View.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"

namespace boxes_test {

// The resource tree the build fills.
inline std::string resourceDir() {
    return BZ_RESOURCE_DIR "/";
}

inline std::string repoDir() {
    return testsupport::sourceDir();
}

inline engine::Node* at(engine::Node* node, const std::string& path) {
    std::size_t start = 0;
    while (node != nullptr && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        node = node->getChildByName(name);
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return node;
}

inline std::string textOf(engine::Node* node) {
    if (auto* bm = dynamic_cast<engine::ui::TextBMFont*>(node)) {
        return bm->getString();
    }
    if (auto* text = dynamic_cast<engine::ui::Text*>(node)) {
        return text->getString();
    }
    return "<no text>";
}

// Visible on screen: it and every ancestor up to `root`.
inline bool shown(engine::Node* node, engine::Node* root) {
    if (node == nullptr) {
        return false;
    }
    for (engine::Node* n = node; n != nullptr && n != root; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

// The node's rectangle in screen points.
inline engine::Rect worldRect(engine::Node* node) {
    const engine::Size s = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace({0, 0});
    const engine::Vec2 b = node->convertToWorldSpace({s.width, s.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// A tap at the middle of the node, as a player makes it.
inline void click(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    const engine::Rect r = worldRect(node);
    const engine::Vec2 point{r.getMidX(), r.getMidY()};
    auto* touches = engine::Stage::getInstance()->getEventDispatcher();
    touches->dispatchTouch(engine::TouchPhase::Began, 0, point);
    touches->dispatchTouch(engine::TouchPhase::Ended, 0, point);
}

// Saves the frame as a picture when BZ_BOX_PICTURES names a folder (for looking at the boxes).
inline void picture(const std::string& name) {
    if (const char* dir = std::getenv("BZ_BOX_PICTURES")) {
        engine::Stage::getInstance()->captureFrame(std::string(dir) + "/" + name + ".png");
    }
}

inline bool sameColour(engine::Color3B a, engine::Color3B b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

inline bool covers(const engine::Rect& outer, const engine::Rect& inner) {
    return inner.getMinX() >= outer.getMinX() && inner.getMinY() >= outer.getMinY() &&
           inner.getMaxX() <= outer.getMaxX() && inner.getMaxY() <= outer.getMaxY();
}

inline bool apart(const engine::Rect& a, const engine::Rect& b) {
    return a.getMaxX() <= b.getMinX() || b.getMaxX() <= a.getMinX() || a.getMaxY() <= b.getMinY() ||
           b.getMaxY() <= a.getMinY();
}

inline std::string describe(const engine::Rect& r) {
    return std::to_string(r.getMinX()) + ", " + std::to_string(r.getMinY()) + " " +
           std::to_string(r.size.width) + " x " + std::to_string(r.size.height);
}

class BoxesTest : public controllers_test::ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // The shared fixture finds the content from its own folder; this one reads it from here.
        ASSERT_EQ(Configures::init([](const std::string& path) {
                      return testsupport::readFile(repoDir() + "content/configures/" +
                                                   path.substr(path.rfind('/') + 1));
                  }),
                  0);
        engine::FileUtils::getInstance()->setSearchPaths(
            {repoDir() + "content/layouts/", resourceDir()});
    }

    // The test player state with `orders` as the board's slots, `floors` as the tower (default:
    // hall, Bakery, rough floor), `residents` as the building's residents and `basicGoods` supply
    // crates in the warehouse.
    void load(const std::string& orders, const std::string& goods = "{}",
              const std::string& floors = "", const std::string& residents = "{}",
              double basicGoods = 0) {
        std::string state =
            controllers_test::playerState(1000, 100, goods, "{}", true, floors, basicGoods);
        replace(state, R"("order": {"generated": []})",
                R"("order": {"generated": )" + orders + "}");
        replace(state, R"("resident": {})", R"("resident": )" + residents);
        loadState(state);
    }

    // The phone frame the layouts are made for: 480 x 800 points.
    static void useDesignFrame() {
        auto view = engine::View::createHeadless(480, 800);
        view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::FixedWidth);
        engine::Stage::getInstance()->setView(std::move(view));
    }

    // Game time in whole frames; the pool drains every frame.
    static void advance(float seconds) { engine::Director::getInstance()->advance(seconds); }

    static void replace(std::string& text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
};

}  // namespace boxes_test
