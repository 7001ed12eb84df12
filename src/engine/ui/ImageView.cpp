/*
 * Shows a texture in one of three ways: whole, cut to a rectangle, or nine-sliced. Loading a
 * texture or choosing a rectangle also sizes the widget, unless fill_.customSize is set. draw then
 * decides between a plain quad for the rectangle and drawFill for the rest.
 */
#include "engine/ui/ImageView.h"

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
    // The old rectangle was measured on the old texture, so call setTextureRect after loading, not
    // before.
    hasRect_ = false;
    if (texture != nullptr && !fill_.customSize) {
        // Calls the base version on purpose: the override below also calls fill_.sized(), which is
        // meant for sizes given by the caller.
        Widget::setContentSize(texture->getContentSize());
    }
}

void ImageView::setTextureRect(const Rect& rect) {
    changed();
    rect_ = rect;
    hasRect_ = true;
    if (!fill_.customSize) {
        Widget::setContentSize(rect.size);
    }
}

void ImageView::setScale9Enabled(bool enabled) {
    fill_.scale9 = enabled;
}

void ImageView::setCapInsets(float left, float top, float right, float bottom) {
    changed();
    fill_.setCapInsets(left, top, right, bottom);
}

void ImageView::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    fill_.sized();
}

void ImageView::draw(Renderer& renderer, const DrawState& state) {
    if (texture_ == nullptr) {
        return;
    }
    // The rectangle counts only while nine-slicing is off; with it on, the whole texture goes
    // through drawFill. Fractions are cut off, so an origin of 10.7 starts at pixel 10.
    if (hasRect_ && !fill_.scale9) {
        drawTextureQuad(renderer, state, texture_,
                        {static_cast<int>(rect_.origin.x), static_cast<int>(rect_.origin.y),
                         static_cast<int>(rect_.size.width), static_cast<int>(rect_.size.height)},
                        getContentRect());
        return;
    }
    drawFill(renderer, state, texture_, fill_);
}

void ImageView::copySpecialProperties(const Widget* source) {
    const auto* v = dynamic_cast<const ImageView*>(source);
    if (v == nullptr) {
        return;
    }
    assignTexture(texture_, v->texture_);
    rect_ = v->rect_;
    hasRect_ = v->hasRect_;
    fill_ = v->fill_;
}

}  // namespace engine::ui
