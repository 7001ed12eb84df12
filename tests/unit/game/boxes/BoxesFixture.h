#pragma once

// The order and factory boxes on a headless game: the shipped tables, a player state with the
// given order board, floors and residents, the real controllers and a running game scene. The
// built resource tree (next to the test program) gives the boxes their pictures and animations.

#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../controllers/ControllerFixture.h"
#include "SourceTree.h"
#include "engine/base/FileUtils.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/View.h"
#include "engine/scene/Stage.h"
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

// The pixels of the frame just drawn under `area` (screen points of the design frame, one pixel
// a point), row by row from the bottom, as (r, g, b).
inline std::vector<std::array<int, 3>> framePixels(const engine::Rect& area) {
    auto* stage = engine::Stage::getInstance();
    stage->drawFrame();
    SDL_Surface* frame = stage->getView()->readPixels();
    std::vector<std::array<int, 3>> pixels;
    const int x0 = std::max(0, static_cast<int>(area.getMinX()));
    const int y0 = std::max(0, static_cast<int>(area.getMinY()));
    const int x1 = std::min(frame->w, static_cast<int>(area.getMaxX()));
    const int y1 = std::min(frame->h, static_cast<int>(area.getMaxY()));
    for (int y = y0; y < y1; ++y) {
        const auto* row = static_cast<const Uint8*>(frame->pixels) +
                          static_cast<std::ptrdiff_t>(frame->h - 1 - y) * frame->pitch;
        for (int x = x0; x < x1; ++x) {
            Uint32 argb = 0;
            std::memcpy(&argb, row + x * 4, 4);
            pixels.push_back({static_cast<int>((argb >> 16) & 0xff),
                              static_cast<int>((argb >> 8) & 0xff), static_cast<int>(argb & 0xff)});
        }
    }
    SDL_FreeSurface(frame);
    return pixels;
}

// A colour difference a simulated eye still sees, and how many such pixels tell two pictures
// of a card apart.
constexpr float kSeenDifference = 48;
constexpr std::size_t kTellApart = 400;

// How many pixels of two pictures of the same place still differ for a protanope and for a
// deuteranope: both pictures seen through the simulations of Machado, Oliveira and Fernandes
// (2009) at full severity.
inline std::vector<std::pair<const char*, std::size_t>> seenDifferences(
    const std::vector<std::array<int, 3>>& a, const std::vector<std::array<int, 3>>& b) {
    using Matrix = std::array<std::array<float, 3>, 3>;
    const std::pair<const char*, Matrix> visions[] = {
        {"protanopia",
         {{{0.152286f, 1.052583f, -0.204868f},
           {0.114503f, 0.786281f, 0.099216f},
           {-0.003882f, -0.048116f, 1.051998f}}}},
        {"deuteranopia",
         {{{0.367322f, 0.860646f, -0.227968f},
           {0.280085f, 0.672501f, 0.047413f},
           {-0.011820f, 0.042940f, 0.968881f}}}},
    };
    std::vector<std::pair<const char*, std::size_t>> counts;
    for (const auto& [name, m] : visions) {
        const auto seen = [&m](const std::array<int, 3>& p) {
            std::array<float, 3> out{};
            for (std::size_t i = 0; i < 3; ++i) {
                out[i] = std::clamp(m[i][0] * static_cast<float>(p[0]) +
                                        m[i][1] * static_cast<float>(p[1]) +
                                        m[i][2] * static_cast<float>(p[2]),
                                    0.0f, 255.0f);
            }
            return out;
        };
        std::size_t differing = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            const auto x = seen(a[i]);
            const auto y = seen(b[i]);
            float most = 0;
            for (std::size_t c = 0; c < 3; ++c) {
                most = std::max(most, std::fabs(x[c] - y[c]));
            }
            differing += most > kSeenDifference ? 1 : 0;
        }
        counts.emplace_back(name, differing);
    }
    return counts;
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
