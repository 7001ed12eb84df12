/*
 * Keeps one Element per target, listed in elements_ for stepping and in byTarget_ for lookup, and
 * steps the actions each one holds. Removal sets a slot to null instead of erasing it, so update
 * can walk the lists by index while a step adds or removes actions. The updating_ flag holds
 * compact back until the pass ends; outside a pass, a removal compacts at once. A target's pause
 * state lives in its Element and is lost with it when the last action goes.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
    // With updating_ set, removeAllActions leaves emptied elements behind; this call frees them.
    compact();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        return;
    }
    Element* element = find(target);
    if (element == nullptr) {
        element = new Element();
        element->target = target;
        // `paused` counts only for a new element; a target that already has one keeps its current
        // state.
        element->paused = paused;
        elements_.push_back(element);
        byTarget_[target] = element;
    }
    action->retain();
    element->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr || action->getTarget() == nullptr) {
        return;
    }
    Element* element = find(action->getTarget());
    if (element == nullptr) {
        return;
    }
    for (Action*& a : element->actions) {
        if (a == action) {
            a = nullptr;
            action->stop();
            action->release();
            break;
        }
    }
    if (!updating_) {
        compact();
    }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    if (Action* a = getActionByTag(tag, target)) {
        removeAction(a);
    }
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    // Ends because each removal nulls the slot just found, and because getActionByTag returns null
    // for kInvalidTag.
    while (Action* a = getActionByTag(tag, target)) {
        removeAction(a);
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Element* element = find(target);
    if (element == nullptr) {
        return;
    }
    for (Action*& a : element->actions) {
        if (a != nullptr) {
            Action* action = a;
            a = nullptr;
            action->stop();
            action->release();
        }
    }
    if (!updating_) {
        compact();
    }
}

void ActionManager::removeAllActions() {
    // Iterates over a copy, since each removal outside update compacts elements_ and would
    // invalidate the loop.
    for (Element* element : std::vector<Element*>(elements_)) {
        removeAllActionsFromTarget(element->target);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (element == nullptr || tag == Action::kInvalidTag) {
        return nullptr;
    }
    for (Action* a : element->actions) {
        if (a != nullptr && a->getTag() == tag) {
            return a;
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    if (element == nullptr) {
        return 0;
    }
    return static_cast<std::size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                                  [](const Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(const Node* target) {
    if (Element* element = find(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(const Node* target) {
    if (Element* element = find(target)) {
        element->paused = false;
    }
}

void ActionManager::compact() {
    for (Element* element : elements_) {
        auto& list = element->actions;
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }
    // remove_if calls this once per element, so freeing inside the predicate is sound; the map
    // entry goes first because its key is read from the element.
    auto empty = [this](Element* element) {
        if (!element->actions.empty()) {
            return false;
        }
        byTarget_.erase(element->target);
        delete element;
        return true;
    };
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(), empty), elements_.end());
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Targets first added during the pass land beyond this bound and wait a frame. Indexing stays
    // valid when elements_ reallocates.
    const std::size_t targets = elements_.size();
    for (std::size_t e = 0; e < targets; ++e) {
        Element* element = elements_[e];
        if (element->paused) {
            continue;
        }
        // Actions run this frame are those present when the target's turn came.
        const std::size_t count = element->actions.size();
        for (std::size_t i = 0; i < count; ++i) {
            Action* action = element->actions[i];
            // Pause is checked again here, so a step that pauses its own target also holds back
            // that target's remaining actions.
            if (action == nullptr || element->paused) {
                continue;
            }
            // A step may remove its own action, which drops the manager's reference; this one
            // keeps it alive for the checks below.
            action->retain();
            action->step(dt);
            // A slot that no longer holds the action was cleared during the step, which already
            // stopped and released it; doing so again would unbalance the count.
            if (element->actions[i] == action && action->isDone()) {
                element->actions[i] = nullptr;
                action->stop();
                action->release();
            }
            action->release();
        }
    }
    updating_ = false;
    compact();
}

}  // namespace engine
