#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Geometry.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

// A picture for the renderer. Its pixels (ARGB8888) are held in memory only until the renderer's
// texture is made from them on first draw, so pictures can be loaded before any view exists.
// A picture that can make its pixels again (a file read again, a line of text set again) then
// lets them go and makes them whenever they are wanted later: a new renderer, a grey copy, a
// look at one pixel. A picture given as bare pixels (the placeholder, a test's picture) has
// nothing to make them from and keeps them for as long as it lives; so does one told to
// (keepPixels). Grey and scaled variants are derived once and cached with the texture.
class Texture : public Ref {
  public:
    // Takes ownership of `surface` (converted to ARGB8888 when needed). Null on failure.
    static Texture* createWithSurface(SDL_Surface* surface, const std::string& name = "");
    // Pixels that can be made again: `make` gives them now, and again whenever they are wanted
    // after the renderer took them (the caller frees what it gives). Null when it gives none now.
    using PixelSource = std::function<SDL_Surface*()>;
    static Texture* createWithSource(PixelSource make, const std::string& name);
    // The PNG file at `path` (a full path), kept under `name`. Null when it is not a whole
    // picture (one log line when its bytes are not a PNG that fits in them).
    static Texture* createWithFile(const std::string& path, const std::string& name);
    ~Texture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const {
        return {static_cast<float>(width_), static_cast<float>(height_)};
    }
    const std::string& getName() const { return name_; }
    bool isPlaceholder() const { return placeholder_; }
    void setPlaceholder(bool placeholder) { placeholder_ = placeholder; }
    // Every pixel fully opaque (found whenever the pixels are set): drawn at full opacity, such
    // a picture replaces whatever lies below it.
    bool isOpaque() const { return opaque_; }
    // Tells this picture's pixels apart from every other picture's, and from its own before
    // updateSurface: two draws of the same serial copy the same pixels. Never reused.
    std::uint64_t getSerial() const { return serial_; }

    // The pixels held in memory: a picture's given as bare pixels or told to keep them, any
    // picture's before its first draw; null otherwise (copyPixels makes them again).
    SDL_Surface* getSurface() const { return surface_; }
    // A copy of the pixels for the caller to free: the held ones, or made again from their
    // source (and greyed for a grey copy). Null when they cannot be had.
    SDL_Surface* copyPixels() const;
    // Holds the pixels from now on, read again if they were let go: for pictures whose pixels
    // are copied on the CPU (a bitmap font's page, whose glyphs make every line of its text).
    void keepPixels();

    // The renderer's texture, created on demand. Textures of a renderer die with it: the view
    // bumps the epoch whenever its renderer is made or destroyed, and stale handles are dropped.
    SDL_Texture* getSDLTexture(SDL_Renderer* renderer);
    static void bumpRendererEpoch() { ++rendererEpoch_; }

    // A copy of the pixel rectangle (x, y, w, h) scaled to (dw, dh) with linear filtering,
    // drawn by the renderer from its own texture into a texture of that size, made once and kept
    // (a few per texture): on the software renderer a plain copy is several times cheaper than
    // a scaled one. Null when it cannot be made.
    SDL_Texture* getScaledSDLTexture(SDL_Renderer* renderer, int x, int y, int w, int h, int dw,
                                     int dh);

    // The same picture in grey (luma 0.299, 0.587, 0.114; alpha kept); made on first use.
    Texture* getGreyCopy();

    // Replaces the pixels (for example, a label whose text changed); held from then on.
    void updateSurface(SDL_Surface* surface);

    // The straight (unscaled) colour at pixel (x, y), origin top-left; transparent outside.
    Color4B getPixel(int x, int y) const;

  private:
    Texture() = default;
    void dropSDLTexture();
    void adopt(SDL_Surface* surface);

    SDL_Surface* surface_ = nullptr;
    // Where the pixels come from again once the renderer took them. Empty for a picture given
    // as bare pixels, which therefore holds them.
    PixelSource source_;
    bool keep_ = false;
    SDL_Texture* sdlTexture_ = nullptr;
    unsigned epoch_ = 0;
    struct Scaled {
        int x, y, w, h, dw, dh;
        SDL_Texture* texture;
        unsigned epoch;
    };
    std::vector<Scaled> scaled_;
    static inline unsigned rendererEpoch_ = 1;
    Texture* grey_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::string name_;
    bool placeholder_ = false;
    bool opaque_ = false;
    static inline std::uint64_t serials_ = 0;
    std::uint64_t serial_ = ++serials_;
};

// Pictures by resource name, loaded once through the search paths.
class TextureCache {
  public:
    static TextureCache* getInstance();

    // A missing or unreadable picture gives a visible placeholder (magenta and black squares)
    // and one log line per name; never null.
    Texture* addImage(const std::string& name);
    // Null when the picture cannot be read; logs nothing.
    Texture* findImage(const std::string& name);
    // Starts reading and decoding the picture on a thread of its own, so that the first
    // findImage of it (on the main thread, as always) only waits for what is left: the splash
    // is read while the window opens. A name already loaded or not found is left alone.
    void prefetch(const std::string& name);
    // Keeps `texture` under `name` (retained).
    void addTexture(const std::string& name, Texture* texture);
    void removeTextureForKey(const std::string& name);
    // Drops every picture not used elsewhere (tests between cases).
    void removeAllTextures();

    static Texture* createPlaceholder();

  private:
    TextureCache() = default;
    ~TextureCache();
    std::map<std::string, Texture*> textures_;
    std::map<std::string, bool> reportedMissing_;
    struct Prefetch {
        std::string path;
        std::future<SDL_Surface*> pixels;
    };
    std::map<std::string, Prefetch> prefetched_;
};

}  // namespace engine
