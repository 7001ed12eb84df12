#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine::ui {

// A button with normal, pressed and disabled pictures and an optional title.
class Button : public Widget {
  public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    ~Button() override;

    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled = "");
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    const std::string& getNormalFile() const { return normalFile_; }
    void setScale9Enabled(bool enabled);
    void setCapInsets(float left, float top, float right, float bottom);
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& font);
    void setTitleFontSize(float size);
    void setTitleColor(const Color3B& color);
    // Null until a title setter has been called; the button keeps the ownership.
    Label* getTitleRenderer() const { return title_; }

    // Touches land on at least this size around a button's middle, in screen points: a smaller
    // button takes them over that size (its picture stays as it is). 0, the default, keeps
    // every button to its face.
    static void setLeastHitSize(float points) { leastHitSize_ = points; }
    static float getLeastHitSize() { return leastHitSize_; }
    Rect getHitRect() const override;

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const DrawState& state) override;
    void visit(Renderer& renderer, const DrawState& parent) override;

  protected:
    Button() = default;
    Widget* createCloneInstance() const override { return Button::create(); }
    void copySpecialProperties(const Widget* source) override;
    void setTexture(Texture*& slot, std::string& name, const std::string& file);
    void fitSize();
    void placeTitle();

    // The title keeps this far from the button's sides and from its top and bottom.
    static constexpr float kTitleMarginX = 8;
    static constexpr float kTitleMarginY = 2;

    Texture* normal_ = nullptr;
    Texture* pressed_ = nullptr;
    Texture* disabled_ = nullptr;
    std::string normalFile_, pressedFile_, disabledFile_;
    PictureFill fill_;
    Label* title_ = nullptr;
    inline static float leastHitSize_ = 0;
};

}  // namespace engine::ui
