#pragma once

#include <functional>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine::ui {

// A panel: a widget with an optional colour or picture background that can clip its children
// to its rectangle (stencil and scissor clipping both cut at the panel's rectangle).
class Layout : public Widget {
  public:
    enum class ClippingType { Stencil, Scissor };
    enum class BackGroundColorType { None, Solid };

    static Layout* create();
    ~Layout() override;
    bool init() override;

    void setBackGroundColorType(BackGroundColorType type) {
        colorType_ = type;
        changed();
    }
    void setBackGroundColor(const Color3B& color) {
        background_ = color;
        changed();
    }
    void setBackGroundColorOpacity(std::uint8_t opacity) {
        backgroundOpacity_ = opacity;
        changed();
    }
    const Color3B& getBackGroundColor() const { return background_; }
    void setBackGroundImage(const std::string& file);
    void setBackGroundImageScale9Enabled(bool enabled) {
        imageFill_.scale9 = enabled;
        changed();
    }
    void setBackGroundImageCapInsets(float left, float top, float right, float bottom);
    void setClippingEnabled(bool enabled) {
        clipping_ = enabled;
        changed();
    }
    bool isClippingEnabled() const { return clipping_; }
    void setClippingType(ClippingType type) {
        clippingType_ = type;
        changed();
    }
    ClippingType getClippingType() const { return clippingType_; }

    void visit(Renderer& renderer, const DrawState& parent) override;
    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    Layout() = default;
    Widget* createCloneInstance() const override { return Layout::create(); }
    void copySpecialProperties(const Widget* source) override;

    BackGroundColorType colorType_ = BackGroundColorType::None;
    Color3B background_;
    std::uint8_t backgroundOpacity_ = 255;
    Texture* image_ = nullptr;
    PictureFill imageFill_;
    bool clipping_ = false;
    ClippingType clippingType_ = ClippingType::Scissor;
};

// A panel whose children live in an inner container that the player drags (vertically,
// horizontally or both), with inertia after the finger lifts. The children it is given are
// added to the inner container; lookups by name and tag search it.
class ScrollView : public Layout {
  public:
    enum class Direction { None, Vertical, Horizontal, Both };

    static ScrollView* create();
    bool init() override;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    Layout* getInnerContainer() const { return inner_; }
    // Never smaller than the view itself.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const { return inner_->getContentSize(); }
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const { return inner_->getPosition(); }
    void setInertiaScrollEnabled(bool enabled) { inertia_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    // 0 shows the top of the inner container, 100 its bottom.
    void jumpToPercentVertical(float percent);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated);
    void jumpToPercentHorizontal(float percent);
    void jumpToTop() { jumpToPercentVertical(0); }
    void jumpToBottom() { jumpToPercentVertical(100); }
    // Current vertical position as a percentage (0 top, 100 bottom).
    float getScrolledPercentVertical() const;
    bool isScrolling() const { return dragging_ || autoScrolling_ || velocity_ != Vec2{}; }
    void addEventListener(std::function<void(Ref*)> onScrolled) {
        onScrolled_ = std::move(onScrolled);
    }

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void removeChild(Node* child, bool cleanup = true) override;
    Node* getChildByName(const std::string& name) const override;
    Node* getChildByTag(int tag) const override;
    const std::vector<Node*>& getChildren() const { return inner_->getChildren(); }

    void setContentSize(const Size& size) override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void update(float dt) override;
    void onEnter() override;

  protected:
    ScrollView() = default;
    Widget* createCloneInstance() const override { return ScrollView::create(); }
    void copySpecialProperties(const Widget* source) override;
    void copyClonedChildren(const Widget* source, Widget* target) const override;
    Vec2 clamp(Vec2 position) const;
    void moveInner(Vec2 delta);
    void beginDrag(Vec2 point);
    void drag(Vec2 point);
    void endDrag();
    virtual void scrolled();

    Layout* inner_ = nullptr;
    Direction direction_ = Direction::Vertical;
    bool inertia_ = true;
    bool bounce_ = false;
    bool dragging_ = false;
    bool movedFar_ = false;
    Vec2 dragStart_;
    Vec2 lastPoint_;
    Vec2 velocity_;      // points per second, after release
    Vec2 dragVelocity_;  // measured while dragging, frame by frame
    Vec2 frameDrag_;     // moved so far in this frame
    double lastMoveTime_ = 0;
    double clock_ = 0;
    bool autoScrolling_ = false;
    Vec2 autoFrom_, autoTo_;
    float autoTime_ = 0, autoDuration_ = 0;
    bool autoAttenuated_ = false;
    std::function<void(Ref*)> onScrolled_;
};

// A scroll view of items laid out one after another: top down (vertical) or left to right.
class ListView : public ScrollView {
  public:
    enum class Gravity { Left, CenterHorizontal, Right };
    static ListView* create();

    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, std::size_t index);
    void removeItem(std::size_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(std::size_t index) const;
    const std::vector<Widget*>& getItems() const { return items_; }
    std::size_t getIndex(const Widget* item) const;
    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setGravity(Gravity gravity);
    // Lays the items out again (after their sizes changed).
    void refreshView();
    void forceDoLayout() { refreshView(); }

    void setContentSize(const Size& size) override;

  protected:
    ListView() = default;
    Widget* createCloneInstance() const override { return ListView::create(); }
    void copySpecialProperties(const Widget* source) override;
    void copyClonedChildren(const Widget* source, Widget* target) const override;

    std::vector<Widget*> items_;  // children of the inner container
    float margin_ = 0;
    Gravity gravity_ = Gravity::Left;
};

}  // namespace engine::ui
