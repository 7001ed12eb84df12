/*
 * Decodes PNG files into ARGB8888 surfaces, wraps them in reference-counted textures and keeps
 * named ones in a cache. Pixels go from a source function to `surface_`, then to an SDL texture on
 * the first getSDLTexture(), after which the surface is freed if the source can make it again and
 * keepPixels() was not called. SDL textures carry the renderer epoch they were made in; one from
 * another epoch went away with its renderer, so it is neither used nor destroyed. The cache holds
 * a reference to each entry, and prefetch() lets another thread decode a picture before
 * findImage() collects it.
 */
#include "engine/renderer/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Takes ownership of `surface`: it comes back unchanged or is freed after conversion, so callers
// go on with the returned pointer only. Null means no input or a failed conversion.
SDL_Surface* toArgb(SDL_Surface* surface) {
    if (surface == nullptr) {
        return nullptr;
    }
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        return surface;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

// A PNG whose chunks claim more bytes than the file holds makes the image library read (and
// checksum) the missing gigabytes one short read at a time; such a file is refused up front, and
// so is anything that is not a PNG.
bool pngChunksFit(const Data& bytes) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const unsigned char* data = bytes.getBytes();
    const std::size_t size = bytes.getSize();
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        return false;
    }
    std::size_t at = 8;
    // The smallest chunk has 12 bytes (length, type, checksum, no data). This condition also keeps
    // `size - at - 12` below from wrapping around.
    while (at + 12 <= size) {
        // PNG lengths are big-endian: 00 00 00 0D reads as 13.
        const std::uint32_t length = (std::uint32_t{data[at]} << 24) |
                                     (std::uint32_t{data[at + 1]} << 16) |
                                     (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
        // Length, type, data, checksum.
        if (length > size - at - 12) {
            return false;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
            return true;
        }
        // A 13-byte header chunk at offset 8 leads to the next one at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    // The bytes ran out before an IEND chunk, so the file is cut short.
    return false;
}

// The picture in the PNG file at `path` as ARGB8888 pixels; null when it cannot be read.
SDL_Surface* decodePng(const Data& bytes, const std::string& name) {
    if (bytes.isNull() || !pngChunksFit(bytes)) {
        log("Texture: \"%s\" is not a whole picture", name.c_str());
        return nullptr;
    }
    // The stream reads straight from `bytes` without copying, so `bytes` has to outlive the
    // decoding.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.getBytes(), static_cast<int>(bytes.getSize()));
    // Every picture of the game is a PNG; other formats' loaders are not offered bytes from
    // outside (one of them asks for gigabytes on a few hundred bytes of header).
    SDL_Surface* surface = stream != nullptr ? IMG_LoadPNG_RW(stream) : nullptr;
    if (stream != nullptr) {
        SDL_RWclose(stream);
    }
    return toArgb(surface);
}

SDL_Surface* readPng(const std::string& path, const std::string& name) {
    return decodePng(FileUtils::getInstance()->getDataFromFile(path), name);
}

#ifndef __EMSCRIPTEN__
// The same off the main thread: the file read directly, not through the file layer's state.
SDL_Surface* readPngOnAThread(const std::string& path, const std::string& name) {
    // A file that cannot be opened gives no bytes, which decodePng() refuses as too short.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return decodePng(Data(std::move(bytes)), name);
}
#endif

// Greys ARGB8888 pixels in place by weighted brightness and keeps their alpha. Pure red (255, 0,
// 0) gives 76.245, plus 0.5 for rounding, cut to 76 in all three channels.
void toGrey(SDL_Surface* surface) {
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const Uint32 p = row[x];
            const float r = static_cast<float>((p >> 16) & 0xFF);
            const float g = static_cast<float>((p >> 8) & 0xFF);
            const float b = static_cast<float>(p & 0xFF);
            auto grey = static_cast<Uint32>(0.299f * r + 0.587f * g + 0.114f * b + 0.5f);
            // A value above 255 would spill into the neighbouring channel when shifted.
            grey = std::min<Uint32>(grey, 255);
            row[x] = (p & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
        }
    }
    SDL_UnlockSurface(surface);
}

// Reads one ARGB8888 pixel. A null surface or a point outside it gives transparent black, which
// getPixel() relies on when the pixels cannot be made again.
Color4B pixelAt(const SDL_Surface* surface, int x, int y) {
    if (surface == nullptr || x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        return {0, 0, 0, 0};
    }
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                      y * surface->pitch);
    const Uint32 p = row[x];
    return {static_cast<Uint8>((p >> 16) & 0xFF), static_cast<Uint8>((p >> 8) & 0xFF),
            static_cast<Uint8>(p & 0xFF), static_cast<Uint8>(p >> 24)};
}

// The most scaled copies one texture keeps; making another drops the one made first, however
// recently it was used.
constexpr std::size_t kScaledCopies = 6;

// True when every pixel of an ARGB8888 surface has full alpha.
bool allOpaque(SDL_Surface* surface) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    bool opaque = true;
    for (int y = 0; y < surface->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        // ANDs a row's pixels together, so a single alpha of 0xFE leaves 0xFE000000 and fails the
        // test. Colour bits start at zero and stay there.
        Uint32 all = 0xFF000000u;
        for (int x = 0; x < surface->w; ++x) {
            all &= row[x];
        }
        opaque = all == 0xFF000000u;
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    return opaque;
}

}  // namespace

// Takes over `surface`, even on failure. The result is autoreleased: a caller that wants to keep
// it must retain it.
Texture* Texture::createWithSurface(SDL_Surface* surface, const std::string& name) {
    surface = toArgb(surface);
    if (surface == nullptr) {
        return nullptr;
    }
    auto* texture = new Texture();
    texture->adopt(surface);
    texture->name_ = name;
    texture->autorelease();
    return texture;
}

// Runs `make` at once for the first pixels, then keeps it to make them again later. It must
// therefore give a new surface, owned by the caller, on each call.
Texture* Texture::createWithSource(PixelSource make, const std::string& name) {
    Texture* texture = createWithSurface(make(), name);
    if (texture != nullptr) {
        texture->source_ = std::move(make);
    }
    return texture;
}

Texture* Texture::createWithFile(const std::string& path, const std::string& name) {
    return createWithSource([path, name] { return readPng(path, name); }, name);
}

// Takes ownership of an ARGB8888 surface without freeing an earlier one, so `surface_` must be
// null or already freed. The size and opacity stored here stay valid after the surface itself is
// let go.
void Texture::adopt(SDL_Surface* surface) {
    surface_ = surface;
    opaque_ = allOpaque(surface);
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    width_ = surface->w;
    height_ = surface->h;
}

Texture::~Texture() {
    dropSDLTexture();
    if (surface_ != nullptr) {
        SDL_FreeSurface(surface_);
    }
    if (grey_ != nullptr) {
        grey_->release();
    }
}

// The caller owns the result and frees it. Without a surface the source runs again, which for a
// file means reading and decoding it; null when there is no source or it fails.
SDL_Surface* Texture::copyPixels() const {
    if (surface_ != nullptr) {
        return SDL_DuplicateSurface(surface_);
    }
    return source_ ? toArgb(source_()) : nullptr;
}

// Stops getSDLTexture() from freeing the surface, and brings the pixels back if that has happened
// already.
void Texture::keepPixels() {
    keep_ = true;
    if (surface_ == nullptr) {
        if (SDL_Surface* pixels = copyPixels()) {
            adopt(pixels);
        }
    }
}

// Returns the source rectangle scaled to `dw` x `dh`, made once per combination of rectangle and
// size. The texture stays owned by this object and may be destroyed when a later call needs its
// slot; null means no copy could be made.
SDL_Texture* Texture::getScaledSDLTexture(SDL_Renderer* renderer, int x, int y, int w, int h,
                                          int dw, int dh) {
    for (auto it = scaled_.begin(); it != scaled_.end(); ++it) {
        if (it->x == x && it->y == y && it->w == w && it->h == h && it->dw == dw && it->dh == dh) {
            if (it->epoch == rendererEpoch_) {
                return it->texture;
            }
            scaled_.erase(it);  // its renderer is gone, and the texture with it
            // The erase invalidated `it`, so the loop must end here. No second match exists, since
            // an entry is added only after a miss.
            break;
        }
    }
    // At four bytes a pixel, the largest copy allowed, 4096 x 4096, already takes 64 MiB.
    if (dw <= 0 || dh <= 0 || dw > 4096 || dh > 4096) {
        return nullptr;
    }
    SDL_Texture* source = getSDLTexture(renderer);
    if (source == nullptr) {
        return nullptr;
    }
    SDL_Texture* made =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, dw, dh);
    if (made == nullptr) {
        return nullptr;
    }
    // A straight copy (no blending, no tint) with linear filtering into the new texture; the
    // frame's target and clip are put back afterwards. Switching targets first runs what the
    // frame queued, so its earlier draws of this picture keep their own filtering.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(renderer, &clip);
    // Asked separately so that a clip that was off is restored with null, not as an empty
    // rectangle.
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    bool drawn = SDL_SetRenderTarget(renderer, made) == 0;
    SDL_ScaleMode filtering = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(source, &filtering);
    if (drawn) {
        SDL_SetTextureScaleMode(source, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        const SDL_Rect src{x, y, w, h};
        drawn = SDL_RenderCopy(renderer, source, &src, nullptr) == 0;
    }
    // Runs after a failed draw too, so the frame goes on with its own target and clip. The
    // source's tint and opacity stay at 255 and have to be set again before its next tinted copy.
    SDL_SetRenderTarget(renderer, previous);
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    SDL_SetTextureScaleMode(source, filtering);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    if (!drawn) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    if (scaled_.size() >= kScaledCopies) {
        // A copy from an earlier epoch was destroyed with its renderer; destroying it again would
        // touch freed memory.
        if (scaled_.front().epoch == rendererEpoch_) {
            SDL_DestroyTexture(scaled_.front().texture);
        }
        scaled_.erase(scaled_.begin());
    }
    scaled_.push_back({x, y, w, h, dw, dh, made, rendererEpoch_});
    return made;
}

// Lets go of what the renderer holds, for the grey copy as well. The surface and source stay, so
// the next getSDLTexture() can build it again.
void Texture::dropSDLTexture() {
    for (Scaled& s : scaled_) {
        if (s.epoch == rendererEpoch_) {
            SDL_DestroyTexture(s.texture);
        }
    }
    scaled_.clear();
    if (sdlTexture_ != nullptr && epoch_ == rendererEpoch_) {
        SDL_DestroyTexture(sdlTexture_);
    }
    sdlTexture_ = nullptr;
    if (grey_ != nullptr) {
        grey_->dropSDLTexture();
    }
}

SDL_Texture* Texture::getSDLTexture(SDL_Renderer* renderer) {
    if (sdlTexture_ != nullptr && epoch_ == rendererEpoch_) {
        return sdlTexture_;
    }
    sdlTexture_ = nullptr;  // made by a renderer that is gone, and gone with it
    if (renderer == nullptr) {
        return nullptr;
    }
    if (surface_ == nullptr) {
        SDL_Surface* pixels = copyPixels();  // a new renderer: they are made again
        if (pixels == nullptr) {
            return nullptr;
        }
        adopt(pixels);
    }
    sdlTexture_ = SDL_CreateTextureFromSurface(renderer, surface_);
    epoch_ = rendererEpoch_;
    // On failure the surface is still held, so the next call can try again without running the
    // source.
    if (sdlTexture_ == nullptr) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(sdlTexture_, SDL_BLENDMODE_BLEND);
    // Pixels without a source could not be recovered for a new renderer, so those stay in memory.
    if (source_ && !keep_) {
        SDL_FreeSurface(surface_);  // the renderer holds them now; the source gives them again
        surface_ = nullptr;
    }
    return sdlTexture_;
}

// Replaces the picture and takes over `surface`; when that is null or cannot be converted, the old
// picture stays.
void Texture::updateSurface(SDL_Surface* surface) {
    surface = toArgb(surface);
    if (surface == nullptr) {
        return;
    }
    dropSDLTexture();
    if (surface_ != nullptr) {
        SDL_FreeSurface(surface_);
    }
    if (grey_ != nullptr) {
        grey_->release();
        grey_ = nullptr;
    }
    adopt(surface);
    // The old source would bring the former picture back with the next renderer.
    source_ = nullptr;
    // The object's address is unchanged, so the new serial is what tells a frame comparison that
    // the picture differs.
    serial_ = ++serials_;
}

// Makes the grey copy once and keeps it until the picture changes. If the pixels cannot be had,
// the coloured texture itself is returned and the next call tries again.
Texture* Texture::getGreyCopy() {
    if (grey_ != nullptr) {
        return grey_;
    }
    SDL_Surface* copy = copyPixels();
    if (copy == nullptr) {
        return this;
    }
    toGrey(copy);
    grey_ = createWithSurface(copy, name_ + "#grey");
    if (source_) {
        // Holds its own copy of the source, so the grey texture can make its pixels again even
        // after this one is gone.
        grey_->source_ = [make = source_] {
            SDL_Surface* pixels = toArgb(make());
            if (pixels != nullptr) {
                toGrey(pixels);
            }
            return pixels;
        };
    }
    // createWithSurface() returned it autoreleased; this reference is the one `grey_` owns.
    grey_->retain();
    return grey_;
}

Color4B Texture::getPixel(int x, int y) const {
    if (surface_ != nullptr) {
        return pixelAt(surface_, x, y);
    }
    // Checked before the whole picture is made again for a single pixel. Callers reading many
    // pixels should call keepPixels() first.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return {0, 0, 0, 0};
    }
    SDL_Surface* pixels = copyPixels();
    const Color4B colour = pixelAt(pixels, x, y);
    SDL_FreeSurface(pixels);
    return colour;
}

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

TextureCache::~TextureCache() {
    removeAllTextures();
}

Texture* TextureCache::createPlaceholder() {
    constexpr int kSide = 32;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_LockSurface(surface);
    for (int y = 0; y < kSide; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < kSide; ++x) {
            // Squares of 8 pixels: (0, 0) is magenta, (8, 0) black, (8, 8) magenta again.
            const bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
            row[x] = magenta ? 0xFFFF00FFu : 0xFF000000u;
        }
    }
    SDL_UnlockSurface(surface);
    Texture* texture = Texture::createWithSurface(surface, "#placeholder");
    if (texture != nullptr) {
        texture->setPlaceholder(true);
    }
    return texture;
}

Texture* TextureCache::findImage(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    auto it = textures_.find(name);
    // A placeholder does not count as found, so a file that turns up later replaces it through
    // addTexture() below.
    if (it != textures_.end() && !it->second->isPlaceholder()) {
        return it->second;
    }
    // Missing before (perhaps before the search paths were set): look again.
    const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty()) {
        return nullptr;
    }
    Texture* texture = nullptr;
    if (auto early = prefetched_.find(name); early != prefetched_.end()) {
        // Waits for the reading thread if it is still busy. Pixels read from another path than the
        // name now leads to are not used.
        SDL_Surface* ready = early->second.path == path ? early->second.pixels.get() : nullptr;
        prefetched_.erase(early);
        if (ready != nullptr) {
            // Its first pixels are the ones read early; later ones are read again as usual.
            auto first = std::make_shared<SDL_Surface*>(ready);
            // The pointer is shared because the source may be copied, for the grey copy for
            // instance: whichever copy runs first takes the surface, and none hands it out twice.
            texture = Texture::createWithSource(
                [first, path, name]() -> SDL_Surface* {
                    if (SDL_Surface* given = *first) {
                        *first = nullptr;
                        return given;
                    }
                    return readPng(path, name);
                },
                name);
        }
    }
    if (texture == nullptr) {
        texture = Texture::createWithFile(path, name);
    }
    if (texture == nullptr) {
        return nullptr;
    }
    addTexture(name, texture);
    return texture;
}

void TextureCache::prefetch(const std::string& name) {
#ifdef __EMSCRIPTEN__
    (void)name;  // the page has one thread: pictures are read when they are wanted
#else
    if (name.empty() || textures_.count(name) != 0 || prefetched_.count(name) != 0) {
        return;
    }
    // Resolved on the calling thread, since only reading and decoding move to the other one. The
    // maps have no lock, so that thread must not touch them.
    const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty()) {
        return;
    }
    prefetched_[name] = {path, std::async(std::launch::async, readPngOnAThread, path, name)};
#endif
}

// Falls back to a placeholder, so the result is null only if even that cannot be made.
Texture* TextureCache::addImage(const std::string& name) {
    if (Texture* found = findImage(name)) {
        return found;
    }
    // findImage() failed, so an entry still here is a placeholder from an earlier try.
    auto it = textures_.find(name);
    if (it != textures_.end()) {
        return it->second;
    }
    // Logged once per name until removeAllTextures(), even if the placeholder is removed and asked
    // for again.
    if (!reportedMissing_[name]) {
        reportedMissing_[name] = true;
        log("Texture: cannot load image \"%s\"; drawing a placeholder", name.c_str());
    }
    Texture* placeholder = createPlaceholder();
    addTexture(name, placeholder);
    return placeholder;
}

void TextureCache::addTexture(const std::string& name, Texture* texture) {
    if (texture == nullptr) {
        return;
    }
    // Retained before the old entry is released, so adding the same texture again under its name
    // cannot destroy it.
    texture->retain();
    auto it = textures_.find(name);
    if (it != textures_.end()) {
        it->second->release();
        it->second = texture;
    } else {
        textures_.emplace(name, texture);
    }
}

// Gives up the cache's reference only; a texture retained elsewhere lives on.
void TextureCache::removeTextureForKey(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) {
        it->second->release();
        textures_.erase(it);
    }
}

void TextureCache::removeAllTextures() {
    for (auto& [name, texture] : textures_) {
        texture->release();
    }
    textures_.clear();
    reportedMissing_.clear();
    for (auto& [name, early] : prefetched_) {
        // No texture owns these surfaces yet, so they are freed here, after waiting for any read
        // still running. A failed read gives null, which SDL_FreeSurface() ignores.
        SDL_FreeSurface(early.pixels.get());
    }
    prefetched_.clear();
}

}  // namespace engine
