#pragma once

#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;

// A picture, or a rectangle of one. A missing file draws the placeholder picture (and is
// logged once by the texture cache).
class Sprite : public Node {
  public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    // `rect` in pixels of the picture, origin top-left.
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    ~Sprite() override;

    bool initWithTexture(Texture* texture, const Rect& rect);
    void setTexture(const std::string& file);
    // Keeps the content size to the texture (or `rect`) size.
    void setTexture(Texture* texture);
    void setTextureRect(const Rect& rect);
    Texture* getTexture() const { return texture_; }
    const Rect& getTextureRect() const { return rect_; }
    void setFlippedX(bool flipped) {
        flipX_ = flipped;
        changed();
    }
    void setFlippedY(bool flipped) {
        flipY_ = flipped;
        changed();
    }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    Sprite() = default;
    TextureRect pixelRect() const;

    Texture* texture_ = nullptr;
    Rect rect_;
    bool flipX_ = false;
    bool flipY_ = false;
};

// A picture cut in nine by its cap insets: the corners keep their size, the edges stretch along
// one axis and the centre along both, so the sprite can take any content size.
class Scale9Sprite : public Node {
  public:
    static Scale9Sprite* create(const std::string& file);
    // Insets in pixels of the picture: left, top, right, bottom.
    static Scale9Sprite* create(const std::string& file, float left, float top, float right,
                                float bottom);
    static Scale9Sprite* createWithTexture(Texture* texture);
    ~Scale9Sprite() override;

    void setTexture(Texture* texture);
    void setTexture(const std::string& file);
    Texture* getTexture() const { return texture_; }
    void setCapInsets(float left, float top, float right, float bottom);
    float getInsetLeft() const { return left_; }
    float getInsetTop() const { return top_; }
    float getInsetRight() const { return right_; }
    float getInsetBottom() const { return bottom_; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    // A nine-slice of another texture with the same insets and size (used for grey copies).
    Scale9Sprite* cloneWithTexture(Texture* texture) const;

    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    Scale9Sprite() = default;
    Texture* texture_ = nullptr;
    float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// Draws a texture through the renderer with a node's state (shared by the widgets).
void drawTextureQuad(Renderer& renderer, const DrawState& state, Texture* texture,
                     const TextureRect& src, const Rect& quad);
void drawNineSlice(Renderer& renderer, const DrawState& state, Texture* texture, float left,
                   float top, float right, float bottom, const Rect& quad);

}  // namespace engine
