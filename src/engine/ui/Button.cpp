/*
 * Draws a push button from up to three pictures and a title, and can widen the area in which it
 * takes touches. Loading the normal picture sets the button's size unless a custom size is in
 * force, and a size change lays the title out again. The pressed and disabled looks are picked at
 * draw time from the widget's state flags, with a darker tint or grey standing in for an absent
 * picture. The title is a retained label that is not added as a child, so the button itself
 * places, visits, copies and releases it.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/renderer/Texture.h"

namespace engine::ui {

Button* Button::create() {
    // Touch is switched on here, so a clone also starts with a listener until copyProperties
    // applies the source's setting.
    auto* b = made(new Button());
    b->setTouchEnabled(true);
    return b;
}

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
    Button* b = create();
    b->loadTextures(normal, pressed, disabled);
    return b;
}

Button::~Button() {
    assignTexture(normal_, nullptr);
    assignTexture(pressed_, nullptr);
    assignTexture(disabled_, nullptr);
    if (title_ != nullptr) {
        title_->release();
    }
}

// Keeps the file name beside the picture, for getNormalFile and for clones. An empty name gives a
// null texture, which clears the slot.
void Button::setTexture(Texture*& slot, std::string& name, const std::string& file) {
    changed();
    name = file;
    assignTexture(slot, textureFor(file));
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& file) {
    setTexture(normal_, normalFile_, file);
    fitSize();
}

void Button::loadTexturePressed(const std::string& file) {
    setTexture(pressed_, pressedFile_, file);
}

void Button::loadTextureDisabled(const std::string& file) {
    setTexture(disabled_, disabledFile_, file);
}

void Button::fitSize() {
    if (!fill_.customSize && normal_ != nullptr) {
        // Widget's version is called directly so that fill_.sized() does not run for a size that
        // merely comes from the picture.
        Widget::setContentSize(normal_->getContentSize());
        fill_.customSize = false;
    }
    placeTitle();
}

void Button::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    fill_.sized();
    placeTitle();
}

// The title sits in the middle, in the button's face less a margin, where the labels' rule
// for words that do not fit (wrap, then set smaller) keeps it on the picture.
void Button::placeTitle() {
    if (title_ == nullptr) {
        return;
    }
    title_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
    // A 100 by 40 button gives its title 84 by 36. The floor of zero keeps a button smaller than
    // its margins from passing on a negative size.
    title_->setDimensions(std::max(0.0f, contentSize_.width - 2 * kTitleMarginX),
                          std::max(0.0f, contentSize_.height - 2 * kTitleMarginY));
}

Rect Button::getHitRect() const {
    const Rect face = getContentRect();
    if (leastHitSize_ <= 0) {
        return face;
    }
    // The least size in this button's own space: the screen's points over its scale there.
    const Vec2 origin = convertToWorldSpace({0, 0});
    // The length of a transformed unit vector is the scale along that axis, whatever the rotation.
    const float across = (convertToWorldSpace({1, 0}) - origin).length();
    const float up = (convertToWorldSpace({0, 1}) - origin).length();
    // A button scaled to nothing would otherwise divide by zero below.
    if (across <= 0 || up <= 0) {
        return face;
    }
    // With a least size of 44 at half scale, a side needs 44 / 0.5 = 88 units, so a 60 by 100 face
    // takes touches over 88 by 100 around the same middle.
    const float width = std::max(face.size.width, leastHitSize_ / across);
    const float height = std::max(face.size.height, leastHitSize_ / up);
    return {face.getMidX() - width / 2, face.getMidY() - height / 2, width, height};
}

void Button::setScale9Enabled(bool enabled) {
    fill_.scale9 = enabled;
}

void Button::setCapInsets(float left, float top, float right, float bottom) {
    changed();
    fill_.setCapInsets(left, top, right, bottom);
}

void Button::setTitleText(const std::string& text) {
    changed();
    if (title_ == nullptr) {
        title_ = Label::createWithSystemFont(text, "Arial", 20);
        // No parent holds the label, so this reference keeps it alive until the destructor
        // releases it.
        title_->retain();
        title_->setCascadeColorEnabled(true);
        title_->setAlignment(TextHAlignment::Center, TextVAlignment::Center);
        placeTitle();
    } else {
        title_->setString(text);
    }
}

std::string Button::getTitleText() const {
    return title_ != nullptr ? title_->getString() : "";
}

void Button::setTitleFontName(const std::string& font) {
    changed();
    // Setting the current text again creates the label if there is none yet, so title_ can be used
    // on the next line. The size and colour setters rely on the same step.
    setTitleText(getTitleText());
    title_->setSystemFontName(font);
}

void Button::setTitleFontSize(float size) {
    changed();
    setTitleText(getTitleText());
    title_->setSystemFontSize(size);
}

void Button::setTitleColor(const Color3B& color) {
    changed();
    setTitleText(getTitleText());
    title_->setTextColor({color.r, color.g, color.b, 255});
}

void Button::draw(Renderer& renderer, const DrawState& state) {
    Texture* texture = normal_;
    // The disabled picture wins over the pressed one, even while the button is highlighted.
    if ((!enabled_ || !bright_) && disabled_ != nullptr) {
        texture = disabled_;
    } else if (highlighted_ && pressed_ != nullptr) {
        texture = pressed_;
    }
    DrawState look = state;
    if ((!enabled_ || !bright_) && disabled_ == nullptr) {
        look.grey = true;  // no disabled picture: show the normal one dimmed in grey
    } else if (highlighted_ && pressed_ == nullptr) {
        // No pressed picture: a darker normal one shows the press.
        look.color = {static_cast<std::uint8_t>(state.color.r * 4 / 5),
                      static_cast<std::uint8_t>(state.color.g * 4 / 5),
                      static_cast<std::uint8_t>(state.color.b * 4 / 5)};
    }
    drawFill(renderer, look, texture, fill_);
}

void Button::visit(Renderer& renderer, const DrawState& parent) {
    if (!visible_) {
        return;
    }
    Widget::visit(renderer, parent);
    // Visited after Widget::visit, the title lands on top of the face. It needs the visibility
    // test above because it is visited separately.
    if (title_ != nullptr && !title_->getString().empty()) {
        DrawState self = childState(parent);
        title_->setGreyed(greyed_);  // the title is part of the button's own look
        title_->visit(renderer, self);
    }
}

void Button::copySpecialProperties(const Widget* source) {
    const auto* b = dynamic_cast<const Button*>(source);
    if (b == nullptr) {
        return;
    }
    fill_ = b->fill_;
    normalFile_ = b->normalFile_;
    pressedFile_ = b->pressedFile_;
    disabledFile_ = b->disabledFile_;
    // The clone shares the source's textures and takes its own reference to each, without loading
    // the files again.
    assignTexture(normal_, b->normal_);
    assignTexture(pressed_, b->pressed_);
    assignTexture(disabled_, b->disabled_);
    if (b->title_ != nullptr) {
        // The text goes first because that call creates the label the next three lines change.
        setTitleText(b->title_->getString());
        title_->setSystemFontName(b->title_->getSystemFontName());
        title_->setSystemFontSize(b->title_->getSystemFontSize());
        title_->setTextColor(b->title_->getTextColor());
    }
}

}  // namespace engine::ui
