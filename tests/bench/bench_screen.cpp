// Frame time of the main screen against plain SDL drawing of the same visible pictures.
//
// The building scene of a tower of 30, 100 or 300 floors (hall, factories at work with goods on
// their floors and residents walking, rough floors on top), scrolled to the ground floor, with
// the top bar, menu and truck. An engine frame is a stepped director frame (actions, timers,
// walking residents) plus the scene's drawing. The plain frame draws, with SDL_RenderCopyF,
// one textured quad for every picture the scene shows on screen at that moment: each visible
// sprite, image, button, armature bone and bitmap-font glyph, and each text line, at its place
// and size (the list is gathered between frames, untimed). Both render into the same headless
// 480 x 800 software frame, interleaved; the counters give their medians and the ratio, and
// the engine time should not grow with the floors off screen.
#include <SDL.h>
#include <unistd.h>
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "SourceTree.h"
#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/animation/Armature.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/View.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "models/Models.h"
#include "views/BuildingSceneView.h"
#include "views/ResourceManager.h"

using namespace engine;

namespace {

std::string repoDir() {
    return testsupport::sourceDir();
}

std::string buildDir() {
    return testsupport::buildDir();
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A tower of `count` floors: the hall, factories 11001-11022 in turn (every other one making
// something, with goods on its floor and two workers), and rough floors above floor 40.
std::string towerState(int count) {
    std::string floors = R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001,
        "bed": [{"id": 10003, "state": 0}, {"id": 10004, "state": 0}]})";
    std::string residents = R"("10003": {"id": 10003, "factory": 0, "work": 0, "hall": 1, "bed": 0},
        "10004": {"id": 10004, "factory": 0, "work": 0, "hall": 1, "bed": 1})";
    for (int n = 2; n <= count; ++n) {
        const int kind = 11001 + (n - 2) % 22;
        std::string floor;
        if (n > 40) {
            floor = R"({"number": )" + std::to_string(n) +
                    R"(, "left_time": 0, "activated": true, "key": 13001})";
        } else {
            floor = R"({"number": )" + std::to_string(n) +
                    R"(, "left_time": 0, "activated": true, "key": )" + std::to_string(kind) +
                    R"(, "stockedGoods": {")" + std::to_string(n * 10) + R"(": 102, ")" +
                    std::to_string(n * 10 + 1) + R"(": 102}})";
        }
        floors += ", " + floor;
    }
    floors += "]";
    return R"({"app": {"effectAudio": false, "bgAudio": false},
        "user": {"goods": {"102": 5}, "stuff": {}, "achievement": {}, "coin": 12840,
                 "diamond": 236, "letter": 5, "leftTime": 1700000000, "basicallyGoodsCount": 60,
                 "bagLevel": 1, "warehouseLevel": 1, "guideFinish": true, "giftNumber": 0},
        "building": {"resident": {)" +
           residents + R"(}, "floor": )" + floors + R"(},
        "order": {"generated": []}})";
}

struct Drawn {
    Texture* texture;
    SDL_FRect dst;
};

bool shownOnScreen(Node* node) {
    for (Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible() || n->getDisplayedOpacity() == 0) {
            return false;
        }
    }
    return true;
}

// The node's content box on the frame (y down), or false when it is off the 480 x 800 screen.
bool frameRect(Node* node, Vec2 from, Vec2 to, SDL_FRect& out) {
    const Vec2 a = node->convertToWorldSpace(from);
    const Vec2 b = node->convertToWorldSpace(to);
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    if (x1 <= 0 || x0 >= 480 || y1 <= 0 || y0 >= 800 || x1 - x0 < 0.5f || y1 - y0 < 0.5f) {
        return false;
    }
    out = {x0, 800 - y1, x1 - x0, y1 - y0};
    return true;
}

// One quad per glyph of a bitmap-font line, side by side over its box.
void glyphs(Node* node, std::size_t count, std::vector<Drawn>& list, Texture* stand) {
    const Size size = node->getContentSize();
    SDL_FRect dst;
    const float w = size.width / static_cast<float>(std::max<std::size_t>(count, 1));
    for (std::size_t i = 0; i < count; ++i) {
        if (shownOnScreen(node) && frameRect(node, {w * static_cast<float>(i), 0},
                                             {w * static_cast<float>(i + 1), size.height}, dst)) {
            list.push_back({stand, dst});
        }
    }
}

// One quad per picture the scene shows now.
void gather(Node* node, std::vector<Drawn>& list, Texture* stand) {
    if (!node->isVisible()) {
        return;
    }
    const Size size = node->getContentSize();
    SDL_FRect dst;
    Texture* texture = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        texture = sprite->getTexture();
    } else if (auto* image = dynamic_cast<ui::ImageView*>(node)) {
        texture = image->getTexture();
    } else if (auto* button = dynamic_cast<ui::Button*>(node)) {
        texture = button->getNormalFile().empty()
                      ? nullptr
                      : TextureCache::getInstance()->addImage(button->getNormalFile());
    } else if (auto* armature = dynamic_cast<Armature*>(node)) {
        // One quad per shown bone, the size of a resident's part.
        for (const auto& bone : armature->getBones()) {
            if (bone->isVisible() && bone->getDisplayIndex() >= 0 && shownOnScreen(node)) {
                const Affine t = bone->getArmatureTransform();
                const Vec2 c{t.tx, t.ty};
                if (frameRect(node, c - Vec2{14, 16}, c + Vec2{14, 16}, dst)) {
                    list.push_back({stand, dst});
                }
            }
        }
    } else if (auto* bmText = dynamic_cast<ui::TextBMFont*>(node)) {
        glyphs(node, bmText->getString().size(), list, stand);
    } else if (dynamic_cast<ui::Text*>(node) != nullptr) {
        texture = stand;
    } else if (auto* bm = dynamic_cast<LabelBMFont*>(node)) {
        glyphs(node, bm->getString().size(), list, stand);
    } else if (dynamic_cast<Label*>(node) != nullptr) {
        texture = stand;
    }
    if (texture != nullptr && shownOnScreen(node) &&
        frameRect(node, {0, 0}, {size.width, size.height}, dst)) {
        list.push_back({texture, dst});
    }
    for (Node* child : node->getChildren()) {
        gather(child, list, stand);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The building scene of a tower of `floors` floors on a fresh headless 480 x 800 stage, the top
// bar rolled in and one frame drawn. Null when it cannot be built.
BuildingSceneView* buildTower(int floors) {
    engine::setLogSink([](const std::string&) {});
    Stage* stage = Stage::getInstance();
    stage->reset();
    Director::getInstance()->reset();
    stage->install();
    TimerManager::getInstance()->resetForTest();
    NotificationManager::getInstance()->reset();
    auto view = View::createHeadless(480, 800);
    view->setDesignResolutionSize(480, 800, ResolutionPolicy::FixedWidth);
    stage->setView(std::move(view));

    Configures::setPayChannel("dev");
    Configures::init([](const std::string& path) {
        return readText(repoDir() + "content/configures/" + path.substr(path.rfind('/') + 1));
    });
    FileUtils::getInstance()->setSearchPaths({repoDir() + "content/layouts/", buildDir() + "res/"});
    auto* resources = ResourceManager::getInstance();
    if (resources->mainLayout != nullptr) {
        resources->mainLayout->release();
    }
    resources->mainLayout = LayoutLoader::createNode(ResourceManager::kMainLayout);
    resources->mainLayout->retain();

    Models::clear();
    rapidjson::Document document;
    const std::string text = towerState(floors);
    document.Parse(text.c_str(), text.size());
    Models::initWithDocument(document);
    BuildingSceneView* scene = BuildingSceneView::create();
    if (scene == nullptr) {
        return nullptr;
    }
    stage->runWithScene(scene);
    Director::getInstance()->advance(3);  // the top bar has rolled in
    stage->drawFrame();
    return scene;
}

void tearDown() {
    Models::clear();
    Stage::getInstance()->reset();
    engine::setLogSink({});
}

// One drag of the tower: a finger down in the middle of the screen, 30 moves of 4 points up and
// down again, and up, dispatched as the window delivers them (no frames in between). The time
// per drag should not depend on the floors the tower has above and below the screen.
void BM_DragOverTower(benchmark::State& state) {
    if (buildTower(static_cast<int>(state.range(0))) == nullptr) {
        return state.SkipWithError("the building scene cannot be built");
    }
    EventDispatcher* touches = Stage::getInstance()->getEventDispatcher();
    for (auto _ : state) {
        Vec2 at{240, 420};
        touches->dispatchTouch(TouchPhase::Began, 0, at);
        for (int i = 0; i < 30; ++i) {
            at.y += i < 15 ? 4.0f : -4.0f;
            touches->dispatchTouch(TouchPhase::Moved, 0, at);
        }
        touches->dispatchTouch(TouchPhase::Ended, 0, at);
    }
    state.counters["listeners"] = static_cast<double>(touches->getListenerCount());
    tearDown();
}

void BM_MainScreenAgainstPlainSDL(benchmark::State& state) {
    const int floors = static_cast<int>(state.range(0));
    BuildingSceneView* scene = buildTower(floors);
    if (scene == nullptr) {
        state.SkipWithError("the building scene cannot be built");
        return;
    }
    Stage* stage = Stage::getInstance();
    SDL_Renderer* sdl = stage->getView()->getRenderer();
    Texture* stand = TextureCache::getInstance()->addImage("resident/head/1.png");

    using Clock = std::chrono::steady_clock;
    std::vector<double> engineTimes;
    std::vector<double> plainTimes;
    std::size_t drawn = 0;
    for (auto _ : state) {
        std::vector<Drawn> plain;
        gather(scene, plain, stand);
        drawn = plain.size();
        auto t0 = Clock::now();
        Director::getInstance()->step(1);
        stage->drawFrame();
        auto t1 = Clock::now();
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const Drawn& d : plain) {
            SDL_RenderCopyF(sdl, d.texture->getSDLTexture(sdl), nullptr, &d.dst);
        }
        SDL_RenderFlush(sdl);
        auto t2 = Clock::now();
        engineTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        plainTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double e = median(engineTimes);
    const double p = median(plainTimes);
    state.counters["engine_ms"] = e;
    state.counters["plain_ms"] = p;
    state.counters["ratio"] = p > 0 ? e / p : 0;
    state.counters["pictures"] = static_cast<double>(drawn);
    tearDown();
}

}  // namespace

BENCHMARK(BM_DragOverTower)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond)->Apply(bench::quick);

BENCHMARK(BM_MainScreenAgainstPlainSDL)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::timed(b, 2.0); });

namespace {
[[maybe_unused]] const bool kRatios =
    bench::compare("drag over 300 floors / over 30 floors (touch dispatch)", "BM_DragOverTower/300",
                   "BM_DragOverTower/30", 1.1) &&
    bench::ratioCounter("frame at 30 floors (engine / plain SDL), p50",
                        "BM_MainScreenAgainstPlainSDL/30", "ratio", 1.0) &&
    bench::ratioCounter("frame at 100 floors (engine / plain SDL), p50",
                        "BM_MainScreenAgainstPlainSDL/100", "ratio", 1.0) &&
    bench::ratioCounter("frame at 300 floors (engine / plain SDL), p50",
                        "BM_MainScreenAgainstPlainSDL/300", "ratio", 1.0);
}  // namespace
