#pragma once

#include "engine/scene/Geometry.h"

namespace engine {
class Node;
namespace ui {
class ListView;
}  // namespace ui
}  // namespace engine

// Refills a box's scrolling list from its layout's template list. begin() readies the template
// (stencil-clipped, hidden and empty, the panel's "mask1" and "mask2" raised to `maskZ`), drops
// the previous copy and puts a fresh clone of the template into the panel in its place;
// restore() puts the new list where the previous copy was scrolled to once the items are in.
class ListRefill {
  public:
    // The new list (also stored in `list`), or null without a panel or a template list.
    engine::ui::ListView* begin(engine::Node* panel, engine::ui::ListView* source,
                                engine::ui::ListView*& list, int maskZ);
    void restore(engine::ui::ListView* list) const;

  private:
    bool keepScroll_ = false;
    engine::Vec2 scroll_;
};
