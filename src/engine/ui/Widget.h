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
    virtual void setBright(bool bright) { bright_ = bright; }
    bool isBright() const { return bright_; }
    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    bool isHighlighted() const { return highlighted_; }

    // True when the world point lies on the widget's content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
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
    virtual Widget* createCloneInstance() const { return Widget::create(); }
    virtual void copySpecialProperties(const Widget* /*source*/) {}
    virtual void copyClonedChildren(const Widget* source, Widget* target) const;
    void copyProperties(const Widget* source);
    void sendEvent(TouchEventType type);
    void propagate(TouchEventType type, Touch* touch);
    void registerListener();
    bool ancestorsVisible() const;
    // Draws a texture over the content rectangle in this widget's state.
    void drawFill(Renderer& renderer, const DrawState& state, Texture* texture, bool scale9,
                  const float insets[4]);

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

// A button with normal, pressed and disabled pictures and an optional title.
class Button : public Widget {
  public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    ~Button() override;

    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled = "");
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    const std::string& getNormalFile() const { return normalFile_; }
    void setScale9Enabled(bool enabled);
    void setCapInsets(float left, float top, float right, float bottom);
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& font);
    void setTitleFontSize(float size);
    void setTitleColor(const Color3B& color);
    Label* getTitleRenderer() const { return title_; }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const DrawState& state) override;
    void visit(Renderer& renderer, const DrawState& parent) override;

  protected:
    Button() = default;
    Widget* createCloneInstance() const override { return Button::create(); }
    void copySpecialProperties(const Widget* source) override;
    void setTexture(Texture*& slot, std::string& name, const std::string& file);
    void fitSize();

    Texture* normal_ = nullptr;
    Texture* pressed_ = nullptr;
    Texture* disabled_ = nullptr;
    std::string normalFile_, pressedFile_, disabledFile_;
    bool scale9_ = false;
    bool customSize_ = false;
    float insets_[4] = {0, 0, 0, 0};
    Label* title_ = nullptr;
};

// A picture: whole, a rectangle of it, or nine-sliced to any size.
class ImageView : public Widget {
  public:
    static ImageView* create();
    static ImageView* create(const std::string& file);
    ~ImageView() override;

    void loadTexture(const std::string& file);
    void loadTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    void setTextureRect(const Rect& rect);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(float left, float top, float right, float bottom);
    const float* getCapInsets() const { return insets_; }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    ImageView() = default;
    Widget* createCloneInstance() const override { return ImageView::create(); }
    void copySpecialProperties(const Widget* source) override;

    Texture* texture_ = nullptr;
    Rect rect_;
    bool hasRect_ = false;
    bool scale9_ = false;
    bool customSize_ = false;
    float insets_[4] = {0, 0, 0, 0};
};

// Text in a system font.
class Text : public Widget {
  public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& font, float size);
    ~Text() override;

    void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    void setFontName(const std::string& font);
    void setFontSize(float size);
    float getFontSize() const { return label_->getSystemFontSize(); }
    void setTextColor(const Color4B& color);
    // Wrap width and box; zero = sized to the text.
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment h);
    void setTextVerticalAlignment(TextVAlignment v);
    Label* getRenderer() const { return label_; }

    void visit(Renderer& renderer, const DrawState& parent) override;
    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    Text() = default;
    Widget* createCloneInstance() const override { return Text::create(); }
    void copySpecialProperties(const Widget* source) override;
    void fit();
    Label* label_ = nullptr;
};

// Text in a bitmap font.
class TextBMFont : public Widget {
  public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fontFile);
    ~TextBMFont() override;

    void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    void setFntFile(const std::string& fontFile);
    LabelBMFont* getRenderer() const { return label_; }

    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    TextBMFont() = default;
    Widget* createCloneInstance() const override { return TextBMFont::create(); }
    void copySpecialProperties(const Widget* source) override;
    LabelBMFont* label_ = nullptr;
};

// A bar that shows a percentage of its picture, growing from the left or from the right.
class LoadingBar : public Widget {
  public:
    enum class Direction { Left, Right };
    static LoadingBar* create();
    static LoadingBar* create(const std::string& file, float percent = 0);
    ~LoadingBar() override;

    void loadTexture(const std::string& file);
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setScale9Enabled(bool enabled) { scale9_ = enabled; }
    void setCapInsets(float left, float top, float right, float bottom);

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    LoadingBar() = default;
    Widget* createCloneInstance() const override { return LoadingBar::create(); }
    void copySpecialProperties(const Widget* source) override;

    Texture* texture_ = nullptr;
    float percent_ = 0;
    Direction direction_ = Direction::Left;
    bool scale9_ = false;
    bool customSize_ = false;
    float insets_[4] = {0, 0, 0, 0};
};

// A box that a click ticks and unticks.
class CheckBox : public Widget {
  public:
    enum class EventType { Selected, Unselected };
    static CheckBox* create();
    static CheckBox* create(const std::string& background, const std::string& cross);
    ~CheckBox() override;

    void loadTextures(const std::string& background, const std::string& backgroundSelected,
                      const std::string& cross, const std::string& disabled);
    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    void addEventListener(std::function<void(Ref*, EventType)> callback) {
        event_ = std::move(callback);
    }

    void draw(Renderer& renderer, const DrawState& state) override;
    void onTouchEnded(Touch* touch) override;

  protected:
    CheckBox() = default;
    Widget* createCloneInstance() const override { return CheckBox::create(); }
    void copySpecialProperties(const Widget* source) override;

    Texture* background_ = nullptr;
    Texture* backgroundSelected_ = nullptr;
    Texture* cross_ = nullptr;
    Texture* disabled_ = nullptr;
    bool selected_ = false;
    std::function<void(Ref*, EventType)> event_;
};

// Replaces what a texture slot holds, keeping references right.
void assignTexture(Texture*& slot, Texture* texture);

}  // namespace engine::ui
