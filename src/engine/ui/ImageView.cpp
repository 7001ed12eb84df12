#include "engine/ui/ImageView.h"

#include <algorithm>

#include "engine/renderer/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine::ui {

ImageView* ImageView::create() {
    return made(new ImageView());
}

ImageView* ImageView::create(const std::string& file) {
    ImageView* v = create();
    v->loadTexture(file);
    return v;
}

ImageView::~ImageView() {
    assignTexture(texture_, nullptr);
}

void ImageView::loadTexture(const std::string& file) {
    loadTexture(textureFor(file));
}

void ImageView::loadTexture(Texture* texture) {
    changed();
    assignTexture(texture_, texture);
    hasRect_ = false;
    if (texture != nullptr && !customSize_) {
        Widget::setContentSize(texture->getContentSize());
    }
}

void ImageView::setTextureRect(const Rect& rect) {
    changed();
    rect_ = rect;
    hasRect_ = true;
    if (!customSize_) {
        Widget::setContentSize(rect.size);
    }
}

void ImageView::setScale9Enabled(bool enabled) {
    scale9_ = enabled;
}

void ImageView::setCapInsets(float left, float top, float right, float bottom) {
    changed();
    insets_[0] = left;
    insets_[1] = top;
    insets_[2] = right;
    insets_[3] = bottom;
}

void ImageView::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    customSize_ = scale9_;  // a plain picture keeps its own size when it changes
}

void ImageView::draw(Renderer& renderer, const DrawState& state) {
    if (texture_ == nullptr) {
        return;
    }
    if (hasRect_ && !scale9_) {
        drawTextureQuad(renderer, state, texture_,
                        {static_cast<int>(rect_.origin.x), static_cast<int>(rect_.origin.y),
                         static_cast<int>(rect_.size.width), static_cast<int>(rect_.size.height)},
                        getContentRect());
        return;
    }
    drawFill(renderer, state, texture_, scale9_, insets_);
}

void ImageView::copySpecialProperties(const Widget* source) {
    const auto* v = dynamic_cast<const ImageView*>(source);
    if (v == nullptr) {
        return;
    }
    assignTexture(texture_, v->texture_);
    rect_ = v->rect_;
    hasRect_ = v->hasRect_;
    scale9_ = v->scale9_;
    customSize_ = v->customSize_;
    std::copy(v->insets_, v->insets_ + 4, insets_);
}

}  // namespace engine::ui
