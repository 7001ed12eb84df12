/*
 * Keeps one process-wide list of components and passes each application event to them in list
 * order. The first getInstance() call builds the list, and add or remove calls change it later.
 * The four event methods share one pattern: copy the list, then call the same-named method on each
 * entry. The list has no lock.
 */
#include "component/core/ComponentManager.h"

#include <algorithm>

#include "component/bridge/BridgeEvents.h"
#include "component/bridge/NativeInvoker.h"
#include "component/bridge/PlatFormInfo.h"
#include "component/pay/Pay.h"
#include "component/stats/StatsCollector.h"
#include "component/usercenter/UserCenter.h"

namespace QN {

ComponentManager* ComponentManager::getInstance() {
    // The static initialiser runs init() before the pointer is set, so no component's
    // getInstance() may call back into this one: re-entering the initialisation is undefined
    // behaviour.
    static ComponentManager* instance = [] {
        auto* manager = new ComponentManager();
        manager->init();
        return manager;
    }();
    return instance;
}

void ComponentManager::init() {
    addComponent(PlatFormInfo::getInstance());
    addComponent(StatsCollector::getInstance());
    addComponent(UserCenter::getInstance());
    addComponent(Pay::getInstance());
}

void ComponentManager::addComponent(LifeCycle* component) {
    components_.push_back(component);
}

void ComponentManager::removeComponent(LifeCycle* component) {
    // With A, B, A registered, removing A leaves B, A, so A still gets events.
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end()) {
        components_.erase(it);
    }
}

// A component may add or remove components while it is being called; walk a copy so that the
// event reaches exactly the components registered when it started.
void ComponentManager::applicationDidFinishLaunching() {
    // A component removed during the walk is still called from the copy, so it must stay alive
    // until the loop ends.
    for (LifeCycle* component : std::vector<LifeCycle*>(components_)) {
        component->applicationDidFinishLaunching();
    }
}

void ComponentManager::applicationDidEnterBackground() {
    for (LifeCycle* component : std::vector<LifeCycle*>(components_)) {
        component->applicationDidEnterBackground();
    }
}

void ComponentManager::applicationWillEnterForeground() {
    for (LifeCycle* component : std::vector<LifeCycle*>(components_)) {
        component->applicationWillEnterForeground();
    }
}

void ComponentManager::applicationWillExit() {
    // Exit runs in registration order, not in reverse.
    for (LifeCycle* component : std::vector<LifeCycle*>(components_)) {
        component->applicationWillExit();
    }
}

void ComponentManager::initPlugin() {
    NativeInvoker::getInstance()->invokeNativeAsync(QN::bridge_events::kComponentSync, nullptr,
                                                    nullptr);
}

}  // namespace QN
