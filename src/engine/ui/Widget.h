#pragma once

#include <functional>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

namespace engine {
class EventListenerTouchOneByOne;
class Texture;
}  // namespace engine

namespace engine::ui {

// How a widget lays its picture over its content rectangle: whole, or nine-sliced by the cap
// insets (left, top, right, bottom). A nine-sliced widget keeps the size it was given; a plain
// one takes its picture's size whenever the picture changes.
struct PictureFill {
    bool scale9 = false;
    bool customSize = false;
    float insets[4] = {0, 0, 0, 0};

    void setCapInsets(float left, float top, float right, float bottom) {
        insets[0] = left;
        insets[1] = top;
        insets[2] = right;
        insets[3] = bottom;
    }
    // A content size was set on the widget.
    void sized() { customSize = scale9; }
};

// A node that can be touched. A touch-enabled widget claims touches that begin inside its
// content rectangle (and inside every clipping panel above it) while it and its ancestors are
// visible and it is enabled; it then reports began, moved, ended (a click when the touch is
// still on it) or cancelled. Its events are also passed up to the nearest ancestor widget, which
// may take them over (a scroll view starts scrolling once a touch on a button moves far).
class Widget : public Node {
  public:
    enum class TouchEventType { Began, Moved, Ended, Canceled };
    using ClickCallback = std::function<void(Ref*)>;
    using TouchCallback = std::function<void(Ref*, TouchEventType)>;

    static Widget* create();
    ~Widget() override;
    bool init() override;

    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    void setPropagateTouchEvents(bool propagate) { propagate_ = propagate; }
    bool isPropagateTouchEvents() const { return propagate_; }
    void addClickEventListener(ClickCallback callback) { click_ = std::move(callback); }
    void addTouchEventListener(TouchCallback callback) { touch_ = std::move(callback); }

    // Bright or dim (a dim widget shows its disabled look but still takes touches).
    virtual void setBright(bool bright) {
        bright_ = bright;
        changed();
    }
    bool isBright() const { return bright_; }
    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled) {
        enabled_ = enabled;
        changed();
    }
    bool isEnabled() const { return enabled_; }
    void setHighlighted(bool highlighted) {
        highlighted_ = highlighted;
        changed();
    }
    bool isHighlighted() const { return highlighted_; }

    // True when the world point lies on the widget's hit rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Where touches land, in the widget's own space: its content rectangle.
    virtual Rect getHitRect() const { return getContentRect(); }
    bool isClippedAway(const Vec2& worldPoint) const;
    Vec2 getTouchBeganPosition() const { return touchBegan_; }
    Vec2 getTouchMovePosition() const { return touchMoved_; }
    Vec2 getTouchEndPosition() const { return touchEnded_; }

    // A deep copy: the same kind, properties and (cloned) children; callbacks are not copied.
    Widget* clone() const;

    // Called by a child widget for each of its touch events.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    void onEnter() override;
    void onExit() override;

    // The touch handlers (public for tests that drive a widget directly).
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

  protected:
    Widget() = default;
    // Initialises a newly made widget and hands it to the autorelease pool.
    template <typename T>
    static T* made(T* widget) {
        widget->init();
        widget->autorelease();
        return widget;
    }
    virtual Widget* createCloneInstance() const { return Widget::create(); }
    virtual void copySpecialProperties(const Widget* /*source*/) {}
    virtual void copyClonedChildren(const Widget* source, Widget* target) const;
    void copyProperties(const Widget* source);
    void sendEvent(TouchEventType type);
    void propagate(TouchEventType type, Touch* touch);
    void registerListener();
    bool ancestorsVisible() const;
    // Draws a texture over the content rectangle in this widget's state.
    void drawFill(Renderer& renderer, const DrawState& state, Texture* texture,
                  const PictureFill& fill);

    bool touchEnabled_ = false;
    bool swallow_ = true;
    bool propagate_ = true;
    bool bright_ = true;
    bool enabled_ = true;
    bool highlighted_ = false;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
    ClickCallback click_;
    TouchCallback touch_;
    EventListenerTouchOneByOne* listener_ = nullptr;
};

// Replaces what a texture slot holds, keeping references right.
void assignTexture(Texture*& slot, Texture* texture);
// The texture a picture file holds, or none for an empty name.
Texture* textureFor(const std::string& file);

}  // namespace engine::ui
