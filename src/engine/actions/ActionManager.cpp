/*
 * Keeps a list of actions for each target and steps them once per frame. Removing an action only
 * sets its slot to null, so indices hold while update() walks; compact(), mergeResumed() and
 * dropIfEmpty() erase such slots later and delete targets left with none. byTarget_ finds a target
 * in any state, elements_ is the walk, sorted by order, and resumed_ holds those waiting to rejoin
 * it. update() merges the waiting targets, walks, then compacts, and updating_ keeps removals from
 * compacting in between.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
    compact();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

// The manager holds one reference to the action until its slot is emptied. `paused` counts only
// when the target has no element yet; a known target keeps its own state.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        return;
    }
    Element* element = find(target);
    if (element == nullptr) {
        element = new Element();
        element->target = target;
        element->paused = paused;
        element->order = ++nextOrder_;
        byTarget_[target] = element;
        if (!paused) {
            // The newest target comes last: the walk stays in order.
            element->listed = true;
            elements_.push_back(element);
        }
    }
    action->retain();
    // With 10 frames stepped and no replay running, since becomes 11. For an action added while
    // frame 7 is replayed it is 8, so that replay passes over it.
    element->actions.push_back({action, nextFrame()});
    action->startWithTarget(target);
}

// Frees an emptied target that is in neither elements_ nor resumed_, where no later pass would
// reach it. The element may be gone on return, so callers must not touch it afterwards.
void ActionManager::dropIfEmpty(Element* element) {
    // Listed targets are tidied by compact(); those waiting to rejoin by mergeResumed().
    if (element->listed || element->pending || element->busy > 0) {
        return;
    }
    auto& list = element->actions;
    list.erase(
        std::remove_if(list.begin(), list.end(), [](const Slot& s) { return s.action == nullptr; }),
        list.end());
    if (list.empty()) {
        byTarget_.erase(element->target);
        delete element;
    }
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr || action->getTarget() == nullptr) {
        return;
    }
    Element* element = find(action->getTarget());
    if (element == nullptr) {
        return;
    }
    for (Slot& slot : element->actions) {
        if (slot.action == action) {
            slot.action = nullptr;
            action->stop();
            action->release();
            break;
        }
    }
    dropIfEmpty(element);
    if (!updating_) {
        compact();
    }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    if (Action* a = getActionByTag(tag, target)) {
        removeAction(a);
    }
}

// Each pass empties one matching slot, so the next search finds the following match.
// Action::kInvalidTag matches nothing and so removes nothing.
void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    while (Action* a = getActionByTag(tag, target)) {
        removeAction(a);
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Element* element = find(target);
    if (element == nullptr) {
        return;
    }
    for (Slot& slot : element->actions) {
        if (slot.action != nullptr) {
            Action* action = slot.action;
            slot.action = nullptr;
            action->stop();
            action->release();
        }
    }
    dropIfEmpty(element);
    if (!updating_) {
        compact();
    }
}

void ActionManager::removeAllActions() {
    // The keys are copied first because removeAllActionsFromTarget() can erase from byTarget_,
    // which would invalidate an iterator over the map.
    std::vector<const Node*> targets;
    targets.reserve(byTarget_.size());
    for (const auto& [target, element] : byTarget_) {
        targets.push_back(target);
    }
    for (const Node* target : targets) {
        removeAllActionsFromTarget(target);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (element == nullptr || tag == Action::kInvalidTag) {
        return nullptr;
    }
    for (const Slot& slot : element->actions) {
        if (slot.action != nullptr && slot.action->getTag() == tag) {
            return slot.action;
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    if (element == nullptr) {
        return 0;
    }
    return static_cast<std::size_t>(
        std::count_if(element->actions.begin(), element->actions.end(),
                      [](const Slot& s) { return s.action != nullptr; }));
}

void ActionManager::pauseTarget(const Node* target) {
    Element* element = find(target);
    if (element == nullptr || element->paused) {
        return;
    }
    element->paused = true;
    const std::uint64_t since = nextFrame();
    for (Slot& slot : element->actions) {
        slot.since = since;
    }
    // A listed target leaves the walk at the end of the next frame; the walk skips it until
    // then (so that pausing a whole subtree costs what the subtree has).
}

void ActionManager::resumeTarget(const Node* target) {
    Element* element = find(target);
    if (element == nullptr || !element->paused) {
        return;
    }
    element->paused = false;
    // A target paused and resumed before compact() ran is still in elements_, and one already
    // waiting is in resumed_. Queuing either again would put it in the walk twice.
    if (!element->listed && !element->pending) {
        element->pending = true;
        resumed_.push_back(element);
    }
}

void ActionManager::mergeResumed() {
    if (resumed_.empty()) {
        return;
    }
    std::vector<Element*> back;
    for (Element* element : resumed_) {
        // A target paused again while waiting is not put back below; clearing pending lets a later
        // resume queue it anew.
        element->pending = false;
        auto& list = element->actions;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const Slot& s) { return s.action == nullptr; }),
                   list.end());
        if (list.empty() && element->busy == 0) {
            byTarget_.erase(element->target);
            delete element;
        } else if (!element->paused) {
            element->listed = true;
            back.push_back(element);
        }
    }
    resumed_.clear();
    if (back.empty()) {
        return;
    }
    auto byOrder = [](const Element* a, const Element* b) { return a->order < b->order; };
    std::sort(back.begin(), back.end(), byOrder);
    // Both halves are sorted by order, as inplace_merge needs: orders 1, 4, 6 with 2, 5 coming
    // back give 1, 2, 4, 5, 6. The middle is kept as an offset because insert() may move the
    // storage.
    const auto middle = static_cast<std::ptrdiff_t>(elements_.size());
    elements_.insert(elements_.end(), back.begin(), back.end());
    std::inplace_merge(elements_.begin(), elements_.begin() + middle, elements_.end(), byOrder);
}

void ActionManager::compact() {
    // The predicate deletes or parks an element as it tests it. remove_if calls it once per entry
    // and keeps the rest in order, so elements_ stays sorted.
    auto leaves = [this](Element* element) {
        auto& list = element->actions;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const Slot& s) { return s.action == nullptr; }),
                   list.end());
        if (list.empty() && element->busy == 0) {
            byTarget_.erase(element->target);
            delete element;
            return true;
        }
        if (element->paused) {
            element->listed = false;  // parked
            return true;
        }
        return false;
    };
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(), leaves), elements_.end());
    mergeResumed();
}

// Gives the lowest since among the filled slots: 11 for slots at 11 and 14. Zero can stand for
// none because frames are numbered from 1.
std::uint64_t ActionManager::missedSince(const Node* target) const {
    const Element* element = find(target);
    if (element == nullptr || !element->paused) {
        return 0;
    }
    std::uint64_t first = 0;
    for (const Slot& slot : element->actions) {
        if (slot.action != nullptr && (first == 0 || slot.since < first)) {
            first = slot.since;
        }
    }
    return first;
}

void ActionManager::replayFrame(const Node* target, std::uint64_t frame, float dt) {
    Element* element = find(target);
    if (element == nullptr || !element->paused) {
        return;
    }
    // A step may remove the target's last action; busy keeps the element from being deleted while
    // this loop still uses it.
    ++element->busy;
    const std::uint64_t outer = replaying_;
    replaying_ = frame;
    const std::size_t count = element->actions.size();
    for (std::size_t i = 0; i < count; ++i) {
        Action* action = element->actions[i].action;
        if (action == nullptr || element->actions[i].since > frame) {
            continue;
        }
        // The extra reference keeps the action alive through its own step, which may remove it.
        // The slot is then read again by index, since additions may have moved the vector, and an
        // action already removed must not be stopped and released twice.
        action->retain();
        action->step(dt);
        if (element->actions[i].action == action && action->isDone()) {
            element->actions[i].action = nullptr;
            action->stop();
            action->release();
        }
        action->release();
    }
    replaying_ = outer;
    --element->busy;
    dropIfEmpty(element);
}

void ActionManager::update(float dt) {
    mergeResumed();
    ++frames_;
    seconds_ += static_cast<double>(dt);
    deltas_[frames_ % kDeltaHistory] = dt;
    updating_ = true;
    // Targets first added during the walk land past this count and wait for the next frame.
    const std::size_t targets = elements_.size();
    for (std::size_t e = 0; e < targets; ++e) {
        Element* element = elements_[e];
        if (element->paused) {
            continue;
        }
        // Actions run this frame are those present when the target's turn came.
        const std::size_t count = element->actions.size();
        for (std::size_t i = 0; i < count; ++i) {
            Action* action = element->actions[i].action;
            if (action == nullptr || element->paused) {
                continue;
            }
            action->retain();
            action->step(dt);
            if (element->actions[i].action == action && action->isDone()) {
                element->actions[i].action = nullptr;
                action->stop();
                action->release();
            }
            action->release();
        }
    }
    updating_ = false;
    compact();
}

float ActionManager::frameDelta(std::uint64_t frame) const {
    // At frame 5000 the oldest delta still kept is that of frame 905. Frame 904 shares its place
    // in the ring with frame 5000 (5000 - 4096 = 904), so it gets the mean.
    if (frame >= 1 && frame <= frames_ && frames_ - frame < kDeltaHistory) {
        return deltas_[frame % kDeltaHistory];
    }
    return frames_ > 0 ? static_cast<float>(seconds_ / static_cast<double>(frames_)) : 0.0f;
}

}  // namespace engine
