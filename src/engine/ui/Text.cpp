/*
 * Wraps a system font label in a widget whose content size follows the label. The label is held by
 * reference and not added as a child, so draw() visits it by hand. Setters that can alter the
 * measured size end in fit(), which copies the label's size to the widget.
 */
#include "engine/ui/Text.h"

#include "engine/renderer/Texture.h"

namespace engine::ui {

Text* Text::create() {
    auto* t = new Text();
    t->init();
    t->label_ = Label::createWithSystemFont("", "Arial", 20);
    // Pairs with the release in the destructor; without it the label could vanish once the
    // autorelease pool drains.
    t->label_->retain();
    t->label_->setAnchorPoint({0, 0});
    t->label_->setCascadeColorEnabled(true);
    t->autorelease();
    return t;
}

Text* Text::create(const std::string& text, const std::string& font, float size) {
    Text* t = create();
    t->label_->setSystemFontName(font);
    t->label_->setSystemFontSize(size);
    // Set last, so that the size is measured with the final font.
    t->setString(text);
    return t;
}

Text::~Text() {
    label_->release();
}

// Must run after the label has been altered, as it reads the size the label has at that moment.
void Text::fit() {
    Widget::setContentSize(label_->getContentSize());
}

void Text::setString(const std::string& text) {
    // The label inside marks the stage when its text changes.
    label_->setString(text);
    fit();
}

void Text::setFontName(const std::string& font) {
    changed();
    label_->setSystemFontName(font);
    fit();
}

void Text::setFontSize(float size) {
    changed();
    label_->setSystemFontSize(size);
    fit();
}

void Text::setTextColor(const Color4B& color) {
    changed();
    label_->setTextColor(color);
}

void Text::setTextAreaSize(const Size& size) {
    changed();
    label_->setDimensions(size.width, size.height);
    fit();
}

void Text::setTextHorizontalAlignment(TextHAlignment h) {
    changed();
    label_->setHorizontalAlignment(h);
}
void Text::setTextVerticalAlignment(TextVAlignment v) {
    changed();
    label_->setVerticalAlignment(v);
}

void Text::visit(Renderer& renderer, const DrawState& parent) {
    Widget::visit(renderer, parent);
}

void Text::draw(Renderer& renderer, const DrawState& state) {
    DrawState inner = state;
    inner.opacity = state.opacity;
    // Hands the grey state to the label on each draw, since it is part of the widget's draw state.
    label_->setGreyed(state.grey);
    label_->visit(renderer, inner);
}

void Text::copySpecialProperties(const Widget* source) {
    // A source of another kind leaves the label as it is.
    const auto* t = dynamic_cast<const Text*>(source);
    if (t == nullptr) {
        return;
    }
    label_->setSystemFontName(t->label_->getSystemFontName());
    label_->setSystemFontSize(t->label_->getSystemFontSize());
    label_->setTextColor(t->label_->getTextColor());
    label_->setDimensions(t->label_->getDimensions().width, t->label_->getDimensions().height);
    label_->setHorizontalAlignment(t->label_->getHorizontalAlignment());
    // The text follows the font and box settings, and one fit() at the end measures the result.
    label_->setString(t->label_->getString());
    fit();
}

}  // namespace engine::ui
