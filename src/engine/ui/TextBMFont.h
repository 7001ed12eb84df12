/*
 * Declares a widget that owns one bitmap font label and forwards text and font file to it, relying
 * on create() to have made the label.
 */
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine::ui {

// Text in a bitmap font.
class TextBMFont : public Widget {
  public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fontFile);
    ~TextBMFont() override;

    void setString(const std::string& text);
    // Refers to the label's own string, so it is valid no longer than the label.
    const std::string& getString() const { return label_->getString(); }
    void setFntFile(const std::string& fontFile);
    LabelBMFont* getRenderer() const { return label_; }

    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    TextBMFont() = default;
    Widget* createCloneInstance() const override { return TextBMFont::create(); }
    void copySpecialProperties(const Widget* source) override;
    LabelBMFont* label_ = nullptr;
};

}  // namespace engine::ui
