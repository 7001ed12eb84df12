#pragma once

namespace engine {
class Node;
class Sprite;
namespace ui {
class Button;
class Text;
class ImageView;
}  // namespace ui
}  // namespace engine

// Grey copies of pictures and widgets for locked or unavailable items (BT.601 luma, alpha kept).
class PuritySpriteFactory {
  public:
    // Draws `node` in grey from now on; returns it.
    static engine::Node* generate(engine::Node* node);
    // New grey copies; the source is left as it is.
    static engine::Sprite* create(engine::Sprite* sprite);
    static engine::ui::Button* create(engine::ui::Button* button);
    static engine::ui::Text* create(engine::ui::Text* text);
    static engine::ui::ImageView* create(engine::ui::ImageView* image);
};
