#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Geometry.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// How the design area maps onto the frame.
enum class ResolutionPolicy {
    // The design width fills the frame width; the visible height follows the frame.
    FixedWidth,
    // The whole design area stays visible, centred and letter-boxed.
    ShowAll,
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };
enum class KeyCode { Back, Other };

// The display: a window with an accelerated renderer, or headless, a software renderer drawing
// into an off-screen surface of the given frame size. Both back-ends share every drawing call.
// Frame coordinates are pixels with the origin top-left; design coordinates have the origin
// bottom-left and y up.
class View {
  public:
    // Null when SDL cannot open a window.
    static std::unique_ptr<View> createWindow(const std::string& title, int width, int height);
    static std::unique_ptr<View> createHeadless(int width, int height);
    // The part of the first display a window may take (without panels and docks), in pixels;
    // zero when there is no display.
    static Size usableScreenSize();
    ~View();

    bool isHeadless() const { return window_ == nullptr; }
    Size getFrameSize() const {
        return {static_cast<float>(frameWidth_), static_cast<float>(frameHeight_)};
    }

    // A window's new frame size in pixels (the browser's canvas after a resize or a rotation):
    // the design area is mapped anew and the next frame drawn whole. Headless frames keep
    // their size.
    void resizeFrame(int width, int height);

    // Setting the design resolution with FixedWidth recomputes its height from the frame.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Pixel rectangle of the design area inside the frame (origin top-left).
    Rect getViewportRect() const;

    // Frame pixels (top-left origin) to design points and back.
    Vec2 frameToDesign(Vec2 pixel) const;
    Vec2 designToFrame(Vec2 point) const;
    // The transform the renderer uses: design points to frame pixels.
    Affine getDesignToFrame() const;

    SDL_Renderer* getRenderer() const { return renderer_; }
    bool isSoftware() const { return software_; }

    // Clears the frame to black; present() shows it (a window) and does nothing headless.
    // A frame is presented once: presenting again before the next clear() does nothing, so a
    // host loop may present after the stage has.
    void clear();
    // Starts a frame as clear() does (drawing to the frame, unclipped) but leaves its pixels to
    // whoever draws it whole, as the stage's renderer does (black first, where nothing opaque
    // covers the frame).
    void startFrame();
    void present();
    // Whether the window's picture was lost (uncovered, resized) since the last
    // takePictureLost(): the frame must be shown again even when nothing in it changed.
    bool isPictureLost() const { return pictureLost_; }
    bool takePictureLost() {
        const bool lost = pictureLost_;
        pictureLost_ = false;
        return lost;
    }
    // Copies `frame`, an SDL render target of the frame's size, to the frame as it is: on
    // OpenGL by a framebuffer blit (a plain copy of the pixels, far cheaper for a software GL
    // driver than a textured quad), otherwise with SDL_RenderCopy. Starts a frame (startFrame).
    void showTarget(SDL_Texture* frame);
    // How many frames a window has presented: a frame loop learns from it whether its last
    // step drew anything.
    unsigned long presentedFrames() const { return presented_; }
    // Writes the pixels drawn so far into a PNG file. False (and a log line) on failure.
    bool saveToPNG(const std::string& path);
    // The pixels drawn so far as a new ARGB8888 surface (the caller frees it).
    SDL_Surface* readPixels();

    // Window input. Mouse buttons become touch 0, the wheel a short drag, Escape and Backspace
    // the back key; minimising or hiding calls onBackground, restoring onForeground; closing the
    // window sets shouldClose() when onCloseAsked (if set) agrees. Returns false once the window
    // should close.
    bool pollEvents();
    // Sleeps until an event arrives or `milliseconds` pass (the event stays queued for
    // pollEvents). Returns at once without a window.
    void waitForEvent(int milliseconds);
    bool shouldClose() const { return closeRequested_; }
    void requestClose() { closeRequested_ = true; }

    std::function<void(TouchPhase, int id, Vec2 framePoint)> onTouch;
    std::function<void(KeyCode)> onKeyReleased;
    std::function<void()> onBackground;
    std::function<void()> onForeground;
    // The player asks to close the window: true lets it close; false keeps it open (the
    // program asks the player first, and calls requestClose() itself once agreed).
    std::function<bool()> onCloseAsked;

  private:
    View() = default;
    void updateScale();
    // The blit of showTarget; false when OpenGL's framebuffers cannot do it.
    bool blitTarget(SDL_Texture* frame);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* target_ = nullptr;  // headless frame
    bool software_ = true;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float offsetX_ = 0;
    float offsetY_ = 0;
    bool closeRequested_ = false;
    bool drawn_ = false;  // cleared since the last present
    bool pictureLost_ = false;
    // OpenGL: a framebuffer reading the target last shown (made for it), and whether blits
    // work at all (found at the first try).
    SDL_Texture* blitSource_ = nullptr;
    unsigned blitFramebuffer_ = 0;
    enum class Blit { Unknown, Works, Fails } blit_ = Blit::Unknown;
    unsigned long presented_ = 0;
    bool mouseDown_ = false;
    bool inBackground_ = false;
};

// SDL, SDL_image and SDL_ttf are started once per process, on first need.
bool initMedia();

}  // namespace engine
