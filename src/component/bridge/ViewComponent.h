/*
 * Separates the view services into a layer of virtual methods that reaches the host and a shared
 * front object that forwards to it.
 */
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace QN {

// What the host's view services offer: toasts, the external browser and local notifications.
class ViewComponentIntf {
  public:
    virtual ~ViewComponentIntf() = default;
    virtual void showToastMessage(const std::string& text);
    virtual void showWebBrowser(const std::string& url);
    virtual void addPushTask(const std::string& title, const std::string& info,
                             const std::string& time);
    virtual void addAlarmTask(const std::string& title, const std::string& info,
                              const std::string& time);
    virtual void cancelAllTask();
};

// The private constructor leaves getInstance() as the way to obtain the object. Its methods use
// intf_ without a null check, so they rely on init() having run.
class ViewComponent : public engine::Ref {
  public:
    static ViewComponent* getInstance();
    void init();

    void showToastMessage(const std::string& text);
    void showWebBrowser(const std::string& url);
    void addPushTask(const std::string& title, const std::string& info, const std::string& time);
    void addAlarmTask(const std::string& title, const std::string& info, const std::string& time);
    void cancelAllTask();

  private:
    ViewComponent() = default;
    // Null until init() fills it, which getInstance() does before handing the object out.
    ViewComponentIntf* intf_ = nullptr;
};

}  // namespace QN
