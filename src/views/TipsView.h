#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class Scale9Sprite;
class Label;
}  // namespace engine

// The toast banner: it drops in from above the top edge, stays two seconds and goes back up.
// A new toast while one shows restarts from the top with the new text. Over an open box the
// banner keeps clear of the box's title band and buttons: it rests in the highest place where it
// covers neither (fading in and out there instead of sliding, so it never crosses the title), or,
// on a box with no such room, just below the title band. A box that opens while a toast shows
// moves the toast out of its way for the rest of its time.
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
    // The room kept between the banner and what it must not cover.
    static constexpr float kClearance = 4;

    // The y of the banner's lower edge on a screen `height` high, the banner spanning
    // [left, right] across: the top edge when that is clear of every rectangle of `keepClear`,
    // else the highest place below one of them that is clear of all, else just below
    // `titleBottom` (the lower edge of the title band; the top edge without one).
    static float restingY(float height, float left, float right,
                          const std::vector<engine::Rect>& keepClear, float titleBottom);
    // What a toast must not cover on the box that is in front: its title band (the nodes named
    // "ribbon" or "title") and the buttons and touchable pictures it shows, in screen points as
    // the box stands once open. Empty without an open box.
    static std::vector<engine::Rect> frontBoxParts(engine::Node* box, float* titleBottom);

    static TipsView* create();
    bool init() override;

    void show(const std::string& text);
    void update(float dt) override;

    bool isShowing() const { return showing_; }
    engine::Scale9Sprite* getBanner() const { return banner_; }
    std::string getText() const;

  protected:
    TipsView() = default;

  private:
    // Where the banner rests over the box in front (the top edge without one).
    float restingYOver(engine::Node* box) const;
    // The front box the banner was placed for and the number of open boxes then.
    std::pair<engine::Node*, std::size_t> front() const;
    // The banner back above the top edge, the toast over.
    void putBack();

    engine::Scale9Sprite* banner_ = nullptr;
    engine::Label* label_ = nullptr;
    bool showing_ = false;
    // Seconds since the toast now showing began, and the front box it was placed for.
    float age_ = 0;
    std::pair<engine::Node*, std::size_t> placedFor_{nullptr, 0};
};
