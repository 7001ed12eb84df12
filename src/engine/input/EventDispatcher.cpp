/*
 * Touches and keys come in here and reach registered listeners as callbacks. The start of a touch
 * is offered down a sorted list, and the listeners that accept it are remembered under its id, so
 * its moves and end go straight to them. The sorted list is cached, and ordered() rebuilds it when
 * it is out of date. Each delivery runs over a retained copy, taken by holdForDelivery() and given
 * back by endDelivery(), because callbacks may change the listeners or dispatch again. The
 * dispatcher owns one reference to each registered listener and each touch in progress.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

namespace engine {

Touch* Touch::create(int id, Vec2 location) {
    auto* touch = new Touch();
    touch->id_ = id;
    touch->location_ = touch->previous_ = touch->start_ = location;
    touch->autorelease();
    return touch;
}

// Converts the design-space point back to frame pixels; without a view the design point is
// returned unchanged.
Vec2 Touch::getLocationInView() const {
    View* view = Stage::getInstance()->getView();
    return view != nullptr ? view->designToFrame(location_) : location_;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

// Copies the swallow flag and the callbacks only. Registration, node, priority and claimed touches
// stay behind, so the copy can be registered on its own, and it starts out enabled.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    EventListenerTouchOneByOne* copy = create();
    copy->swallow_ = swallow_;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    return copy;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::claims(int id) const {
    return std::find(claimed_.begin(), claimed_.end(), id) != claimed_.end();
}

void EventListenerTouchOneByOne::letGo(int id) {
    auto it = std::find(claimed_.begin(), claimed_.end(), id);
    if (it != claimed_.end()) {
        claimed_.erase(it);
    }
}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
    for (Touch* touch : touches_) {
        touch->release();
    }
    for (Touch* touch : spareTouches_) {
        touch->release();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // The registered_ flag keeps a listener from being listed twice; to move it to another node or
    // priority, remove it first.
    if (listener == nullptr || node == nullptr || listener->registered_) {
        return;
    }
    listener->retain();
    listener->registered_ = true;
    // The node is not retained here, so its listeners have to be removed before it is destroyed.
    listener->node_ = node;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
    orderValid_ = false;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (listener == nullptr || listener->registered_) {
        return;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
    orderValid_ = false;
}

// Takes the listener out of every list that points to it before giving up the dispatcher's
// reference, since that may be the last one. A delivery under way still holds its own reference
// and skips the listener, because hears() sees registered_ as false.
void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) {
        return;
    }
    listeners_.erase(it);
    orderValid_ = false;
    // Dropped from the kept order at once: the order holds no reference of its own.
    auto kept = std::find(order_.begin(), order_.end(), listener);
    if (kept != order_.end()) {
        order_.erase(kept);
    }
    // The taker lists hold no references either, so a pointer left here would dangle after the
    // release below.
    for (auto& [id, takers] : takers_) {
        auto taker = std::find(takers.begin(), takers.end(), listener);
        if (taker != takers.end()) {
            takers.erase(taker);
        }
    }
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    // Runs backwards so that an erase does not shift the entries still to be visited. The size is
    // tested again because releasing a listener can destroy what its callbacks captured, which may
    // in turn remove more listeners.
    for (std::size_t i = listeners_.size(); i-- > 0;) {
        if (i < listeners_.size() && listeners_[i]->node_ == node) {
            removeEventListener(listeners_[i]);
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    while (!listeners_.empty()) {
        removeEventListener(listeners_.back());
    }
}

std::size_t EventDispatcher::getListenerCount() const {
    return listeners_.size();
}

// The kept order is good only for the same set of listeners, the same graph revision and the same
// running scene; a change in one of them forces a rebuild.
const std::vector<EventListener*>& EventDispatcher::ordered() {
    Scene* scene = Stage::getInstance()->getRunningScene();
    if (!orderValid_ || orderRevision_ != Node::getGraphRevision() || orderScene_ != scene) {
        rebuildOrder();
        orderValid_ = true;
        orderRevision_ = Node::getGraphRevision();
        orderScene_ = scene;
    }
    return order_;
}

// Joins three groups: negative priorities, node-bound listeners, then the other fixed priorities.
// With fixed priorities 3, -5 and 0 and nodes drawn 2nd and 7th, the result is -5, the 7th node,
// the 2nd node, 0, 3. Without a running scene the node-bound group is left out.
void EventDispatcher::rebuildOrder() {
    order_.clear();
    std::vector<EventListener*> graph;
    std::vector<EventListener*> high;
    for (EventListener* l : listeners_) {
        if (l->node_ == nullptr) {
            (l->fixedPriority_ < 0 ? order_ : high).push_back(l);
        } else {
            graph.push_back(l);
        }
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) {
            return a->fixedPriority_ < b->fixedPriority_;
        }
        return a->order_ < b->order_;
    };
    std::stable_sort(order_.begin(), order_.end(), byPriority);
    std::stable_sort(high.begin(), high.end(), byPriority);
    Scene* scene = Stage::getInstance()->getRunningScene();
    if (!graph.empty() && scene != nullptr) {
        // Only nodes shown on the running scene get an index; the others hear nothing.
        std::unordered_map<const Node*, unsigned> drawIndex;
        for (const EventListener* l : graph) {
            // Zero means "not met in the walk"; the counter is raised before it is stored, so a
            // visited node gets 1 or more.
            drawIndex.emplace(l->node_, 0);
        }
        unsigned index = 0;
        scene->walkInDrawOrder(
            [&](Node* n) {
                ++index;
                auto it = drawIndex.find(n);
                if (it != drawIndex.end()) {
                    it->second = index;
                }
            },
            true);
        // Must come before the sort, so that only listeners whose nodes were reached take part in
        // it.
        std::erase_if(graph, [&](const EventListener* l) { return drawIndex[l->node_] == 0; });
        std::stable_sort(graph.begin(), graph.end(),
                         [&](const EventListener* a, const EventListener* b) {
                             const unsigned ia = drawIndex[a->node_];
                             const unsigned ib = drawIndex[b->node_];
                             if (ia != ib) {
                                 return ia > ib;  // drawn later = on top = first
                             }
                             return a->order_ < b->order_;
                         });
        order_.insert(order_.end(), graph.begin(), graph.end());
    }
    order_.insert(order_.end(), high.begin(), high.end());
}

std::vector<EventListener*>& EventDispatcher::holdForDelivery(
    const std::vector<EventListener*>& from) {
    // A deque is needed here: growing it at the end leaves references to the earlier buffers
    // valid, and an outer delivery is still looping over one of them. An outer touch uses buffer
    // 0, and a key dispatched from its callback uses buffer 1.
    if (delivery_.size() <= depth_) {
        delivery_.emplace_back();
    }
    std::vector<EventListener*>& held = delivery_[depth_++];
    held.assign(from.begin(), from.end());
    for (EventListener* l : held) {
        l->retain();
    }
    return held;
}

// Pairs with holdForDelivery(), last taken first given back. clear() keeps the buffer's capacity
// for the next delivery at this level.
void EventDispatcher::endDelivery() {
    std::vector<EventListener*>& held = delivery_[--depth_];
    for (EventListener* l : held) {
        l->release();
    }
    held.clear();
}

// Asked just before a callback, not when the list is made, so a listener removed or disabled by an
// earlier callback of the same delivery is passed over.
bool EventDispatcher::hears(const EventListener* l) const {
    return l->registered_ && l->enabled_ && (l->node_ == nullptr || l->node_->isRunning());
}

std::vector<Touch*>::iterator EventDispatcher::findTouch(int id) {
    return std::find_if(touches_.begin(), touches_.end(),
                        [id](const Touch* t) { return t->getId() == id; });
}

// Finds or makes the touch for an event. A second Began for an id still in progress replaces the
// old touch; any other phase with an unknown id gives null, and the event is dropped.
Touch* EventDispatcher::touchFor(TouchPhase phase, int id, Vec2 point) {
    auto it = findTouch(id);
    if (phase == TouchPhase::Began) {
        if (it != touches_.end()) {
            (*it)->release();
            touches_.erase(it);
        }
        Touch* touch = nullptr;
        if (!spareTouches_.empty()) {
            touch = spareTouches_.back();
            spareTouches_.pop_back();
        } else {
            touch = new Touch();  // held by the dispatcher until the touch ends
        }
        touch->restart(id, point);
        touches_.push_back(touch);
        return touch;
    }
    if (it == touches_.end()) {
        return nullptr;
    }
    (*it)->moveTo(point);
    return *it;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 designPoint) {
    Touch* touch = touchFor(phase, id, designPoint);
    if (touch == nullptr) {
        return;
    }
    // Keeps the touch alive through the callbacks, which may end or replace it by dispatching
    // again.
    touch->retain();
    if (enabled_ && phase == TouchPhase::Began) {
        takers_[id].clear();
        std::vector<EventListener*>& list = holdForDelivery(ordered());
        for (EventListener* l : list) {
            if (l->kind_ != EventListener::Kind::Touch || !hears(l)) {
                continue;
            }
            auto* t = static_cast<EventListenerTouchOneByOne*>(l);
            // A claim can outlive its touch, for example when the end came while dispatching was
            // disabled. Dropping it first keeps the id in claimed_ at most once.
            t->letGo(id);
            // A listener without onTouchBegan takes no touch, so its other touch callbacks stay
            // silent.
            if (t->onTouchBegan && t->onTouchBegan(touch, t->node_)) {
                t->claimed_.push_back(id);
                takers_[id].push_back(t);
                if (t->swallow_) {
                    break;
                }
            }
        }
        endDelivery();
    } else if (enabled_) {
        auto found = takers_.find(id);
        if (found != takers_.end() && !found->second.empty()) {
            std::vector<EventListener*>& list = holdForDelivery(found->second);
            for (EventListener* l : list) {
                auto* t = static_cast<EventListenerTouchOneByOne*>(l);
                // An earlier callback may have cancelled this touch by a nested dispatch, which
                // took the claim away; without this test the listener would hear of it again.
                if (!hears(t) || !t->claims(id)) {
                    continue;
                }
                if (phase == TouchPhase::Moved) {
                    if (t->onTouchMoved) {
                        t->onTouchMoved(touch, t->node_);
                    }
                } else {
                    // Let go before the callback, so that cancelling all touches from inside it
                    // does not call this listener a second time.
                    t->letGo(id);
                    auto& fn = phase == TouchPhase::Ended ? t->onTouchEnded : t->onTouchCancelled;
                    if (fn) {
                        fn(touch, t->node_);
                    }
                }
                if (t->swallow_) {
                    break;
                }
            }
            endDelivery();
        }
    }
    // Runs even while dispatching is disabled, so that finished touches do not pile up in
    // touches_.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        auto found = takers_.find(id);
        if (found != takers_.end()) {
            found->second.clear();  // kept, with its room, for the next touch of this finger
        }
        auto it = findTouch(id);
        // The pointers are compared because a callback may have begun a new touch with the same
        // id, which must stay in progress.
        if (it != touches_.end() && *it == touch) {
            touches_.erase(it);
            touch->release();
        }
    }
    // Traced for an ended touch: one reference from the dispatcher, two after the retain above,
    // one after the release in the end phase. If a callback retained it the count is still two, so
    // it is released instead of being reused under its holder.
    if (touch->getReferenceCount() == 1 &&
        std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) {
        spareTouches_.push_back(touch);  // nobody else holds it: reused by the next touch
    } else {
        touch->release();
    }
}

void EventDispatcher::injectTouch(TouchPhase phase, int id, Vec2 framePoint) {
    View* view = Stage::getInstance()->getView();
    dispatchTouch(phase, id, view != nullptr ? view->frameToDesign(framePoint) : framePoint);
}

void EventDispatcher::cancelAllTouches() {
    std::vector<int> ids;
    // The ids are copied first because each cancel erases from touches_, and each is looked up
    // again because a callback may have ended other touches meanwhile.
    for (const Touch* touch : touches_) {
        ids.push_back(touch->getId());
    }
    for (int id : ids) {
        auto it = findTouch(id);
        if (it != touches_.end()) {
            // Cancelling at the current location makes the previous one equal to it, so getDelta()
            // is zero.
            dispatchTouch(TouchPhase::Cancelled, id, (*it)->getLocation());
        }
    }
}

// Keys are not claimed or swallowed: each press or release runs through the whole order.
void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) {
        return;
    }
    std::vector<EventListener*>& list = holdForDelivery(ordered());
    for (EventListener* l : list) {
        if (l->kind_ != EventListener::Kind::Keyboard || !l->registered_ || !l->enabled_) {
            continue;
        }
        auto* k = static_cast<EventListenerKeyboard*>(l);
        auto& fn = pressed ? k->onKeyPressed : k->onKeyReleased;
        if (fn) {
            fn(key, k->node_);
        }
    }
    endDelivery();
}

}  // namespace engine
