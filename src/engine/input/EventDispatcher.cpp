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

Vec2 Touch::getLocationInView() const {
    View* view = Stage::getInstance()->getView();
    return view != nullptr ? view->designToFrame(location_) : location_;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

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

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
    for (auto& [id, touch] : touches_) {
        touch->release();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (listener == nullptr || node == nullptr || listener->registered_) {
        return;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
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
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) {
        return;
    }
    listeners_.erase(it);
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    std::vector<EventListener*> gone;
    for (EventListener* l : listeners_) {
        if (l->node_ == node) {
            gone.push_back(l);
        }
    }
    for (EventListener* l : gone) {
        removeEventListener(l);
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

std::vector<EventListener*> EventDispatcher::ordered() const {
    std::vector<EventListener*> low;
    std::vector<EventListener*> graph;
    std::vector<EventListener*> high;
    for (EventListener* l : listeners_) {
        if (l->node_ == nullptr) {
            (l->fixedPriority_ < 0 ? low : high).push_back(l);
        } else if (l->node_->isRunning()) {
            graph.push_back(l);
        }
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) {
            return a->fixedPriority_ < b->fixedPriority_;
        }
        return a->order_ < b->order_;
    };
    std::stable_sort(low.begin(), low.end(), byPriority);
    std::stable_sort(high.begin(), high.end(), byPriority);
    if (!graph.empty()) {
        std::unordered_map<const Node*, unsigned> drawIndex;
        if (Scene* scene = Stage::getInstance()->getRunningScene()) {
            unsigned index = 0;
            scene->walkInDrawOrder([&](Node* n) { drawIndex[n] = index++; });
        }
        std::stable_sort(graph.begin(), graph.end(),
                         [&](const EventListener* a, const EventListener* b) {
                             const unsigned ia = drawIndex[a->node_];
                             const unsigned ib = drawIndex[b->node_];
                             if (ia != ib) {
                                 return ia > ib;  // drawn later = on top = first
                             }
                             return a->order_ < b->order_;
                         });
    }
    std::vector<EventListener*> all = std::move(low);
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), high.begin(), high.end());
    return all;
}

Touch* EventDispatcher::touchFor(TouchPhase phase, int id, Vec2 point) {
    auto it = touches_.find(id);
    if (phase == TouchPhase::Began) {
        if (it != touches_.end()) {
            it->second->release();
            touches_.erase(it);
        }
        Touch* touch = Touch::create(id, point);
        touch->retain();  // held until the touch ends or is cancelled
        touches_[id] = touch;
        return touch;
    }
    if (it == touches_.end()) {
        return nullptr;
    }
    it->second->moveTo(point);
    return it->second;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 designPoint) {
    Touch* touch = touchFor(phase, id, designPoint);
    if (touch == nullptr) {
        return;
    }
    touch->retain();
    if (enabled_) {
        std::vector<EventListener*> list = ordered();
        for (EventListener* l : list) {
            l->retain();
        }
        for (EventListener* l : list) {
            auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l);
            if (t == nullptr || !t->registered_ || !t->enabled_) {
                continue;
            }
            if (t->node_ != nullptr && !t->node_->isRunning()) {
                continue;
            }
            Node* node = t->node_;
            bool swallow = false;
            if (phase == TouchPhase::Began) {
                t->claimed_.erase(id);
                if (t->onTouchBegan && t->onTouchBegan(touch, node)) {
                    t->claimed_.insert(id);
                    swallow = t->swallow_;
                }
            } else if (t->claimed_.count(id) != 0) {
                if (phase == TouchPhase::Moved) {
                    if (t->onTouchMoved) {
                        t->onTouchMoved(touch, node);
                    }
                } else {
                    t->claimed_.erase(id);
                    auto& fn = phase == TouchPhase::Ended ? t->onTouchEnded : t->onTouchCancelled;
                    if (fn) {
                        fn(touch, node);
                    }
                }
                swallow = t->swallow_;
            }
            if (swallow) {
                break;
            }
        }
        for (EventListener* l : list) {
            l->release();
        }
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        auto it = touches_.find(id);
        if (it != touches_.end() && it->second == touch) {
            touches_.erase(it);
            touch->release();
        }
    }
    touch->release();
}

void EventDispatcher::injectTouch(TouchPhase phase, int id, Vec2 framePoint) {
    View* view = Stage::getInstance()->getView();
    dispatchTouch(phase, id, view != nullptr ? view->frameToDesign(framePoint) : framePoint);
}

void EventDispatcher::cancelAllTouches() {
    std::vector<int> ids;
    for (auto& [id, touch] : touches_) {
        ids.push_back(id);
    }
    for (int id : ids) {
        auto it = touches_.find(id);
        if (it != touches_.end()) {
            dispatchTouch(TouchPhase::Cancelled, id, it->second->getLocation());
        }
    }
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) {
        return;
    }
    std::vector<EventListener*> list = ordered();
    for (EventListener* l : list) {
        l->retain();
    }
    for (EventListener* l : list) {
        auto* k = dynamic_cast<EventListenerKeyboard*>(l);
        if (k == nullptr || !k->registered_ || !k->enabled_) {
            continue;
        }
        auto& fn = pressed ? k->onKeyPressed : k->onKeyReleased;
        if (fn) {
            fn(key, k->node_);
        }
    }
    for (EventListener* l : list) {
        l->release();
    }
}

}  // namespace engine
