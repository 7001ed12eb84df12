/*
 * Wraps a bitmap font label in a widget that takes over the label's size whenever the text or the
 * font file changes. The label is not a child; draw() passes it the widget's grey state and visits
 * it directly.
 */
#include "engine/ui/TextBMFont.h"

#include "engine/renderer/Texture.h"

namespace engine::ui {

TextBMFont* TextBMFont::create() {
    auto* t = new TextBMFont();
    t->init();
    t->label_ = LabelBMFont::create("", "");
    // Keeps the label alive until the destructor releases it.
    t->label_->retain();
    t->label_->setAnchorPoint({0, 0});
    t->label_->setCascadeColorEnabled(true);
    t->autorelease();
    return t;
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fontFile) {
    TextBMFont* t = create();
    // The font comes before the text, so that setString() measures with the right glyphs.
    t->label_->setFntFile(fontFile);
    t->setString(text);
    return t;
}

TextBMFont::~TextBMFont() {
    label_->release();
}

void TextBMFont::setString(const std::string& text) {
    // The label inside marks the stage when its text changes.
    label_->setString(text);
    Widget::setContentSize(label_->getContentSize());
}

void TextBMFont::setFntFile(const std::string& fontFile) {
    changed();
    label_->setFntFile(fontFile);
    Widget::setContentSize(label_->getContentSize());
}

void TextBMFont::draw(Renderer& renderer, const DrawState& state) {
    label_->setGreyed(state.grey);
    label_->visit(renderer, state);
}

void TextBMFont::copySpecialProperties(const Widget* source) {
    const auto* t = dynamic_cast<const TextBMFont*>(source);
    if (t == nullptr) {
        return;
    }
    label_->setFntFile(t->label_->getFntFile());
    // Going through setString() also sizes the copy, now that its font is in place.
    setString(t->getString());
}

}  // namespace engine::ui
