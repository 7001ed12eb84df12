#include "engine/scene/Stage.h"

#include <SDL.h>

#include "engine/actions/ActionManager.h"
#include "engine/base/Check.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StartupTrace.h"
#include "engine/input/EventDispatcher.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

Stage* Stage::getInstance() {
    static Stage stage;
    return &stage;
}

Stage::Stage()
    : actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {}

void Stage::install() {
    Director::getInstance()->setFrameHook([this](float dt) { frame(dt); });
}

void Stage::setView(std::unique_ptr<View> view) {
    dropKeptTarget();  // it dies with the old view's renderer
    view_ = std::move(view);
    wireView();
}

void Stage::wireView() {
    if (!view_) {
        return;
    }
    view_->onTouch = [this](TouchPhase phase, int id, Vec2 point) {
        Redraw::mark();  // what a finger touches may light up
        eventDispatcher_->injectTouch(phase, id, point);
    };
    view_->onKeyReleased = [this](KeyCode key) {
        Redraw::mark();
        // The view reports a key only on release, so both dispatches, first with true and then
        // with false, are made from that single event.
        eventDispatcher_->dispatchKey(key, true);
        eventDispatcher_->dispatchKey(key, false);
    };
    view_->onBackground = [this] {
        // The handler is looked up when the event arrives, so it may be set or cleared after the
        // view was wired.
        if (onEnterBackground) {
            onEnterBackground();
        }
    };
    view_->onForeground = [this] {
        if (onEnterForeground) {
            onEnterForeground();
        }
    };
}

Size Stage::getWinSize() const {
    // 480 by 800 stands in as the design size while there is no view.
    return view_ ? view_->getDesignResolutionSize() : Size{480, 800};
}

Size Stage::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : getWinSize();
}

Vec2 Stage::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2{};
}

void Stage::runWithScene(Scene* scene) {
    // With a scene already running this becomes an ordinary replacement, which waits for
    // applyPendingScene(). replaceScene() hands back here only when nothing runs, so the two
    // cannot call each other endlessly.
    if (running_ != nullptr) {
        replaceScene(scene);
        return;
    }
    if (!BZ_CONTRACT(scene != nullptr, "no scene to run")) {
        return;
    }
    scene->retain();
    running_ = scene;
    Redraw::mark();
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

void Stage::replaceScene(Scene* scene) {
    if (!BZ_CONTRACT(scene != nullptr, "no scene to replace %s with",
                     running_ != nullptr ? running_->describe().c_str() : "nothing")) {
        return;
    }
    if (running_ == nullptr) {
        runWithScene(scene);
        return;
    }
    // Only the latest request counts: a scene still waiting is released without ever being
    // entered. Retaining first keeps the scene alive when the same one is requested twice.
    scene->retain();
    if (next_ != nullptr) {
        next_->release();
    }
    next_ = scene;
}

void Stage::applyPendingScene() {
    if (next_ == nullptr) {
        return;
    }
    Scene* old = running_;
    Scene* incoming = next_;
    // Cleared before any scene callback runs, so a replacement requested from onExit() or
    // onEnter() is kept for the next call instead of being overwritten here.
    next_ = nullptr;
    if (old != nullptr) {
        // Touches in progress are cancelled while the old scene is still running, before its exit
        // and cleanup.
        eventDispatcher_->cancelAllTouches();
        old->onExit();
        old->cleanup();
    }
    // The reference taken in replaceScene() passes from next_ to running_, so there is no further
    // retain. The old scene's reference is given up only after the new scene has entered.
    running_ = incoming;
    Redraw::mark();
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
    if (old != nullptr) {
        old->release();
    }
}

void Stage::frame(float dt) {
    applyPendingScene();
    actionManager_->update(dt);
    if (view_ && !view_->isHeadless() && (needsRedraw() || view_->isPictureLost())) {
        // A frame whose draws are all the last frame's changes no pixel: nothing to present.
        if (drawFrame()) {
            view_->present();
            if (!firstFramePresented_) {
                firstFramePresented_ = true;
                startup::step("first frame presented");
            }
        }
    }
    finishFrame();
}

void Stage::finishFrame() {
    if (!afterFirstFrame_.empty()) {
        std::vector<std::function<void()>> work;
        work.swap(afterFirstFrame_);
        for (auto& job : work) {
            job();
        }
    }
}

void Stage::afterFirstFrame(std::function<void()> work) {
    afterFirstFrame_.push_back(std::move(work));
}

void Stage::drawScene(Renderer& renderer) {
    renderer.clear({0, 0, 0, 255});
    if (view_->getResolutionPolicy() == ResolutionPolicy::ShowAll) {
        // Letter-boxing: nothing is drawn outside the design area.
        const Size design = view_->getDesignResolutionSize();
        renderer.pushClip({0, 0, design.width, design.height}, Affine::identity());
    }
    running_->visit(renderer, DrawState{});
}

SDL_Texture* Stage::keptTarget() {
    const Size frame = view_->getFrameSize();
    const int w = static_cast<int>(frame.width);
    const int h = static_cast<int>(frame.height);
    if (kept_ != nullptr && (w != keptW_ || h != keptH_)) {
        dropKeptTarget();
    }
    if (kept_ == nullptr) {
        kept_ = SDL_CreateTexture(view_->getRenderer(), SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_TARGET, w, h);
        if (kept_ == nullptr) {
            return nullptr;
        }
        // Copied to the view as it is, alpha and all.
        SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
        keptW_ = w;
        keptH_ = h;
        keptFrame_.valid = false;
    }
    return kept_;
}

void Stage::dropKeptTarget() {
    keptStale_ = false;
    for (SDL_Texture** target : {&kept_, &whole_}) {
        if (*target != nullptr) {
            SDL_DestroyTexture(*target);
            *target = nullptr;
        }
    }
    keptFrame_ = {};
}

void Stage::showKept() {
    view_->showTarget(kept_);
}

bool Stage::drawFrame() {
    if (!view_) {
        return false;
    }
    if (running_ == nullptr) {
        view_->clear();
        keptFrame_.valid = false;
        return true;
    }
    SDL_Renderer* sdl = view_->getRenderer();
    SDL_Texture* kept = keptTarget();
    if (kept == nullptr) {
        drawWholeFrame();
        Redraw::drawn();
        return true;
    }
    SDL_SetRenderTarget(sdl, kept);
    SDL_RenderSetClipRect(sdl, nullptr);
    const Size frame = view_->getFrameSize();
    Renderer renderer(sdl, view_->getDesignToFrame(), static_cast<int>(frame.width),
                      static_cast<int>(frame.height), view_->isSoftware());
    drawScene(renderer);
    if (!partial_) {
        keptFrame_.valid = false;
    }
    // A window's lost picture is shown again from the kept frame, which must then hold it.
    const bool lostBefore = view_->isPictureLost();
    if (lostBefore && keptStale_) {
        keptFrame_.valid = false;
    }
    // A frame drawn whole right after another drawn whole (a scroll's frames after its first,
    // or every frame when frames are not drawn in part) goes straight into a window: the copy of
    // the kept frame would be one more pass over every pixel. The kept frame is stale then, and
    // the next frame drawn in part is drawn whole into it instead.
    bool direct = false;
    std::function<void()> toWindow;
    if (!view_->isHeadless() && directWhole_ && !lostBefore &&
        (!partial_ || (keptFrame_.valid && lastWhole_))) {
        toWindow = [this, &direct] {
            view_->clear();
            direct = true;
        };
    }
    const bool changed = renderer.flushChanges(keptFrame_, keptStale_, toWindow);
    if (direct) {
        keptStale_ = true;
    } else if (changed) {
        keptStale_ = false;
    }
    changedBoxes_ = renderer.getChangedBoxes();
    lastWhole_ = changedBoxes_.size() == 1 && changedBoxes_[0].x0 == 0 &&
                 changedBoxes_[0].y0 == 0 && changedBoxes_[0].x1 == static_cast<int>(frame.width) &&
                 changedBoxes_[0].y1 == static_cast<int>(frame.height);
    for (const Renderer::Box& box : changedBoxes_) {
        pixelsRedrawn_ += static_cast<std::uint64_t>(box.x1 - box.x0) *
                          static_cast<std::uint64_t>(box.y1 - box.y0);
    }
    lastFrame_ = {renderer.getDrawCalls(), renderer.getCulled(), renderer.getHidden()};
    SDL_SetRenderTarget(sdl, nullptr);
    const bool lost = view_->takePictureLost();
    if (!direct && (changed || lost || view_->isHeadless())) {
        showKept();
    }
    SDL_RenderFlush(sdl);
    // What the drawing itself settled (a label laid out on first draw) is in this picture.
    Redraw::drawn();
    return changed || lost;
}

void Stage::drawWholeFrame() {
    if (!view_ || running_ == nullptr) {
        return;
    }
    // Into a target of its own, as drawFrame draws into the kept one: a graphics card may
    // settle a pixel whose centre lies on an edge differently in a target than in the window.
    SDL_Renderer* sdl = view_->getRenderer();
    const Size frame = view_->getFrameSize();
    const int w = static_cast<int>(frame.width);
    const int h = static_cast<int>(frame.height);
    if (whole_ != nullptr && (w != keptW_ || h != keptH_)) {
        dropKeptTarget();
    }
    if (whole_ == nullptr && keptTarget() != nullptr) {
        whole_ = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    }
    SDL_Texture* target = whole_;
    if (target != nullptr) {
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(sdl, target);
        SDL_RenderSetClipRect(sdl, nullptr);
    } else {
        view_->startFrame();
    }
    Renderer renderer(sdl, view_->getDesignToFrame(), w, h, view_->isSoftware());
    drawScene(renderer);
    renderer.flush();
    lastFrame_ = {renderer.getDrawCalls(), renderer.getCulled(), renderer.getHidden()};
    if (target != nullptr) {
        SDL_SetRenderTarget(sdl, nullptr);
        view_->showTarget(target);
    }
    SDL_RenderFlush(sdl);
}

void Stage::settleKept() {
    if (!keptStale_ || !view_) {
        return;
    }
    // Drawn straight into the window: the same frame again, whole, into the kept one.
    directWhole_ = false;
    keptFrame_.valid = false;
    drawFrame();
    directWhole_ = true;
}

SDL_Surface* Stage::readFrame() {
    if (!view_) {
        return nullptr;
    }
    drawFrame();
    settleKept();
    if (kept_ != nullptr && !view_->isHeadless()) {
        showKept();  // a window's picture after a present is not kept
    }
    return view_->readPixels();
}

bool Stage::captureFrame(const std::string& path) {
    if (!view_) {
        log("Stage: no view to capture \"%s\"", path.c_str());
        return false;
    }
    drawFrame();
    if (kept_ != nullptr && !view_->isHeadless()) {
        showKept();  // a window's picture after a present is not kept
    }
    return view_->saveToPNG(path);
}

int Stage::runLoop() {
    ended_ = false;
    // Makes the first pass draw even if nothing has changed since an earlier drawing.
    Redraw::mark();
    while (!ended_ && view_ && view_->pollEvents()) {
        const Uint64 start = SDL_GetPerformanceCounter();
        Director* director = Director::getInstance();
        director->mainLoop();
        // Whatever the frame did (drawn and presented, or nothing to draw), the rest of the
        // frame's time is slept away, woken early by an event; a stopped loop (in background)
        // waits a frame at a time for the window to come back.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
        const double left = static_cast<double>(director->getAnimationInterval()) - spent;
        // With an interval of 1/60 s and 4 ms spent, about 12.7 ms are left and the wait is 12 ms.
        // A remainder of 1 ms or less is not waited for.
        if (left > 0.001) {
            view_->waitForEvent(static_cast<int>(left * 1000.0));
        }
    }
    return 0;
}

void Stage::end() {
    // The flag stops runLoop() at its next check; the pass under way is completed first.
    ended_ = true;
    if (view_) {
        view_->requestClose();
    }
}

void Stage::reset() {
    eventDispatcher_->cancelAllTouches();
    if (next_ != nullptr) {
        next_->release();
        next_ = nullptr;
    }
    if (running_ != nullptr) {
        Scene* old = running_;
        // running_ is cleared before the callbacks, so getRunningScene() already returns null
        // during onExit() and cleanup(). The local pointer keeps the reference until the release.
        running_ = nullptr;
        old->onExit();
        old->cleanup();
        old->release();
    }
    // Actions and listeners go after the scenes, which also clears whatever the exit callbacks
    // added. firstFramePresented_ is left as it is, so the start-up step is recorded at most once
    // for this stage.
    actionManager_->removeAllActions();
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);
    onEnterBackground = nullptr;
    onEnterForeground = nullptr;
    afterFirstFrame_.clear();
    ended_ = false;
}

}  // namespace engine
