#pragma once

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/View.h"
#include "engine/scene/Geometry.h"

namespace engine {

class Node;

// One finger (or the mouse) in design space.
class Touch : public Ref {
  public:
    // Autoreleased, like every created object; the dispatcher keeps the touches in progress.
    static Touch* create(int id, Vec2 location);
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // The point in frame pixels (origin top-left), when a view exists.
    Vec2 getLocationInView() const;
    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

  private:
    Touch() = default;
    int id_ = 0;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

class EventListener : public Ref {
  public:
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

  protected:
    friend class EventDispatcher;
    EventListener() = default;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;   // scene-graph priority when set
    int fixedPriority_ = 0;  // fixed priority otherwise
    unsigned order_ = 0;     // registration order
};

// Gets one touch at a time. A listener whose began answers false gets nothing more of that
// touch; one that answers true gets its moves and its end. A swallowing listener that claimed a
// touch keeps it from every listener after it.
class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    EventListenerTouchOneByOne* clone() const;

    std::function<bool(Touch*, Node*)> onTouchBegan;
    std::function<void(Touch*, Node*)> onTouchMoved;
    std::function<void(Touch*, Node*)> onTouchEnded;
    std::function<void(Touch*, Node*)> onTouchCancelled;

  private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() = default;
    bool swallow_ = false;
    std::set<int> claimed_;
};

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Node*)> onKeyPressed;
    std::function<void(KeyCode, Node*)> onKeyReleased;

  private:
    EventListenerKeyboard() = default;
};

// Delivers touches and keys to listeners in priority order: fixed priorities below zero
// (lowest first), then listeners bound to nodes (the node drawn on top first; several
// listeners of one node in registration order), then fixed priorities of zero and above.
// Node-bound listeners hear nothing while their node is off the running scene.
class EventDispatcher {
  public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    std::size_t getListenerCount() const;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // A touch at a point in design space (what the automation and tests use).
    void dispatchTouch(TouchPhase phase, int id, Vec2 designPoint);
    // A touch at a point of the view in frame pixels (origin top-left), as the window reports
    // them; the tutorial uses it to pass taps on to the game beneath it.
    void injectTouch(TouchPhase phase, int id, Vec2 framePoint);
    void dispatchKey(KeyCode key, bool pressed);

    // Cancels every touch in progress (for example when the application goes to background).
    void cancelAllTouches();

  private:
    std::vector<EventListener*> ordered() const;
    Touch* touchFor(TouchPhase phase, int id, Vec2 point);

    std::vector<EventListener*> listeners_;
    std::map<int, Touch*> touches_;
    unsigned nextOrder_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
