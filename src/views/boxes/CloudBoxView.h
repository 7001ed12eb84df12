#pragma once

#include <string>

#include "views/BaseBoxView.h"

// The cloud save's box ("cloudLink.csb"), opened from the settings: the state, a one-time code
// to show to another device, a keypad of our own to enter the code another device shows, and
// unlinking every other device. A box of the normal layer.
class CloudBoxView : public BaseNormalBoxView {
  public:
    static constexpr std::size_t kCodeDigits = 8;

    BZ_BOX_CREATE_FUNC(CloudBoxView)
    bool init() override;

    void showBox();
    void onOpenAnimationFinished() override;

    engine::Node* getPanel() const { return panel_; }
    // The digits typed so far.
    const std::string& typed() const { return typed_; }
    // A key of the keypad: "0" to "9", "del" or "ok".
    void press(const std::string& key);

  protected:
    CloudBoxView() = default;

  private:
    void setLine(const char* name, const std::string& text);
    void showTyped();
    void refreshState();

    engine::Node* panel_ = nullptr;
    std::string typed_;
    bool waiting_ = false;
};
