#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/scene/Geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture;

// Pixel rectangle of a texture, origin top-left.
struct TextureRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The drawing context of one frame. Nodes hand it quads in their own space together with their
// node-to-design transform; it maps design space to the view's pixels, drops what lies outside
// the visible area (or the current clip) and picks the cheapest SDL call for the quad: a plain
// copy, a rotated or mirrored copy, or a textured triangle pair for skewed transforms.
//
// The draws are kept in order and handed to SDL by flush(): a draw whose every pixel is covered
// by opaque pictures or fills drawn after it (a full-screen sky behind a tower's floors) is left
// out, which changes no pixel of the frame, on every renderer kind. flushChanges() draws only
// where the frame differs from the one drawn before into the same kept target.
class Renderer {
  public:
    Renderer(SDL_Renderer* renderer, const Affine& designToPixel, int pixelsWide, int pixelsHigh,
             bool software);

    SDL_Renderer* getSDLRenderer() const { return renderer_; }
    const Affine& getDesignToPixel() const { return designToPixel_; }

    // Draws `src` of `texture` stretched over the node-space rectangle `quad` (bottom-left origin).
    void drawTexture(Texture* texture, const TextureRect& src, const Rect& quad,
                     const Affine& nodeToWorld, Color3B color, std::uint8_t opacity);
    void fillRect(const Rect& quad, const Affine& nodeToWorld, Color4B color);
    // Fills the whole frame (or target) with `color`, unclipped: the first draw of a frame,
    // left out like any other when opaque draws above cover the frame.
    void clear(Color4B color);
    // A triangle fan (fan[0] is the centre) cut out of `src` stretched over `quad`: texture
    // coordinates follow from where each node-space point lies in `quad`.
    void drawFan(Texture* texture, const TextureRect& src, const Rect& quad,
                 const std::vector<Vec2>& fan, const Affine& nodeToWorld, Color3B color,
                 std::uint8_t opacity);

    // Scissor clipping in design space; clips nest by intersection.
    void pushClip(const Rect& nodeRect, const Affine& nodeToWorld);
    // The same with a rectangle of frame pixels (x0, y0 top-left, x1, y1 bottom-right).
    void pushPixelClip(float x0, float y0, float x1, float y1);
    void popClip();
    // The pixel rectangle a node-space rectangle covers (its bounds).
    Rect pixelBounds(const Rect& nodeRect, const Affine& nodeToWorld) const;

    // While drawing a stencil, what counts is where something is drawn, not how it looks:
    // Shape draws every quad as solid white whatever its picture or opacity (any drawn pixel
    // counts); Alpha draws pictures with their own alpha at full opacity (for thresholds).
    enum class StencilMode { None, Shape, Alpha };
    void setStencilMode(StencilMode mode) { stencil_ = mode; }
    StencilMode getStencilMode() const { return stencil_; }

    // True when the node-space rectangle under `nodeToWorld` touches the drawable area.
    bool isOnScreen(const Rect& quad, const Affine& nodeToWorld) const;

    // Redirects drawing into `target` (an SDL render target of the frame's size) or back to the
    // frame when null. Used by stencil clipping.
    void setTarget(SDL_Texture* target);
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }

    // Hands the draws kept so far to SDL, in order, leaving out those hidden under later
    // opaque ones. Whoever draws with SDL directly (or reads the pixels back) flushes first.
    void flush();

    struct FrameRecord;
    // Ends a frame drawn into a target that still holds the frame `last` records: compares the
    // kept draws with that frame's, draws them only inside the rectangles where the two differ
    // (each changed, added or removed draw's pixels, old and new) and records this frame in
    // `last`. Draws everything when `last` records nothing or this frame was flushed before
    // (a stencil drew by itself). Returns whether any pixel may have changed.
    // A frame that is drawn whole calls `beforeWhole` first (unless a stencil drew already),
    // which may set another target for it (the window: Stage); `stalePixels` says the target
    // does not hold the frame `last` records (its draws still do), so a frame that would be
    // drawn in part is drawn whole into it instead.
    bool flushChanges(FrameRecord& last, bool stalePixels = false,
                      const std::function<void()>& beforeWhole = {});

    // Frames draw every kept draw, hidden or not, while this is off (for comparing frames).
    static void setHiddenSkipped(bool skipped) { skipHidden_ = skipped; }
    static bool isHiddenSkipped() { return skipHidden_; }

    // Whole frame pixels, x0 and y0 inside, x1 and y1 just outside.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    // One kept draw: a copy of a picture (from its copy scaled to the drawn size when the size
    // differs from the picture's), a rotated or mirrored copy, a fill, or textured triangles.
    struct Draw {
        enum class Kind : std::uint8_t { Copy, CopyEx, Fill, Triangles };
        Kind kind = Kind::Copy;
        bool mirrored = false;
        bool blend = true;           // fills: blended (else they replace)
        Texture* texture = nullptr;  // null for fills and untextured triangles
        std::uint64_t serial = 0;    // the texture's (Texture::getSerial), 0 without one
        TextureRect src;
        int scaledW = 0, scaledH = 0;      // software copies: the size drawn
        float x = 0, y = 0, w = 0, h = 0;  // where, in frame pixels
        float angle = 0;
        Color4B color;  // tint and opacity, or the fill's colour
        std::uint32_t first = 0, vertices = 0, firstIndex = 0, indices = 0;
        std::uint32_t clip = 0;  // index into clipStates_
        Box bounds;              // every pixel it may touch
        Box covered;             // the pixels it replaces, whatever lies below (may be empty)
        bool hidden = false;     // covered by later draws: left out
    };
    struct ClipState {
        bool on = false;
        int x = 0, y = 0, w = 0, h = 0;
    };
    struct Vertex {
        Vec2 at;
        Color4B color;
        Vec2 uv;
    };
    // The draws kept since the last flush, in order, with the clip each was made under and the
    // corners of the triangles: for a caller that looks at a frame instead of drawing it (the
    // benchmark draws the same pictures with plain SDL). discard() drops them undrawn.
    const std::vector<Draw>& getKept() const { return draws_; }
    const ClipState& getClipOf(const Draw& draw) const { return clipStates_[draw.clip]; }
    const std::vector<Vertex>& getKeptVertices() const { return vertices_; }
    const std::vector<int>& getKeptIndices() const { return indices_; }
    void discard();
    // Marks the kept draws hidden under opaque ones above them (Draw::hidden), when hidden
    // draws are left out at all: what the flushes do first, for a caller that looks at a frame.
    void markHidden();

    // A frame as drawn, kept to tell the next one's changes: its draws with their clips and
    // triangles. Its draws' texture pointers are never followed (the pictures may be gone);
    // the serials tell pictures apart.
    struct FrameRecord {
        std::vector<Draw> draws;
        std::vector<ClipState> clips;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        bool valid = false;
    };
    // The rectangles the last flushChanges() drew (the whole frame when it drew everything).
    const std::vector<Box>& getChangedBoxes() const { return changed_; }

    unsigned getDrawCalls() const { return drawCalls_; }
    unsigned getCulled() const { return culled_; }
    // Draws left out because later opaque ones covered them.
    unsigned getHidden() const { return hidden_; }

  private:
    struct PixelQuad {
        Vec2 p[4];  // bottom-left, bottom-right, top-right, top-left in pixels (y down)
        float minX, minY, maxX, maxY;
    };
    PixelQuad project(const Rect& quad, const Affine& nodeToWorld) const;
    bool visible(const PixelQuad& q) const;
    void applyClip();
    // The clip as SDL is to be handed it now, and the box of the frame it leaves.
    ClipState clipState() const;
    Box drawable() const;
    void setSDLClip(const ClipState& clip);
    // Keeps a draw touching no pixel outside `bounds` (cut to the drawable box); `covers` when
    // it replaces every pixel there.
    void keep(Draw draw, Box bounds, bool covers);
    // The same for a quad a graphics card draws: it replaces (when `opaque`) the pixels whose
    // centres lie inside the rectangle (x0, y0)-(x1, y1), the rasterisation rule of OpenGL.
    void keepCentred(Draw draw, float x0, float y0, float x1, float y1, bool opaque);
    // Draws every kept draw that is not hidden, each under its clip cut to `box` (the whole
    // frame when null).
    void runAll(const Box* box);
    // Whether `mine` of this frame draws the very pixels `old` of the frame `last` drew.
    bool sameAs(const Draw& mine, const Draw& old, const FrameRecord& last) const;
    void record(FrameRecord& last);
    // The software renderer's copy of an upright, unmirrored quad of `draw`'s size around
    // `centre`, kept at whole pixels; false when it has to be stretched by SDL instead.
    bool keepPixelCopy(Draw& draw, Vec2 centre, bool opaque);
    void keepTriangles(Texture* texture, const Vertex* vertices, int count, const int* indices,
                       int indexCount, const PixelQuad& q, bool blend);
    void run(const Draw& draw);
    // Whether every pixel of `box` is covered already, and covering it (rows of `words` words).
    bool allCovered(const Box& box, int words) const;
    void cover(const Box& box, int words);
    static Box outer(float x0, float y0, float x1, float y1);
    // Sets the tint and opacity `texture` is copied with.
    static void setLooks(SDL_Texture* texture, Color4B looks);

    SDL_Renderer* renderer_;
    Affine designToPixel_;
    int pixelsWide_;
    int pixelsHigh_;
    bool software_;
    struct Clip {
        float x0, y0, x1, y1;
    };
    std::vector<Clip> clips_;
    std::vector<ClipState> clipStates_;  // the clips the kept draws were made under
    std::uint32_t clip_ = 0;             // the one in force now
    std::vector<Draw> draws_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<std::uint64_t> covered_;  // while flushing: the pixels opaque draws cover
    std::vector<Box> changed_;
    bool flushedEarly_ = false;  // the frame was flushed before its end
    static inline bool skipHidden_ = true;
    unsigned hidden_ = 0;
    StencilMode stencil_ = StencilMode::None;
    void fillQuad(const PixelQuad& q, Color4B color);
    unsigned drawCalls_ = 0;
    unsigned culled_ = 0;
};

}  // namespace engine
