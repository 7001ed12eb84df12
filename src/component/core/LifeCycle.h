#pragma once

namespace QN {

// Base of every component: the application's life-cycle events, each doing nothing unless a
// component overrides it.
class LifeCycle {
  public:
    virtual ~LifeCycle() = default;
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationWillExit() {}
};

}  // namespace QN
