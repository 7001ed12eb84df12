#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Scale9Sprite;
class Label;
}  // namespace engine

// The toast banner: it drops in from above the top edge, stays two seconds and goes back up.
// A new toast while one shows restarts from the top with the new text.
class TipsView : public engine::Layer {
  public:
    static constexpr float kBannerWidth = 420;
    static constexpr float kBannerHeight = 83;
    static constexpr float kSlideSeconds = 0.1f;
    static constexpr float kStaySeconds = 2.0f;
    static constexpr float kFontSize = 21;
    // The words keep this far from the face and from the banner's edges.
    static constexpr float kTextMargin = 8;
    static constexpr engine::Color4B kTextColor{74, 47, 29, 255};

    static TipsView* create();
    bool init() override;

    void show(const std::string& text);

    bool isShowing() const { return showing_; }
    engine::Scale9Sprite* getBanner() const { return banner_; }
    std::string getText() const;

  protected:
    TipsView() = default;

  private:
    engine::Scale9Sprite* banner_ = nullptr;
    engine::Label* label_ = nullptr;
    bool showing_ = false;
};
