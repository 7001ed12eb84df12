#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/View.h"
#include "engine/scene/Geometry.h"

namespace engine {

class Node;
class Scene;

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
    friend class EventDispatcher;
    Touch() = default;
    void restart(int id, Vec2 location) {
        id_ = id;
        location_ = previous_ = start_ = location;
    }
    int id_ = 0;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

class EventListener : public Ref {
  public:
    enum class Kind { Touch, Keyboard };
    Kind getKind() const { return kind_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

  protected:
    friend class EventDispatcher;
    explicit EventListener(Kind kind) : kind_(kind) {}
    Kind kind_;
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
    EventListenerTouchOneByOne() : EventListener(Kind::Touch) {}
    bool claims(int id) const;
    void letGo(int id);
    bool swallow_ = false;
    std::vector<int> claimed_;  // touches in progress this listener took (a finger or two)
};

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Node*)> onKeyPressed;
    std::function<void(KeyCode, Node*)> onKeyReleased;

  private:
    EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
};

// Delivers touches and keys to listeners in priority order: fixed priorities below zero
// (lowest first), then listeners bound to nodes (the node drawn on top first; several
// listeners of one node in registration order), then fixed priorities of zero and above.
// Node-bound listeners hear nothing while their node is off the running scene or it or one of
// its ancestors is hidden.
//
// The order is worked out once and kept until the scene graph changes (a child added, removed or
// reordered, a node shown or hidden, a scene replaced) or a listener comes or goes, so that an
// event costs the same however many nodes the scene has. The moves and the end of a touch go to
// the listeners that took it, without walking the others. Dispatching allocates nothing once the
// buffers have grown to the scene's size.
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
    // The listeners in delivery order, worked out again only when something changed.
    const std::vector<EventListener*>& ordered();
    void rebuildOrder();
    Touch* touchFor(TouchPhase phase, int id, Vec2 point);
    // A retained copy of `from` for one delivery: callbacks may add or remove listeners and
    // dispatch further events, so each nesting level has a buffer of its own.
    std::vector<EventListener*>& holdForDelivery(const std::vector<EventListener*>& from);
    void endDelivery();
    bool hears(const EventListener* l) const;

    std::vector<EventListener*> listeners_;
    std::vector<Touch*>::iterator findTouch(int id);
    std::vector<Touch*> touches_;  // in progress, each held once
    // Per touch in progress, the listeners that took it, in delivery order.
    std::map<int, std::vector<EventListener*>> takers_;
    unsigned nextOrder_ = 0;
    bool enabled_ = true;

    std::vector<EventListener*> order_;
    bool orderValid_ = false;
    unsigned long long orderRevision_ = 0;
    Scene* orderScene_ = nullptr;
    std::deque<std::vector<EventListener*>> delivery_;
    std::size_t depth_ = 0;
    std::vector<Touch*> spareTouches_;  // ended touches nobody else holds, for the next ones
};

}  // namespace engine
