/*
 * Owns a window or an off-screen surface together with its SDL renderer, maps design coordinates
 * to frame pixels, and turns SDL events into callbacks. A frame begins with clear() or
 * showTarget(), which both go through startFrame(), and ends with present(). updateScale() has to
 * follow each change of the frame or design size, because the conversions read the scale and
 * offsets it leaves behind. showTarget() prefers a direct OpenGL blit and falls back to an SDL
 * copy for good once the blit turns out not to work.
 */
#include "engine/platform/View.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>

#include <cstring>
#include <type_traits>

#include "engine/base/Log.h"
#include "engine/base/Redraw.h"
#include "engine/renderer/Texture.h"

namespace engine {

namespace {

// Mouse wheel notches become drags of this many pixels, in this many steps.
constexpr int kWheelPixels = 60;
constexpr int kWheelSteps = 4;

}  // namespace

// The first result is remembered, so a failed SDL_Init is not tried again. Missing PNG support is
// only logged and still counts as success.
bool initMedia() {
    static bool done = false;
    static bool ok = false;
    if (done) {
        return ok;
    }
    done = true;
    // No subsystem is started here; the functions that need a display start video themselves, so a
    // headless view works without one.
    if (SDL_Init(0) != 0) {
        log("View: SDL_Init failed: %s", SDL_GetError());
        return false;
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        log("View: IMG_Init failed: %s", IMG_GetError());
    }
    ok = true;
    return ok;
}

std::unique_ptr<View> View::createWindow(const std::string& title, int width, int height) {
    if (!initMedia()) {
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("View: no video: %s", SDL_GetError());
        return nullptr;
    }
    // From here on an early return destroys the view, and its destructor frees whichever of the
    // window and renderer already exist.
    std::unique_ptr<View> view(new View());
#ifdef __EMSCRIPTEN__
    // The page passes the canvas's size in device pixels already; SDL's high-density flag would
    // multiply it by the pixel ratio a second time.
    const Uint32 density = 0;
#else
    const Uint32 density = SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    view->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, SDL_WINDOW_SHOWN | density);
    if (view->window_ == nullptr) {
        log("View: cannot open a window: %s", SDL_GetError());
        return nullptr;
    }
    // Pictures drawn at another size are filtered on the graphics card (headless, the software
    // renderer samples plainly and draws cached, filtered scaled copies instead).
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    view->renderer_ =
        SDL_CreateRenderer(view->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    view->software_ = false;
    // Without an accelerated renderer the view falls back to SDL's software one. The flag matters
    // later: blitTarget() rules out OpenGL for a software renderer.
    if (view->renderer_ == nullptr) {
        view->renderer_ = SDL_CreateRenderer(view->window_, -1, SDL_RENDERER_SOFTWARE);
        view->software_ = true;
    }
    if (view->renderer_ == nullptr) {
        log("View: cannot create a renderer: %s", SDL_GetError());
        return nullptr;
    }
    // The width and height passed in are window points, while the frame is counted in pixels: on a
    // display of density 2, a window 800 points wide has a frame 1600 pixels wide.
    SDL_GetRendererOutputSize(view->renderer_, &view->frameWidth_, &view->frameHeight_);
    // The window's own opening events (shown, exposed...) are not the application's.
    SDL_PumpEvents();
    // The pump has just collected pending events into the queue; flushing alone would leave those
    // to arrive later.
    SDL_FlushEvent(SDL_WINDOWEVENT);
    Texture::bumpRendererEpoch();
    view->designSize_ = view->getFrameSize();
    view->updateScale();
    return view;
}

// Gives the area of the first display that is free of system bars, or an empty size when it cannot
// be found out. It may be called before a window exists, since it starts video itself.
Size View::usableScreenSize() {
    if (!initMedia() || SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return {};
    }
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        return {};
    }
    return {static_cast<float>(bounds.w), static_cast<float>(bounds.h)};
}

std::unique_ptr<View> View::createHeadless(int width, int height) {
    if (!initMedia() || width <= 0 || height <= 0) {
        return nullptr;
    }
    std::unique_ptr<View> view(new View());
    // The surface comes first because the software renderer draws straight into it. The view owns
    // it and must keep it as long as the renderer.
    view->target_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (view->target_ == nullptr) {
        log("View: cannot create a %dx%d frame: %s", width, height, SDL_GetError());
        return nullptr;
    }
    // SDL hints are global and this one is read when a texture is created, so the view created
    // last decides how later textures are filtered.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    view->renderer_ = SDL_CreateSoftwareRenderer(view->target_);
    if (view->renderer_ == nullptr) {
        log("View: cannot create the software renderer: %s", SDL_GetError());
        return nullptr;
    }
    view->software_ = true;
    view->frameWidth_ = width;
    view->frameHeight_ = height;
    Texture::bumpRendererEpoch();
    view->designSize_ = view->getFrameSize();
    view->updateScale();
    return view;
}

View::~View() {
    // The renderer goes first because it draws into the surface or window freed below.
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        // SDL frees a renderer's textures along with it, so handles made before this point are
        // dead.
        Texture::bumpRendererEpoch();
    }
    if (target_ != nullptr) {
        SDL_FreeSurface(target_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

void View::resizeFrame(int width, int height) {
    // A headless frame keeps the size it was created with.
    if (window_ == nullptr || width <= 0 || height <= 0) {
        return;
    }
    SDL_SetWindowSize(window_, width, height);
    // The pixel size is read back rather than taken from the arguments, which are in window
    // points.
    SDL_GetRendererOutputSize(renderer_, &frameWidth_, &frameHeight_);
    updateScale();
    pictureLost_ = true;
    Redraw::mark();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Sizes that are not positive are ignored and the old ones stay, as updateScale() divides by
    // them.
    if (width <= 0 || height <= 0) {
        return;
    }
    designSize_ = {width, height};
    policy_ = policy;
    updateScale();
}

void View::updateScale() {
    const auto fw = static_cast<float>(frameWidth_);
    const auto fh = static_cast<float>(frameHeight_);
    if (designSize_.width <= 0 || designSize_.height <= 0) {
        return;
    }
    // The width fills the frame and the design height is replaced by whatever fits. A 1080x1920
    // frame with a design width of 540 gets scale 2 and a design height of 960, whatever height
    // was asked for, so there are no borders.
    if (policy_ == ResolutionPolicy::FixedWidth) {
        scaleX_ = scaleY_ = fw / designSize_.width;
        designSize_.height = fh / scaleY_;
        offsetX_ = offsetY_ = 0;
    } else {
        // The smaller ratio keeps the whole design visible and the rest becomes equal borders. A
        // 400x300 design in a 1000x600 frame gets min(2.5, 2) = 2, fills 800x600 and leaves 100
        // pixels on the left and on the right.
        scaleX_ = scaleY_ = std::min(fw / designSize_.width, fh / designSize_.height);
        offsetX_ = (fw - designSize_.width * scaleX_) / 2;
        offsetY_ = (fh - designSize_.height * scaleY_) / 2;
    }
}

Size View::getVisibleSize() const {
    return designSize_;
}

Vec2 View::getVisibleOrigin() const {
    return {0, 0};
}

Rect View::getViewportRect() const {
    return {offsetX_, offsetY_, designSize_.width * scaleX_, designSize_.height * scaleY_};
}

Affine View::getDesignToFrame() const {
    const auto fh = static_cast<float>(frameHeight_);
    // Design y grows upwards from the bottom, frame y downwards from the top, hence the negative
    // scale. With a frame height of 600, scale 2 and no offset, y = 0 lands on row 600 and y = 300
    // on row 0.
    return {scaleX_, 0, 0, -scaleY_, offsetX_, fh - offsetY_};
}

Vec2 View::frameToDesign(Vec2 pixel) const {
    return getDesignToFrame().inverse().apply(pixel);
}

Vec2 View::designToFrame(Vec2 point) const {
    return getDesignToFrame().apply(point);
}

// Drops any render target and clip rectangle left by earlier drawing, so that what follows reaches
// the whole frame, and notes that present() has something to show.
void View::startFrame() {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    drawn_ = true;
}

void View::clear() {
    startFrame();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

void View::present() {
    // SDL leaves the back buffer undefined after a present, so showing it again without a new
    // frame could put garbage on the screen. A headless view only resets the flag.
    if (window_ != nullptr && drawn_) {
        SDL_RenderPresent(renderer_);
        ++presented_;
    }
    drawn_ = false;
}

namespace {

// The few framebuffer calls of OpenGL 3.0 (or ARB_framebuffer_object) the blit needs, taken from
// the renderer's context.
struct FramebufferCalls {
    using GetIntegerv = void (*)(GLenum, GLint*);
    using IsEnabled = GLboolean (*)(GLenum);
    using Capability = void (*)(GLenum);
    using GenFramebuffers = void (*)(GLsizei, GLuint*);
    using DeleteFramebuffers = void (*)(GLsizei, const GLuint*);
    using BindFramebuffer = void (*)(GLenum, GLuint);
    using FramebufferTexture2D = void (*)(GLenum, GLenum, GLenum, GLuint, GLint);
    using CheckFramebufferStatus = GLenum (*)(GLenum);
    using BlitFramebuffer = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                     GLbitfield, GLenum);
    GetIntegerv getIntegerv = nullptr;
    IsEnabled isEnabled = nullptr;
    Capability enable = nullptr;
    Capability disable = nullptr;
    GenFramebuffers genFramebuffers = nullptr;
    DeleteFramebuffers deleteFramebuffers = nullptr;
    BindFramebuffer bindFramebuffer = nullptr;
    FramebufferTexture2D framebufferTexture2D = nullptr;
    CheckFramebufferStatus checkFramebufferStatus = nullptr;
    BlitFramebuffer blitFramebuffer = nullptr;

    // Stops at the first function that is missing, which leaves the later pointers null; after
    // false the table must not be used.
    bool load() {
        auto take = [](auto& call, const char* name) {
            // The parameter is a reference to the member, so the reference is stripped to get the
            // pointer type for the cast.
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(
                SDL_GL_GetProcAddress(name));
            return call != nullptr;
        };
        return take(getIntegerv, "glGetIntegerv") && take(isEnabled, "glIsEnabled") &&
               take(enable, "glEnable") && take(disable, "glDisable") &&
               take(genFramebuffers, "glGenFramebuffers") &&
               take(deleteFramebuffers, "glDeleteFramebuffers") &&
               take(bindFramebuffer, "glBindFramebuffer") &&
               take(framebufferTexture2D, "glFramebufferTexture2D") &&
               take(checkFramebufferStatus, "glCheckFramebufferStatus") &&
               take(blitFramebuffer, "glBlitFramebuffer");
    }
};

// One table serves all views; blitTarget() fills it before its first use.
FramebufferCalls& gl() {
    static FramebufferCalls calls;
    return calls;
}

}  // namespace

void View::showTarget(SDL_Texture* frame) {
    startFrame();
    // If the blit fails, the same frame is still shown by the copy below, which stretches the
    // texture over the whole output.
    if (blit_ != Blit::Fails && blitTarget(frame)) {
        return;
    }
    SDL_RenderCopy(renderer_, frame, nullptr, nullptr);
}

bool View::blitTarget(SDL_Texture* frame) {
    // Decided on the first call only. The order of the tests matters: load() comes last because
    // function addresses are looked up in the current OpenGL context.
    if (blit_ == Blit::Unknown) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        const bool openGL = !software_ && info.name != nullptr &&
                            std::strcmp(info.name, "opengl") == 0 &&
                            SDL_GL_GetCurrentContext() != nullptr && gl().load();
        blit_ = openGL ? Blit::Works : Blit::Fails;
        if (!openGL) {
            return false;
        }
    }
    // Whatever SDL queued (the frame's drawing) runs first; SDL's own GL state is put back as
    // it was after the blit, so that its cache of that state holds.
    SDL_RenderFlush(renderer_);
    GLint readBinding = 0;
    GLint drawBinding = 0;
    gl().getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    gl().getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    // The framebuffer around the texture is kept between frames and rebuilt only when a different
    // texture is passed.
    if (frame != blitSource_) {
        if (blitFramebuffer_ != 0) {
            gl().deleteFramebuffers(1, &blitFramebuffer_);
            blitFramebuffer_ = 0;
        }
        blitSource_ = frame;
        // SDL does not hand out a texture's OpenGL name, so SDL binds it and the name is read from
        // the binding before it is released again.
        if (SDL_GL_BindTexture(frame, nullptr, nullptr) != 0) {
            blit_ = Blit::Fails;
            return false;
        }
        GLint texture = 0;
        gl().getIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        SDL_GL_UnbindTexture(frame);
        gl().genFramebuffers(1, &blitFramebuffer_);
        gl().bindFramebuffer(GL_READ_FRAMEBUFFER, blitFramebuffer_);
        gl().framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                  static_cast<GLuint>(texture), 0);
        // Name 0 means that nothing was bound to the 2D target, so there is no texture to read
        // from.
        const bool complete = texture != 0 && gl().checkFramebufferStatus(GL_READ_FRAMEBUFFER) ==
                                                  GL_FRAMEBUFFER_COMPLETE;
        // Restored before the result is looked at, so that the failing exit also leaves SDL's
        // binding as it was.
        gl().bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
        if (!complete) {
            gl().deleteFramebuffers(1, &blitFramebuffer_);
            blitFramebuffer_ = 0;
            blit_ = Blit::Fails;
            return false;
        }
    }
    // The scissor test also clips blits, so a rectangle left on would cut the picture.
    const bool scissor = gl().isEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (scissor) {
        gl().disable(GL_SCISSOR_TEST);
    }
    gl().bindFramebuffer(GL_READ_FRAMEBUFFER, blitFramebuffer_);
    // Framebuffer 0 is the window's own.
    gl().bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // SDL keeps a target's top row at the texture's first row, the window's at its last.
    gl().blitFramebuffer(0, 0, frameWidth_, frameHeight_, 0, frameHeight_, frameWidth_, 0,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl().bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    gl().bindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    if (scissor) {
        gl().enable(GL_SCISSOR_TEST);
    }
    return true;
}

// The caller owns the returned surface and must free it; null means failure.
SDL_Surface* View::readPixels() {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, frameWidth_, frameHeight_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    if (target_ != nullptr) {
        // SDL batches drawing commands; without the flush the surface would lack those still
        // queued. The result is a copy, so later drawing does not change it.
        SDL_RenderFlush(renderer_);
        SDL_BlitSurface(target_, nullptr, surface, nullptr);
        return surface;
    }
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                             surface->pitch) != 0) {
        log("View: cannot read the frame: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

bool View::saveToPNG(const std::string& path) {
    SDL_Surface* surface = readPixels();
    if (surface == nullptr) {
        return false;
    }
    // The frame is opaque: store it without an alpha channel.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    // The conversion made a surface of its own, so the first can go before the result is checked.
    SDL_FreeSurface(surface);
    if (rgb == nullptr) {
        return false;
    }
    const bool ok = IMG_SavePNG(rgb, path.c_str()) == 0;
    if (!ok) {
        log("View: cannot write \"%s\": %s", path.c_str(), IMG_GetError());
    }
    SDL_FreeSurface(rgb);
    return ok;
}

void View::waitForEvent(int milliseconds) {
    if (window_ != nullptr && milliseconds > 0) {
        // With a null event SDL only waits and leaves the event in the queue, where pollEvents()
        // finds it. A headless view returns at once.
        SDL_WaitEventTimeout(nullptr, milliseconds);
    }
}

// Handles every queued event and returns false once closing was agreed to. A headless view has no
// events and only reports that flag.
bool View::pollEvents() {
    if (window_ == nullptr) {
        return !closeRequested_;
    }
    // Mouse positions come in window points; the frame is in pixels (they differ on HiDPI).
    int windowW = 0;
    int windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    // A frame 1600 pixels wide in a window 800 points wide gives 2, so a click at x = 100 becomes
    // 200. A window without width falls back to 1 instead of dividing by zero.
    const float toPixelsX =
        windowW > 0 ? static_cast<float>(frameWidth_) / static_cast<float>(windowW) : 1.0f;
    const float toPixelsY =
        windowH > 0 ? static_cast<float>(frameHeight_) / static_cast<float>(windowH) : 1.0f;
    auto at = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * toPixelsX, static_cast<float>(y) * toPixelsY};
    };
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                // Without a handler the request is granted. Once granted it stays so, and the
                // handler is not asked again, even though SDL sends both a close and a quit event
                // for the last window.
                closeRequested_ = closeRequested_ || !onCloseAsked || onCloseAsked();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    closeRequested_ = closeRequested_ || !onCloseAsked || onCloseAsked();
                } else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                           event.window.event == SDL_WINDOWEVENT_HIDDEN) {
                    // Minimizing and hiding may both be reported; the flag lets the handler run
                    // once until the view returns to the foreground.
                    if (!inBackground_) {
                        inBackground_ = true;
                        if (onBackground) {
                            onBackground();
                        }
                    }
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    Redraw::mark();  // the window's picture was lost or resized
                    pictureLost_ = true;
                }
                // A separate test, not another branch, because an exposed event both asks for a
                // redraw and ends the background state.
                if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
                    event.window.event == SDL_WINDOWEVENT_SHOWN ||
                    event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    if (inBackground_) {
                        inBackground_ = false;
                        if (onForeground) {
                            onForeground();
                        }
                    }
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT && onTouch) {
                    mouseDown_ = true;
                    onTouch(TouchPhase::Began, 0, at(event.button.x, event.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                // Movement counts only between a reported press and its release, so each Moved
                // follows a Began. The mouse is touch 0.
                if (mouseDown_ && onTouch) {
                    onTouch(TouchPhase::Moved, 0, at(event.motion.x, event.motion.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && mouseDown_ && onTouch) {
                    mouseDown_ = false;
                    onTouch(TouchPhase::Ended, 0, at(event.button.x, event.button.y));
                }
                break;
            case SDL_MOUSEWHEEL:
                // The wheel plays a whole drag as touch 1, and not while the mouse is dragging, so
                // the two do not overlap.
                if (!mouseDown_ && onTouch) {
                    int mx = 0;
                    int my = 0;
                    // The wheel event's x and y count notches, so the place of the drag comes from
                    // the mouse state.
                    SDL_GetMouseState(&mx, &my);
                    Vec2 p = at(mx, my);
                    // One notch of y = 1 gives 60 / 4 = 15 pixels a step, so four steps move the
                    // touch 60 pixels down the frame.
                    const float dy = static_cast<float>(event.wheel.y * kWheelPixels) / kWheelSteps;
                    const float dx =
                        static_cast<float>(-event.wheel.x * kWheelPixels) / kWheelSteps;
                    onTouch(TouchPhase::Began, 1, p);
                    for (int i = 0; i < kWheelSteps; ++i) {
                        // Moved before it is reported, so the first Moved already differs from
                        // Began and the last one matches Ended.
                        p += Vec2{dx, dy};
                        onTouch(TouchPhase::Moved, 1, p);
                    }
                    onTouch(TouchPhase::Ended, 1, p);
                }
                break;
            case SDL_KEYUP:
                if (onKeyReleased) {
                    const SDL_Keycode key = event.key.keysym.sym;
                    // Escape, Backspace and the Android back key all count as Back; the rest are
                    // reported as Other.
                    onKeyReleased(key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK
                                      ? KeyCode::Back
                                      : KeyCode::Other);
                }
                break;
            default:
                break;
        }
    }
    return !closeRequested_;
}

}  // namespace engine
