#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Redraw.h"
#include "engine/platform/View.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Geometry.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Scene;

// The stage holds what the director's frame loop draws: the view, the running scene, the action
// manager and the event dispatcher. install() puts it on the director's frame hook, so each frame
// runs the schedules (director), then the actions, a pending scene change, and the drawing.
//
// A window draws a frame only when something changed (needsRedraw) and otherwise waits for the
// next event or frame time. A headless view draws only when a capture is asked for, so a script
// can step through hours of game time quickly; the frame it captures is drawn from the scene as
// it stands at that moment, with the very same code the window uses.
//
// Frames are drawn into a target the stage keeps (an SDL render target of the frame's size, on
// every renderer kind) and copied to the view from there. The kept target holds the last frame,
// so a frame is drawn only where it differs from that one: the renderer compares the frame's
// draws with the last frame's and draws again only inside the rectangles that hold a changed,
// added or removed draw, old place and new (Renderer::flushChanges). A frame whose draws are all
// the same draws nothing and is not presented.
class Stage {
  public:
    static Stage* getInstance();

    // Hooks the stage into the director; called again after Director::reset().
    void install();

    void setView(std::unique_ptr<View> view);
    View* getView() const { return view_.get(); }
    // The design area (or the frame size without a view).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    // The first scene starts at once; a replacement takes over at the start of the next frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    // Applies a pending replacement now (tests, and the frame hook).
    void applyPendingScene();

    // Whether the next frame must be drawn: something shown changed since the last drawing (see
    // Redraw), or a scene is waiting to take over. The window's loop draws only then and
    // otherwise sleeps until the next event or frame; any other frame loop asks the same.
    bool needsRedraw() const { return Redraw::isPending() || next_ != nullptr; }

    // Draws the running scene into the kept frame now, only where it changed since the last
    // frame drawn, and copies it to the view when anything changed (headless: always, so that
    // the view's pixels are the frame's). Returns whether the picture changed: a frame loop
    // presents only then. The frame loops (the window's runLoop, the browser's per-frame
    // callback through the director) ask needsRedraw() first and call nothing when it is false;
    // the director's frame hook then draws and presents only when this returns true.
    bool drawFrame();
    // Draws the whole running scene into a target of its own and copies it to the view, leaving
    // the kept frame alone: what drawFrame's picture must equal (tests compare the two frame by
    // frame).
    void drawWholeFrame();
    // Whether drawFrame draws only what changed (the default) or the whole frame every time.
    static void setPartialRedraw(bool partial) { partial_ = partial; }
    static bool isPartialRedraw() { return partial_; }
    // The frame-pixel rectangles the last drawFrame drew again, and the pixels all of them
    // together have drawn again since the stage began.
    const std::vector<Renderer::Box>& getLastChangedBoxes() const { return changedBoxes_; }
    std::uint64_t getPixelsRedrawn() const { return pixelsRedrawn_; }
    // Draws what changed (drawFrame) and gives the frame's pixels as a new ARGB8888 surface
    // for the caller to free, also with a window, whose own picture is not kept once presented.
    // When the last frame went straight into the window (a frame drawn whole after another),
    // draws it again into the kept frame, so that the kept frame holds the picture shown.
    void settleKept();
    SDL_Surface* readFrame();
    // What the last drawn frame did: the pictures and fills handed to SDL, those left out
    // outside the view or clip, and those left out under opaque ones drawn above them.
    struct FrameCounts {
        unsigned drawn = 0;
        unsigned culled = 0;
        unsigned hidden = 0;
    };
    const FrameCounts& getLastFrameCounts() const { return lastFrame_; }
    // Draws and writes the frame to a PNG file.
    bool captureFrame(const std::string& path);

    // Real time with a window: events, director frame, present; until the window closes or
    // end() is called. Returns 0.
    int runLoop();
    void end();

    // Start-up work that can wait until the first frame is out, so that a window shows its
    // first picture (the splash) before the rest is read: it runs at the end of the next frame
    // the stage steps, after that frame was drawn and presented.
    void afterFirstFrame(std::function<void()> work);

    // The application's background and foreground handlers (the view calls them on minimise and
    // restore; the automation driver calls them for `background`).
    std::function<void()> onEnterBackground;
    std::function<void()> onEnterForeground;

    // Drops the scenes, actions and listeners (between tests). Keeps the view.
    void reset();

  private:
    Stage();
    void frame(float dt);
    void finishFrame();
    void wireView();
    // Clears the frame and draws the running scene into `renderer` (not flushed).
    void drawScene(Renderer& renderer);
    // The kept target for the view's renderer at its frame size, made when missing; null when
    // the renderer cannot give one (the frame is then drawn whole, straight into the view).
    SDL_Texture* keptTarget();
    void dropKeptTarget();
    // Copies the kept frame to the view.
    void showKept();

    std::unique_ptr<View> view_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    bool ended_ = false;
    bool firstFramePresented_ = false;
    std::vector<std::function<void()>> afterFirstFrame_;
    FrameCounts lastFrame_;
    SDL_Texture* kept_ = nullptr;
    SDL_Texture* whole_ = nullptr;  // drawWholeFrame's
    int keptW_ = 0;
    int keptH_ = 0;
    Renderer::FrameRecord keptFrame_;  // what kept_ holds (its draws, even when stale)
    bool keptStale_ = false;           // the last frame went straight into the window
    bool directWhole_ = true;
    bool lastWhole_ = false;  // the last frame was drawn whole
    std::vector<Renderer::Box> changedBoxes_;
    std::uint64_t pixelsRedrawn_ = 0;
    static inline bool partial_ = true;
};

}  // namespace engine
