/*
 * Draws whole pictures, rectangles of pictures and nine-slice pictures, and manages the textures
 * behind them. Both node classes hold one reference to their texture, swap it by retaining the new
 * one before releasing the old, and release it in the destructor. File names are turned into
 * textures by the TextureCache, after which the texture versions of the same methods do the work.
 * Drawing ends in drawTextureQuad(), which picks the grey copy when the state asks for it;
 * drawNineSlice() calls it once for each visible piece. Picture rows count downwards while quads
 * count upwards, so the vertical order is turned round in the nine-slice tables.
 */
#include "engine/scene/Sprite.h"

#include <cmath>

#include "engine/renderer/Texture.h"

namespace engine {

void drawTextureQuad(Renderer& renderer, const DrawState& state, Texture* texture,
                     const TextureRect& src, const Rect& quad) {
    if (texture == nullptr) {
        return;
    }
    Texture* shown = state.grey ? texture->getGreyCopy() : texture;
    renderer.drawTexture(shown, src, quad, state.transform, state.color, state.opacity);
}

void drawNineSlice(Renderer& renderer, const DrawState& state, Texture* texture, float left,
                   float top, float right, float bottom, const Rect& quad) {
    if (texture == nullptr) {
        return;
    }
    const auto tw = static_cast<float>(texture->getPixelsWide());
    const auto th = static_cast<float>(texture->getPixelsHigh());
    // Insets larger than the picture or the quad are shrunk in proportion.
    left = std::clamp(left, 0.0f, tw);
    // The left inset is served first and the right one gets what remains: in a picture 100 wide,
    // insets of 70 and 50 become 70 and 30. Top and bottom work the same way, so the middle piece
    // never has a negative size.
    right = std::clamp(right, 0.0f, tw - left);
    top = std::clamp(top, 0.0f, th);
    bottom = std::clamp(bottom, 0.0f, th - top);
    float sx = 1;
    float sy = 1;
    // When the caps alone are wider than the quad, both are scaled by one factor. Insets of 40 and
    // 20 in a quad 30 wide give sx = 0.5, so the caps take 20 and 10 and the middle column has no
    // width left.
    if (left + right > quad.size.width && left + right > 0) {
        sx = quad.size.width / (left + right);
    }
    if (top + bottom > quad.size.height && top + bottom > 0) {
        sy = quad.size.height / (top + bottom);
    }
    const float xs[4] = {0, left, tw - right, tw};
    const float ys[4] = {0, top, th - bottom, th};  // picture rows, top down
    const float qx[4] = {quad.getMinX(), quad.getMinX() + left * sx, quad.getMaxX() - right * sx,
                         quad.getMaxX()};
    // These run from the top edge down, so that index `row` means the same band here as in `ys`.
    const float qy[4] = {quad.getMaxY(), quad.getMaxY() - top * sy, quad.getMinY() + bottom * sy,
                         quad.getMinY()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const TextureRect src{static_cast<int>(std::lround(xs[col])),
                                  static_cast<int>(std::lround(ys[row])),
                                  static_cast<int>(std::lround(xs[col + 1] - xs[col])),
                                  static_cast<int>(std::lround(ys[row + 1] - ys[row]))};
            // The lower edge of a band is the next entry, qy[row + 1], because the values descend;
            // the height therefore comes out positive.
            const Rect dst{qx[col], qy[row + 1], qx[col + 1] - qx[col], qy[row] - qy[row + 1]};
            // Zero insets and a collapsed middle give empty pieces, which are skipped.
            if (src.w <= 0 || src.h <= 0 || dst.size.width <= 0 || dst.size.height <= 0) {
                continue;
            }
            drawTextureQuad(renderer, state, texture, src, dst);
        }
    }
}

// ---- Sprite

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    // Starts with no texture and an empty rectangle; draw() does nothing until a texture is set.
    sprite->initWithTexture(nullptr, {});
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& file) {
    return createWithTexture(TextureCache::getInstance()->addImage(file));
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance()->addImage(file), rect);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    // Without a texture the rectangle stays empty, and so does the content size.
    Rect rect;
    if (texture != nullptr) {
        rect.size = texture->getContentSize();
    }
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    sprite->initWithTexture(texture, rect);
    sprite->autorelease();
    return sprite;
}

Sprite::~Sprite() {
    if (texture_ != nullptr) {
        texture_->release();
    }
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    anchorPoint_ = {0.5f, 0.5f};
    // Retaining first matters when the same texture comes back with another rectangle: releasing
    // first could drop its last reference.
    if (texture != nullptr) {
        texture->retain();
    }
    if (texture_ != nullptr) {
        texture_->release();
    }
    texture_ = texture;
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(const std::string& file) {
    setTexture(TextureCache::getInstance()->addImage(file));
}

void Sprite::setTexture(Texture* texture) {
    changed();
    // Setting the current texture again leaves the rectangle alone, so a part chosen with
    // setTextureRect() stays selected. A different texture is shown whole.
    if (texture == texture_) {
        return;
    }
    Rect rect;
    if (texture != nullptr) {
        rect.size = texture->getContentSize();
    }
    initWithTexture(texture, rect);
}

void Sprite::setTextureRect(const Rect& rect) {
    changed();
    rect_ = rect;
    // The node's size follows the rectangle, so choosing another part of the picture also resizes
    // the sprite.
    setContentSize(rect.size);
}

// Each value is rounded to the nearest pixel rather than cut off: 10.6 becomes 11.
TextureRect Sprite::pixelRect() const {
    return {static_cast<int>(std::lround(rect_.origin.x)),
            static_cast<int>(std::lround(rect_.origin.y)),
            static_cast<int>(std::lround(rect_.size.width)),
            static_cast<int>(std::lround(rect_.size.height))};
}

void Sprite::draw(Renderer& renderer, const DrawState& state) {
    if (texture_ == nullptr) {
        return;
    }
    Rect quad = getContentRect();
    if (flipX_) {
        // A flip starts the quad at the far edge and gives it a negative size: 40 wide runs from
        // 40 back to 0. This counts on the content rectangle starting at 0. The node's own size
        // and transform are untouched.
        quad = {quad.size.width, quad.origin.y, -quad.size.width, quad.size.height};
    }
    if (flipY_) {
        quad = {quad.origin.x, quad.size.height, quad.size.width, -quad.size.height};
    }
    drawTextureQuad(renderer, state, texture_, pixelRect(), quad);
}

// ---- Scale9Sprite

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return createWithTexture(TextureCache::getInstance()->addImage(file));
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, float left, float top, float right,
                                   float bottom) {
    Scale9Sprite* sprite = create(file);
    sprite->setCapInsets(left, top, right, bottom);
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture* texture) {
    auto* sprite = new Scale9Sprite();
    sprite->anchorPoint_ = {0.5f, 0.5f};
    sprite->setTexture(texture);
    sprite->autorelease();
    return sprite;
}

Scale9Sprite::~Scale9Sprite() {
    if (texture_ != nullptr) {
        texture_->release();
    }
}

void Scale9Sprite::setTexture(Texture* texture) {
    if (texture != nullptr) {
        texture->retain();
    }
    if (texture_ != nullptr) {
        texture_->release();
    }
    texture_ = texture;
    // The picture's size is only a default for a sprite that has no size yet. A size set earlier
    // survives a change of texture.
    if (texture != nullptr && contentSize_ == Size{}) {
        setContentSize(texture->getContentSize());
    }
}

void Scale9Sprite::setTexture(const std::string& file) {
    setTexture(TextureCache::getInstance()->addImage(file));
}

void Scale9Sprite::setCapInsets(float left, float top, float right, float bottom) {
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

// The copy first takes the new texture's size and is then given this sprite's size, so a texture
// of other dimensions still fills the same area. Insets, anchor, position and scale are carried
// over too; the copy is autoreleased and not attached to a parent here.
Scale9Sprite* Scale9Sprite::cloneWithTexture(Texture* texture) const {
    Scale9Sprite* copy = createWithTexture(texture);
    copy->setCapInsets(left_, top_, right_, bottom_);
    copy->setContentSize(contentSize_);
    copy->setAnchorPoint(anchorPoint_);
    copy->setPosition(position_);
    copy->setScale(scaleX_, scaleY_);
    return copy;
}

void Scale9Sprite::draw(Renderer& renderer, const DrawState& state) {
    // The insets are stored as given and limited at each draw, since the limits depend on the
    // current texture and content size.
    drawNineSlice(renderer, state, texture_, left_, top_, right_, bottom_, getContentRect());
}

}  // namespace engine
