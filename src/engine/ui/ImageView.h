/*
 * Declares a picture widget whose look is held in a texture, an optional source rectangle and a
 * PictureFill with the slicing settings.
 */
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine::ui {

// A picture: whole, a rectangle of it, or nine-sliced to any size.
class ImageView : public Widget {
  public:
    static ImageView* create();
    static ImageView* create(const std::string& file);
    ~ImageView() override;

    void loadTexture(const std::string& file);
    // Null is accepted: it removes the picture and keeps the current size, and draw then does
    // nothing.
    void loadTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    void setTextureRect(const Rect& rect);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return fill_.scale9; }
    void setCapInsets(float left, float top, float right, float bottom);
    // Points into this widget's own fill_, so it must not be used after the widget is gone.
    const float* getCapInsets() const { return fill_.insets; }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    ImageView() = default;
    Widget* createCloneInstance() const override { return ImageView::create(); }
    void copySpecialProperties(const Widget* source) override;

    Texture* texture_ = nullptr;
    Rect rect_;
    // While false, rect_ is ignored and the whole texture is drawn.
    bool hasRect_ = false;
    PictureFill fill_;
};

}  // namespace engine::ui
