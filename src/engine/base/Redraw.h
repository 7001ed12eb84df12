#pragma once

namespace engine {

// Whether the picture may differ from the last one drawn. Anything that changes what a shown
// node looks like marks it (the nodes' setters, a scene change, a touch, a window uncovered);
// a frame loop asks Stage::needsRedraw() and drawing clears it. One flag for the whole stage:
// any frame loop (the window's, a browser's per-frame callback) decides from it alone whether
// to draw or to wait.
class Redraw {
  public:
    static void mark() { pending_ = true; }
    static bool isPending() { return pending_; }
    static void drawn() { pending_ = false; }

  private:
    static inline bool pending_ = true;
};

}  // namespace engine
