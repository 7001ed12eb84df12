/*
 * Implements a panel, a scrolling panel built on it, and a list built on that. A scroll view holds
 * one inner container, and scrolling means moving that container. Drags, inertia, timed scrolls
 * and jumps all end in setInnerContainerPosition, which clamps the position and tells the
 * listener. Touches feed beginDrag, drag and endDrag, while update() runs the clock, measures
 * speed and moves the content after release. The list keeps its own ordered item pointers and
 * places the items again in refreshView after each change.
 */
#include "engine/ui/Layout.h"

#include <cmath>

#include "engine/base/Check.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine::ui {

namespace {

// A touch that moves farther than this from where it began is a drag, not a tap.
constexpr float kDragThreshold = 7;
// Inertia: the release speed decays by this factor per second and stops below kMinSpeed.
constexpr float kDecayPerSecond = 0.05f;
// Both speeds are in points per second. The upper limit is applied to x and y separately.
constexpr float kMinSpeed = 10;
constexpr float kMaxSpeed = 4000;

}  // namespace

// ---- Layout

Layout* Layout::create() {
    auto* l = new Layout();
    l->init();
    l->autorelease();
    return l;
}

Layout::~Layout() {
    assignTexture(image_, nullptr);
}

bool Layout::init() {
    Widget::init();
    // With the anchor at the lower left corner, a panel's position is that corner. The scroll code
    // relies on this when it takes position plus height as the top edge of the inner container.
    anchorPoint_ = {0, 0};
    return true;
}

void Layout::setBackGroundImage(const std::string& file) {
    changed();
    // An empty name removes the picture instead of asking the cache for it.
    assignTexture(image_, file.empty() ? nullptr : TextureCache::getInstance()->addImage(file));
}

void Layout::setBackGroundImageCapInsets(float left, float top, float right, float bottom) {
    changed();
    imageFill_.setCapInsets(left, top, right, bottom);
}

void Layout::draw(Renderer& renderer, const DrawState& state) {
    if (colorType_ == BackGroundColorType::Solid) {
        // Each channel is scaled by the inherited colour, with 255 as full strength: 200 under 128
        // gives 200 * 128 / 255 = 100.
        Color3B c{static_cast<std::uint8_t>(background_.r * state.color.r / 255),
                  static_cast<std::uint8_t>(background_.g * state.color.g / 255),
                  static_cast<std::uint8_t>(background_.b * state.color.b / 255)};
        if (state.grey) {
            // Greying comes after tinting, so it sees the final colour. The weights add up to 1;
            // pure red of 255 becomes 76.
            const auto g = static_cast<std::uint8_t>(0.299f * c.r + 0.587f * c.g + 0.114f * c.b);
            c = {g, g, g};
        }
        renderer.fillRect(
            getContentRect(), state.transform,
            {c.r, c.g, c.b, static_cast<std::uint8_t>(backgroundOpacity_ * state.opacity / 255)});
    }
    // Drawn after the colour, so the colour shows only where the picture lets it through.
    if (image_ != nullptr) {
        drawFill(renderer, state, image_, imageFill_);
    }
}

void Layout::visit(Renderer& renderer, const DrawState& parent) {
    if (!visible_) {
        return;
    }
    if (!clipping_) {
        Widget::visit(renderer, parent);
        return;
    }
    // Needed only to place the clip. Widget::visit gets the parent's state, not this one, or this
    // panel's own state would be applied twice.
    const DrawState self = childState(parent);
    renderer.pushClip(getContentRect(), self.transform);
    Widget::visit(renderer, parent);
    // Must match the push above, or the clip would go on cutting whatever is drawn next.
    renderer.popClip();
}

void Layout::copySpecialProperties(const Widget* source) {
    const auto* l = dynamic_cast<const Layout*>(source);
    if (l == nullptr) {
        return;
    }
    colorType_ = l->colorType_;
    background_ = l->background_;
    backgroundOpacity_ = l->backgroundOpacity_;
    assignTexture(image_, l->image_);
    imageFill_ = l->imageFill_;
    clipping_ = l->clipping_;
    clippingType_ = l->clippingType_;
}

// ---- ScrollView

ScrollView* ScrollView::create() {
    auto* s = new ScrollView();
    s->init();
    s->autorelease();
    return s;
}

bool ScrollView::init() {
    Layout::init();
    clipping_ = true;
    inner_ = Layout::create();
    inner_->setName("");
    // The Layout version is named because this class's own addChild forwards to inner_, which
    // would add the container to itself.
    Layout::addChild(inner_, 1);
    setTouchEnabled(true);
    return true;
}

void ScrollView::onEnter() {
    Layout::onEnter();
    // Without updates the clock stands still, and neither inertia nor timed scrolls move.
    scheduleUpdate();
}

void ScrollView::addChild(Node* child) {
    inner_->addChild(child);
}
void ScrollView::addChild(Node* child, int z) {
    inner_->addChild(child, z);
}
void ScrollView::addChild(Node* child, int z, int tag) {
    inner_->addChild(child, z, tag);
}
void ScrollView::addChild(Node* child, int z, const std::string& name) {
    inner_->addChild(child, z, name);
}
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    inner_->removeAllChildrenWithCleanup(cleanup);
}
void ScrollView::removeChild(Node* child, bool cleanup) {
    // The inner container is the view's own part, and nearly every method uses it without a null
    // check, so it cannot be taken out this way.
    if (!BZ_CONTRACT(child != inner_, "%s removed from its own scroll view %s",
                     child->describe().c_str(), describe().c_str())) {
        return;
    }
    inner_->removeChild(child, cleanup);
}
Node* ScrollView::getChildByName(const std::string& name) const {
    return inner_->getChildByName(name);
}
Node* ScrollView::getChildByTag(int tag) const {
    return inner_->getChildByTag(tag);
}

void ScrollView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // There is no container until init() has made one. Afterwards, setting its size again
    // stretches it to the new view size where needed and clamps its position.
    if (inner_ != nullptr) {
        setInnerContainerSize(inner_->getContentSize());
    }
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size own = contentSize_;
    // The top edge is remembered before the resize. In a view 100 high, a container 300 high at y
    // -200 has its top at 100; grown to 500 it moves to 100 - 500 = -400, and the top is still at
    // 100.
    const float oldTop = inner_->getPositionY() + inner_->getContentSize().height;
    const Size fitted{std::max(size.width, own.width), std::max(size.height, own.height)};
    inner_->setContentSize(fitted);
    // Growing keeps what is shown at the top edge in place.
    setInnerContainerPosition({inner_->getPositionX(), oldTop - fitted.height});
}

Vec2 ScrollView::clamp(Vec2 p) const {
    const Size inner = inner_->getContentSize();
    // The lower limit is where the far edges meet: a view 100 high with a container of 300 allows
    // y from -200 to 0. A container no larger than the view gets the range 0 to 0 and cannot move.
    const float minX = std::min(0.0f, contentSize_.width - inner.width);
    const float minY = std::min(0.0f, contentSize_.height - inner.height);
    return {std::clamp(p.x, minX, 0.0f), std::clamp(p.y, minY, 0.0f)};
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    inner_->setPosition(clamp(position));
    // Reports every call, even when clamping left the position as it was. A listener that sets the
    // position again would call itself.
    scrolled();
}

void ScrollView::scrolled() {
    if (onScrolled_) {
        onScrolled_(this);
    }
}

void ScrollView::jumpToPercentVertical(float percent) {
    // A running timed scroll or throw would move the content away again on the next update.
    autoScrolling_ = false;
    velocity_ = {};
    const float minY = contentSize_.height - inner_->getContentSize().height;
    const float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // At y 0 the bottom of the container shows, hence 1 - p. With a view of 100 and a container of
    // 300, minY is -200 and 25 percent gives -200 * 0.75 = -150.
    setInnerContainerPosition({inner_->getPositionX(), minY * (1 - p)});
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    autoScrolling_ = false;
    velocity_ = {};
    const float minX = contentSize_.width - inner_->getContentSize().width;
    const float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    setInnerContainerPosition({minX * p, inner_->getPositionY()});
}

float ScrollView::getScrolledPercentVertical() const {
    const float minY = contentSize_.height - inner_->getContentSize().height;
    // Nothing to scroll counts as the top, and this also keeps the division below from dividing by
    // zero.
    if (minY >= 0) {
        return 0;
    }
    return (1 - inner_->getPositionY() / minY) * 100;
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    // A duration of zero would later divide by zero in update(), so it becomes a jump.
    if (seconds <= 0) {
        jumpToPercentVertical(percent);
        return;
    }
    const float minY = contentSize_.height - inner_->getContentSize().height;
    const float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    autoFrom_ = inner_->getPosition();
    // The goal is worked out once, here. If the container is resized during the scroll, the goal
    // stays and each step is clamped to the new limits.
    autoTo_ = clamp({inner_->getPositionX(), minY * (1 - p)});
    autoTime_ = 0;
    autoDuration_ = seconds;
    autoAttenuated_ = attenuated;
    autoScrolling_ = true;
    velocity_ = {};
}

void ScrollView::moveInner(Vec2 delta) {
    // Motion across the scroll direction is dropped here for drags and inertia alike. Jumps and
    // setInnerContainerPosition do not pass through this and ignore the direction.
    if (direction_ == Direction::Vertical) {
        delta.x = 0;
    } else if (direction_ == Direction::Horizontal) {
        delta.y = 0;
    } else if (direction_ == Direction::None) {
        return;
    }
    setInnerContainerPosition(inner_->getPosition() + delta);
}

void ScrollView::beginDrag(Vec2 point) {
    dragging_ = true;
    movedFar_ = false;
    autoScrolling_ = false;
    velocity_ = {};
    dragVelocity_ = {};
    frameDrag_ = {};
    dragStart_ = lastPoint_ = point;
    // Times are taken from clock_, which adds up the dt of update(), so they can be compared with
    // each other but not with a system clock.
    lastMoveTime_ = clock_;
}

void ScrollView::drag(Vec2 point) {
    if (!dragging_) {
        return;
    }
    const Vec2 parentSpaceDelta = point - lastPoint_;
    // Deltas are in world space; bring them into this view's space.
    const Affine toNode = getWorldToNodeTransform();
    // Only the four matrix factors are used, not the translation, because this is a difference
    // between two points and not a position.
    const Vec2 delta{toNode.a * parentSpaceDelta.x + toNode.c * parentSpaceDelta.y,
                     toNode.b * parentSpaceDelta.x + toNode.d * parentSpaceDelta.y};
    // Stays set until the next beginDrag, so a finger that returns to its start still counts as
    // dragging. The distance is measured in world space, before the conversion.
    if (!movedFar_ && point.distance(dragStart_) > kDragThreshold) {
        movedFar_ = true;
    }
    moveInner(delta);
    frameDrag_ += delta;  // the speed is measured per frame in update()
    lastMoveTime_ = clock_;
    lastPoint_ = point;
}

void ScrollView::endDrag() {
    // Makes a second call for the same release harmless.
    if (!dragging_) {
        return;
    }
    dragging_ = false;
    // Movement since the last update() has not been measured yet, so it is added here with the
    // nominal frame time. For 10 points in 1/60 s, a speed of 400 becomes 400 * 0.5 + 600 * 0.5 =
    // 500.
    if (frameDrag_ != Vec2{}) {
        const float frame = Director::getInstance()->getAnimationInterval();
        dragVelocity_ = dragVelocity_ * 0.5f + (frameDrag_ / frame) * 0.5f;
        frameDrag_ = {};
    }
    // A finger that rested before lifting throws nothing.
    if (inertia_ && clock_ - lastMoveTime_ < 0.1) {
        velocity_ = {std::clamp(dragVelocity_.x, -kMaxSpeed, kMaxSpeed),
                     std::clamp(dragVelocity_.y, -kMaxSpeed, kMaxSpeed)};
    }
}

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!Widget::onTouchBegan(touch)) {
        return false;
    }
    // A drag begins only if the base class accepts the touch.
    beginDrag(touch->getLocation());
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    Widget::onTouchMoved(touch);
    drag(touch->getLocation());
}

void ScrollView::onTouchEnded(Touch* touch) {
    Widget::onTouchEnded(touch);
    endDrag();
}

void ScrollView::onTouchCancelled(Touch* touch) {
    Widget::onTouchCancelled(touch);
    endDrag();
}

// Touches on child widgets take the same drag path here, so the content can be dragged by its
// buttons. The event is then handed to the base class.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    switch (type) {
        case TouchEventType::Began:
            beginDrag(touch->getLocation());
            break;
        case TouchEventType::Moved:
            drag(touch->getLocation());
            // A checkbox, for example, reads its highlight when the touch ends, so clearing it
            // keeps a drag from ticking the box.
            if (movedFar_ && sender != this) {
                sender->setHighlighted(false);  // a drag: the child's press is over
            }
            break;
        case TouchEventType::Ended:
        case TouchEventType::Canceled:
            endDrag();
            break;
    }
    Widget::interceptTouchEvent(type, sender, touch);
}

void ScrollView::update(float dt) {
    clock_ += static_cast<double>(dt);
    // A finger at rest adds nothing, so the measured speed halves each frame: 800, 400, 200.
    if (dragging_ && dt > 0) {
        // Smoothed over a few frames, so one jittery move does not decide the throw.
        dragVelocity_ = dragVelocity_ * 0.5f + (frameDrag_ / dt) * 0.5f;
        frameDrag_ = {};
    }
    if (autoScrolling_) {
        autoTime_ += dt;
        float t = std::min(1.0f, autoTime_ / autoDuration_);
        if (autoAttenuated_) {
            // Starts fast and slows towards the end: at half the time, 1 - 0.5 * 0.5 * 0.5 = 0.875
            // of the way is done. At t = 1 it gives exactly 1, so the scroll ends on its goal.
            t = 1 - (1 - t) * (1 - t) * (1 - t);
        }
        setInnerContainerPosition(autoFrom_ + (autoTo_ - autoFrom_) * t);
        if (autoTime_ >= autoDuration_) {
            autoScrolling_ = false;
        }
        // A timed scroll has the content to itself; inertia is skipped for this frame.
        return;
    }
    if (dragging_ || velocity_ == Vec2{}) {
        return;
    }
    const Vec2 before = inner_->getPosition();
    moveInner(velocity_ * dt);
    const Vec2 after = inner_->getPosition();
    // The power of dt makes the slowdown independent of the frame rate: a speed of 1000 is about
    // 50 after one second, however many frames that took.
    velocity_ = velocity_ * std::pow(kDecayPerSecond, dt);
    // Stop at an edge or when slow.
    if (velocity_.length() < kMinSpeed || (before == after)) {
        velocity_ = {};
    }
}

void ScrollView::copySpecialProperties(const Widget* source) {
    Layout::copySpecialProperties(source);
    const auto* s = dynamic_cast<const ScrollView*>(source);
    if (s == nullptr) {
        return;
    }
    direction_ = s->direction_;
    inertia_ = s->inertia_;
    bounce_ = s->bounce_;
    // Written straight to the container, so copying neither clamps nor calls the listener. Any
    // drag, throw or timed scroll of the source is not carried over.
    inner_->setContentSize(s->inner_->getContentSize());
    inner_->setPosition(s->inner_->getPosition());
}

void ScrollView::copyClonedChildren(const Widget* source, Widget* target) const {
    const auto* s = dynamic_cast<const ScrollView*>(source);
    auto* t = dynamic_cast<ScrollView*>(target);
    if (s == nullptr || t == nullptr) {
        return;
    }
    // The target already has a container from its own init(), so just the contents are cloned into
    // it. Children that are not widgets are skipped.
    for (Node* child : s->inner_->getChildren()) {
        if (auto* w = dynamic_cast<Widget*>(child)) {
            t->inner_->addChild(w->clone(), w->getLocalZOrder());
        }
    }
}

// ---- ListView

ListView* ListView::create() {
    auto* l = new ListView();
    l->init();
    l->autorelease();
    return l;
}

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, items_.size());
}

void ListView::insertCustomItem(Widget* item, std::size_t index) {
    // An item must be free of any parent, since it is about to become a child of the inner
    // container.
    if (!BZ_CONTRACT(item != nullptr, "no item inserted into %s", describe().c_str()) ||
        !BZ_CONTRACT(item->getParent() == nullptr, "%s inserted into %s while a child of %s",
                     item->describe().c_str(), describe().c_str(),
                     item->getParent() != nullptr ? item->getParent()->describe().c_str() : "")) {
        return;
    }
    // An index past the end appends.
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    inner_->addChild(item);
    refreshView();
}

void ListView::removeItem(std::size_t index) {
    if (index >= items_.size()) {
        return;
    }
    Widget* item = items_[index];
    // The pointer leaves the list first, because removing the child may destroy the item.
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    inner_->removeChild(item, true);
    refreshView();
}

void ListView::removeLastItem() {
    if (!items_.empty()) {
        removeItem(items_.size() - 1);
    }
}

void ListView::removeAllItems() {
    for (Widget* item : items_) {
        inner_->removeChild(item, true);
    }
    items_.clear();
    refreshView();
}

Widget* ListView::getItem(std::size_t index) const {
    return index < items_.size() ? items_[index] : nullptr;
}

std::size_t ListView::getIndex(const Widget* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == item) {
            return i;
        }
    }
    // The largest value of the type means not found. Passed on to getItem or removeItem, it fails
    // their range check and gives null or does nothing.
    return static_cast<std::size_t>(-1);
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    refreshView();
}

void ListView::setGravity(Gravity gravity) {
    gravity_ = gravity;
    refreshView();
}

void ListView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    refreshView();
}

// Sizes the container to the items, then places them in list order. It ends in
// setInnerContainerPosition, so every layout also calls the scroll listener.
void ListView::refreshView() {
    if (inner_ == nullptr) {
        return;
    }
    const bool vertical = direction_ != Direction::Horizontal;
    float total = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Size s = items_[i]->getBoundingBox().size;
        // The margin goes between items only: two items of 30 with a margin of 10 need 70.
        total += (vertical ? s.height : s.width) + (i > 0 ? margin_ : 0);
    }
    const float topBefore = inner_->getPositionY() + inner_->getContentSize().height;
    if (vertical) {
        inner_->setContentSize({contentSize_.width, std::max(total, contentSize_.height)});
    } else {
        inner_->setContentSize({std::max(total, contentSize_.width), contentSize_.height});
    }
    const Size inner = inner_->getContentSize();
    // Since y grows upwards, a vertical list starts at the top and counts down. With a container
    // 100 high, items of 30 and a margin of 10, the lower edges land at 70 and 30.
    float cursor = vertical ? inner.height : 0;
    for (Widget* item : items_) {
        const Size s{item->getContentSize().width * std::fabs(item->getScaleX()),
                     item->getContentSize().height * std::fabs(item->getScaleY())};
        // Positions refer to the anchor point, so its share of the size is added back below. An
        // item that ignores its anchor is placed by its lower left corner.
        const Vec2 a = item->isIgnoreAnchorPointForPosition() ? Vec2{} : item->getAnchorPoint();
        if (vertical) {
            float x = a.x * s.width;
            if (gravity_ == Gravity::CenterHorizontal) {
                x = (inner.width - s.width) / 2 + a.x * s.width;
            } else if (gravity_ == Gravity::Right) {
                x = inner.width - s.width + a.x * s.width;
            }
            item->setPosition(x, cursor - s.height + a.y * s.height);
            cursor -= s.height + margin_;
        } else {
            item->setPosition(cursor + a.x * s.width,
                              (inner.height - s.height) / 2 + a.y * s.height);
            cursor += s.width + margin_;
        }
    }
    // Keep the top edge where it was (new items appear below what is shown).
    setInnerContainerPosition({inner_->getPositionX(), topBefore - inner.height});
}

void ListView::copySpecialProperties(const Widget* source) {
    ScrollView::copySpecialProperties(source);
    if (const auto* l = dynamic_cast<const ListView*>(source)) {
        margin_ = l->margin_;
        gravity_ = l->gravity_;
    }
}

void ListView::copyClonedChildren(const Widget* source, Widget* target) const {
    const auto* l = dynamic_cast<const ListView*>(source);
    auto* t = dynamic_cast<ListView*>(target);
    if (l == nullptr || t == nullptr) {
        return;
    }
    for (Widget* item : l->items_) {
        // Going through pushBackCustomItem fills the copy's items_ as well as its container, which
        // the inherited version would not do.
        t->pushBackCustomItem(item->clone());
    }
}

}  // namespace engine::ui
