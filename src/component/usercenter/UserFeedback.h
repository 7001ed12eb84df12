#pragma once

#include "component/core/BaseUserInfo.h"
#include "component/core/LifeCycle.h"

// A feedback page of the host. The game does not use it; opening it has no effect.
class UserFeedback : public QN::LifeCycle {
  public:
    static UserFeedback* getInstance() {
        static UserFeedback* instance = new UserFeedback();
        return instance;
    }
    void openFeedbackPage(const BaseUserInfo& /*user*/) {}

  private:
    UserFeedback() = default;
};
