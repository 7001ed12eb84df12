/*
 * Holds the state of a progress bar: a texture, a percentage, the side it grows from and the fill
 * settings that draw() works from. The bar starts without a texture and at zero percent, and
 * loadTexture() gives it a picture.
 */
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine::ui {

// A bar that shows a percentage of its picture, growing from the left or from the right.
class LoadingBar : public Widget {
  public:
    enum class Direction { Left, Right };
    static LoadingBar* create();
    static LoadingBar* create(const std::string& file, float percent = 0);
    ~LoadingBar() override;

    void loadTexture(const std::string& file);
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    // Marks the widget as changed even when the direction is the same as before.
    void setDirection(Direction direction) {
        direction_ = direction;
        changed();
    }
    Direction getDirection() const { return direction_; }
    void setScale9Enabled(bool enabled) { fill_.scale9 = enabled; }
    void setCapInsets(float left, float top, float right, float bottom);

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    LoadingBar() = default;
    // Makes an empty bar of the right kind; clone() then fills it in through
    // copySpecialProperties().
    Widget* createCloneInstance() const override { return LoadingBar::create(); }
    void copySpecialProperties(const Widget* source) override;

    Texture* texture_ = nullptr;
    float percent_ = 0;
    Direction direction_ = Direction::Left;
    PictureFill fill_;
};

}  // namespace engine::ui
