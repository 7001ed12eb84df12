/*
 * Declares a widget that owns one label and forwards text, font and alignment to it. The label
 * exists from create() to the destructor, so getters and setters use it without a null check.
 */
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine::ui {

// Text in a system font.
class Text : public Widget {
  public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& font, float size);
    ~Text() override;

    void setString(const std::string& text);
    // The reference points into the label, so it must not outlive this widget.
    const std::string& getString() const { return label_->getString(); }
    void setFontName(const std::string& font);
    void setFontSize(float size);
    float getFontSize() const { return label_->getSystemFontSize(); }
    void setTextColor(const Color4B& color);
    // Wrap width and box; zero = sized to the text.
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment h);
    void setTextVerticalAlignment(TextVAlignment v);
    Label* getRenderer() const { return label_; }

    void visit(Renderer& renderer, const DrawState& parent) override;
    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    Text() = default;
    // The default font and size set here are replaced by copySpecialProperties() during a clone.
    Widget* createCloneInstance() const override { return Text::create(); }
    void copySpecialProperties(const Widget* source) override;
    void fit();
    // Retained by create() and released by the destructor.
    Label* label_ = nullptr;
};

}  // namespace engine::ui
