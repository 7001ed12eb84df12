#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Redraw.h"
#include "engine/platform/View.h"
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

    // Draws the running scene into the view now.
    void drawFrame();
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
    void wireView();

    std::unique_ptr<View> view_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    bool ended_ = false;
    bool firstFramePresented_ = false;
    std::vector<std::function<void()>> afterFirstFrame_;
    FrameCounts lastFrame_;
};

}  // namespace engine
