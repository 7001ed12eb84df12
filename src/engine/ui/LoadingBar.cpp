/*
 * Draws a bar that shows a share of its texture according to a percentage. The share cuts both the
 * area on screen and the texture columns, so a plain bar is uncovered bit by bit and not squeezed.
 * A nine-sliced bar instead fits its whole picture into the shortened area.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine::ui {

LoadingBar* LoadingBar::create() {
    return made(new LoadingBar());
}

LoadingBar* LoadingBar::create(const std::string& file, float percent) {
    LoadingBar* bar = create();
    bar->loadTexture(file);
    bar->setPercent(percent);
    return bar;
}

LoadingBar::~LoadingBar() {
    assignTexture(texture_, nullptr);
}

void LoadingBar::loadTexture(const std::string& file) {
    changed();
    assignTexture(texture_, textureFor(file));
    if (texture_ != nullptr && !fill_.customSize) {
        Widget::setContentSize(texture_->getContentSize());
    }
}

void LoadingBar::setPercent(float percent) {
    changed();
    // Clamping would let a NaN through, so it is caught first. Infinity becomes 0 too, not 100.
    if (!std::isfinite(percent)) {
        percent = 0;
    }
    percent_ = std::clamp(percent, 0.0f, 100.0f);
}

void LoadingBar::setCapInsets(float left, float top, float right, float bottom) {
    changed();
    fill_.setCapInsets(left, top, right, bottom);
}

void LoadingBar::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    fill_.sized();
}

void LoadingBar::draw(Renderer& renderer, const DrawState& state) {
    if (texture_ == nullptr || percent_ <= 0) {
        return;
    }
    const float share = percent_ / 100.0f;
    const float w = contentSize_.width * share;
    // Left keeps the bar at the left edge, otherwise it sits at the right. At 25 percent of a
    // width of 200, w is 50 and x is 0 or 150.
    const float x = direction_ == Direction::Left ? 0 : contentSize_.width - w;
    const Rect quad{x, 0, w, contentSize_.height};
    if (fill_.scale9) {
        const float* insets = fill_.insets;
        drawNineSlice(renderer, state, texture_, insets[0], insets[1], insets[2], insets[3], quad);
        return;
    }
    const int tw = texture_->getPixelsWide();
    // Whole texture columns are taken, rounded to the nearest: 25 percent of 64 pixels is 16,
    // starting at column 0 or 48.
    const int cut = static_cast<int>(std::lround(static_cast<float>(tw) * share));
    const int cx = direction_ == Direction::Left ? 0 : tw - cut;
    // A tiny share can round to no columns, as 0.5 percent of 64 does, and then nothing is drawn.
    if (cut > 0) {
        drawTextureQuad(renderer, state, texture_, {cx, 0, cut, texture_->getPixelsHigh()}, quad);
    }
}

void LoadingBar::copySpecialProperties(const Widget* source) {
    const auto* b = dynamic_cast<const LoadingBar*>(source);
    if (b == nullptr) {
        return;
    }
    assignTexture(texture_, b->texture_);
    percent_ = b->percent_;
    direction_ = b->direction_;
    fill_ = b->fill_;
}

}  // namespace engine::ui
