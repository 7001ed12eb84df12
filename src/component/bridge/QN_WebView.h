#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace QN {

// An embedded web view shown by the host's activity, through static methods of the activity's
// Java class.
class QN_WebView : public engine::Ref {
  public:
    // A new view handed to the autorelease pool; without a class name every call is skipped.
    static QN_WebView* create();
    static QN_WebView* create(const std::string& activityClassName);

    void showWebView(const std::string& url, float x, float y, float width, float height);
    void updateURL(const std::string& url);
    void removeWebView();

    const std::string& getActivityClassName() const { return activityClassName_; }

  private:
    QN_WebView() = default;
    std::string activityClassName_;
};

}  // namespace QN
