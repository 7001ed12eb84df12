#pragma once

#include <functional>
#include <string>

#include "views/BaseBoxView.h"

namespace engine {
class Node;
}  // namespace engine

// The shared confirmation box (layout "conform.csb"): a message with OK, and Cancel when there
// is something to refuse.
class ConfirmBoxView : public BaseTopBoxView {
  public:
    using Action = std::function<void(void*)>;

    BZ_BOX_CREATE_FUNC(ConfirmBoxView)
    bool init() override;

    // The message with OK only; no opening animation.
    void showBox(const std::string& text);
    // The same, OK held disabled for a while (seconds × 1.5), then the opening animation.
    void showBox(const std::string& text, float seconds);
    // OK and Cancel, each calling its action and closing the box; then the opening animation.
    void showBox(const std::string& text, Action const& onOk, Action const& onCancel);
    void showBox(const std::string& text, Action const& onOk);

    engine::Node* getPanel() const { return panel_; }

  protected:
    ConfirmBoxView() = default;
    ~ConfirmBoxView() override;

  private:
    void setText(const std::string& text);
    void okOnly();

    engine::Node* panel_ = nullptr;
    unsigned enableTimer_ = 0;
};
