#pragma once

#include <string>

#include "component/core/LifeCycle.h"

namespace QN {

// Told of the market account's events (the system controller implements it).
class UserCenterListener {
  public:
    virtual ~UserCenterListener() = default;
    virtual void onInited(bool success) = 0;
    virtual void onLogin(const std::string& uid) = 0;
    virtual void onLoginCancel() = 0;
    virtual void onLogout() = 0;
    virtual void onLoginError(const std::string& message) = 0;
    virtual void onLogoutError(const std::string& message) = 0;
};

// The market's own account system, reached through the Java host.
class UserCenter : public LifeCycle {
  public:
    static UserCenter* getInstance();
    void init() {}

    virtual void showLogin() {}
    virtual void loginout() {}
    virtual bool isLogin() { return true; }
    virtual bool isSupport() { return false; }

    void setListener(UserCenterListener* listener) { listener_ = listener; }
    UserCenterListener* getListener() const { return listener_; }

  protected:
    UserCenter() = default;
    UserCenterListener* listener_ = nullptr;
};

}  // namespace QN

class UserCenterJavaStdImpl : public QN::UserCenter {
  public:
    UserCenterJavaStdImpl() = default;
    // Registers the six host events; each reaches the listener when one is set.
    void applicationDidFinishLaunching() override;
    void showLogin() override;
    void loginout() override;
    bool isLogin() override;
    bool isSupport() override;
};
