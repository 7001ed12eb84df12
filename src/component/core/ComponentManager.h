#pragma once

#include <vector>

#include "component/core/LifeCycle.h"

namespace QN {

// Forwards the application's life-cycle events to the registered components, in the order they
// were added. Components are singletons that outlive the manager's use of them; none is owned.
class ComponentManager : public LifeCycle {
  public:
    // Creates the manager on first use and registers the start-up components.
    static ComponentManager* getInstance();

    // Registers, in this order: PlatFormInfo, StatsCollector, UserCenter, Pay.
    void init();

    // The same component may be added twice and is then called twice.
    void addComponent(LifeCycle* component);
    // Removes the first occurrence; an unknown component is ignored.
    void removeComponent(LifeCycle* component);
    const std::vector<LifeCycle*>& getComponents() const { return components_; }

    void applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillExit() override;

    // Tells the Java host that the native components are ready ("componentSync").
    void initPlugin();

  private:
    ComponentManager() = default;
    std::vector<LifeCycle*> components_;
};

}  // namespace QN
