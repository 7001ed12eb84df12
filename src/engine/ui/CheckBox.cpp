/*
 * Draws a tickable box and flips its state when a press ends on it. loadTextures fills four
 * texture fields, and draw picks one background from them for the current state, then puts the
 * cross on top while the box is ticked. A click takes effect in onTouchEnded, which changes the
 * flag first and then tells the listener.
 */
#include "engine/ui/CheckBox.h"

#include "engine/renderer/Texture.h"

namespace engine::ui {

CheckBox* CheckBox::create() {
    auto* c = made(new CheckBox());
    c->setTouchEnabled(true);
    return c;
}

CheckBox* CheckBox::create(const std::string& background, const std::string& cross) {
    CheckBox* c = create();
    c->loadTextures(background, "", cross, "");
    return c;
}

CheckBox::~CheckBox() {
    assignTexture(background_, nullptr);
    assignTexture(backgroundSelected_, nullptr);
    assignTexture(cross_, nullptr);
    assignTexture(disabled_, nullptr);
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& disabled) {
    changed();
    assignTexture(background_, textureFor(background));
    assignTexture(backgroundSelected_, textureFor(backgroundSelected));
    assignTexture(cross_, textureFor(cross));
    assignTexture(disabled_, textureFor(disabled));
    // The box takes the size of its normal background alone. Without one, the earlier size stays.
    if (background_ != nullptr) {
        Widget::setContentSize(background_->getContentSize());
    }
}

void CheckBox::draw(Renderer& renderer, const DrawState& state) {
    Texture* back = background_;
    // Disabled wins over pressed or ticked. A state whose texture is null falls through, so a
    // disabled box without a disabled picture can still show the selected background.
    if ((!enabled_ || !bright_) && disabled_ != nullptr) {
        back = disabled_;
    } else if ((highlighted_ || selected_) && backgroundSelected_ != nullptr) {
        back = backgroundSelected_;
    }
    drawFill(renderer, state, back, PictureFill{});
    if (selected_) {
        drawFill(renderer, state, cross_, PictureFill{});
    }
}

void CheckBox::onTouchEnded(Touch* touch) {
    // Read before the base call, which may end the highlight. A press that lost its highlight on
    // the way does not count as a click.
    const bool click = highlighted_;
    Widget::onTouchEnded(touch);
    if (click) {
        selected_ = !selected_;
        // The listener may drop the last reference to this box, so an extra one is held until the
        // call has returned. Touch no members after release().
        retain();
        if (event_) {
            event_(this, selected_ ? EventType::Selected : EventType::Unselected);
        }
        release();
    }
}

void CheckBox::copySpecialProperties(const Widget* source) {
    const auto* c = dynamic_cast<const CheckBox*>(source);
    // A null source or one of another type leaves this box unchanged.
    if (c == nullptr) {
        return;
    }
    assignTexture(background_, c->background_);
    assignTexture(backgroundSelected_, c->backgroundSelected_);
    assignTexture(cross_, c->cross_);
    assignTexture(disabled_, c->disabled_);
    selected_ = c->selected_;
}

}  // namespace engine::ui
