/*
 * Gives scene nodes touch handling, cloning and picture filling, as the base for the panels and
 * buttons. A touch that passes the checks in onTouchBegan sets the highlight, and later moves or a
 * parent can clear it; whether it is still set at release decides between a click and a cancel. At
 * each stage the ancestor widgets hear of the touch before the widget's own callbacks do, which
 * lets a scrolling parent take it over. Cloning runs from a fresh instance through the shared
 * properties to the subclass's own, and then to the child widgets.
 */
#include "engine/ui/Widget.h"

#include <cmath>

#include "engine/input/EventDispatcher.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

// Makes `slot` own one reference to `texture`; null just empties it. The new texture is retained
// before the old one is released, since both may be the same object and the release could drop its
// last reference.
void assignTexture(Texture*& slot, Texture* texture) {
    if (texture != nullptr) {
        texture->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = texture;
}

Texture* textureFor(const std::string& file) {
    return file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
}

Widget* Widget::create() {
    return made(new Widget());
}

Widget::~Widget() {
    // The listener's callbacks capture this widget, so it must leave the dispatcher before the
    // widget is gone.
    if (listener_ != nullptr) {
        Stage::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
}

bool Widget::init() {
    anchorPoint_ = {0.5f, 0.5f};
    return true;
}

void Widget::registerListener() {
    if (listener_ != nullptr) {
        return;
    }
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    // Applies a choice that setSwallowTouches may have stored before there was a listener.
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t, Node*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Node*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Node*) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Node*) { onTouchCancelled(t); };
    Stage::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                       this);
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) {
        return;
    }
    touchEnabled_ = enabled;
    if (enabled) {
        registerListener();
    } else if (listener_ != nullptr) {
        Stage::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
        // Cleared so that registerListener builds a new listener when touch is enabled again.
        listener_ = nullptr;
    }
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_ != nullptr) {
        listener_->setSwallowTouches(swallow);
    }
}

void Widget::onEnter() {
    Node::onEnter();
}

void Widget::onExit() {
    // A widget taken off the stage in mid-press must not come back looking pressed, and a release
    // that still arrives counts as a cancel.
    highlighted_ = false;
    Node::onExit();
}

bool Widget::ancestorsVisible() const {
    for (const Node* n = this; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

// Goes through the virtual getHitRect, so a button's enlarged touch area counts here, while
// drawing keeps to the content rectangle.
bool Widget::hitTest(const Vec2& worldPoint) const {
    return getHitRect().containsPoint(convertToNodeSpace(worldPoint));
}

// Checks every clipping panel above the widget, not just the nearest: a row scrolled out of its
// view still has a rectangle there, but must not take touches where it is cut off.
bool Widget::isClippedAway(const Vec2& worldPoint) const {
    for (const Node* n = getParent(); n != nullptr; n = n->getParent()) {
        const auto* panel = dynamic_cast<const Layout*>(n);
        if (panel != nullptr && panel->isClippingEnabled() &&
            !panel->getContentRect().containsPoint(panel->convertToNodeSpace(worldPoint))) {
            return true;
        }
    }
    return false;
}

void Widget::sendEvent(TouchEventType type) {
    // A callback may remove this widget from its parent; the extra reference keeps it alive until
    // both callbacks have run.
    retain();
    if (touch_) {
        touch_(this, type);
    }
    if (type == TouchEventType::Ended && click_) {
        click_(this);
    }
    release();
}

namespace {
// The nearest ancestor that is a widget; plain nodes in between are skipped.
Widget* parentWidget(const Node* node) {
    for (Node* n = node->getParent(); n != nullptr; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n)) {
            return w;
        }
    }
    return nullptr;
}
}  // namespace

void Widget::propagate(TouchEventType type, Touch* touch) {
    if (!propagate_) {
        return;
    }
    if (Widget* parent = parentWidget(this)) {
        parent->interceptTouchEvent(type, this, touch);
    }
}

// The climb ends at a widget with propagation off, at the topmost widget, or at an override that
// does not pass the event on.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // Passed on upwards with the widget that was touched.
    if (!propagate_) {
        return;
    }
    if (Widget* parent = parentWidget(this)) {
        parent->interceptTouchEvent(type, sender, touch);
    }
}

bool Widget::onTouchBegan(Touch* touch) {
    const Vec2 p = touch->getLocation();
    // A refused touch returns before any state changes, so the highlight and the stored points
    // stay as they were.
    if (!enabled_ || !ancestorsVisible() || !hitTest(p) || isClippedAway(p)) {
        return false;
    }
    touchBegan_ = touchMoved_ = p;
    highlighted_ = true;
    // Held across both calls, since a parent's handler could also drop the widget before sendEvent
    // takes its own reference.
    retain();
    propagate(TouchEventType::Began, touch);
    sendEvent(TouchEventType::Began);
    release();
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    touchMoved_ = touch->getLocation();
    retain();
    // A parent may take the touch over while it hears of the move and clear the highlight.
    const bool wasHighlighted = highlighted_;
    propagate(TouchEventType::Moved, touch);
    // The highlight can only be lost here, not regained: a finger that slides off and back on
    // still ends in Canceled.
    if (wasHighlighted && highlighted_) {
        highlighted_ = hitTest(touchMoved_);
    }
    sendEvent(TouchEventType::Moved);
    release();
}

void Widget::onTouchEnded(Touch* touch) {
    touchEnded_ = touch->getLocation();
    retain();
    propagate(TouchEventType::Ended, touch);
    // Read after the parents have heard of the release, so one that clears the highlight at that
    // point still prevents the click. Parents are told Ended even when the widget itself then
    // reports Canceled.
    const bool click = highlighted_;
    highlighted_ = false;
    sendEvent(click ? TouchEventType::Ended : TouchEventType::Canceled);
    release();
}

void Widget::onTouchCancelled(Touch* touch) {
    retain();
    propagate(TouchEventType::Canceled, touch);
    highlighted_ = false;
    sendEvent(TouchEventType::Canceled);
    release();
}

void Widget::copyProperties(const Widget* s) {
    setName(s->getName());
    setTag(s->getTag());
    setUserData(s->getUserData());
    setContentSize(s->getContentSize());
    setAnchorPoint(s->getAnchorPoint());
    setIgnoreAnchorPointForPosition(s->isIgnoreAnchorPointForPosition());
    setPosition(s->getPosition());
    setScale(s->getScaleX(), s->getScaleY());
    setRotationSkewX(s->getRotationSkewX());
    setRotationSkewY(s->getRotationSkewY());
    setVisible(s->isVisible());
    setOpacity(s->getOpacity());
    setColor(s->getColor());
    setCascadeOpacityEnabled(s->isCascadeOpacityEnabled());
    setCascadeColorEnabled(s->isCascadeColorEnabled());
    setGreyed(s->isGreyed());
    localZOrder_ = s->getLocalZOrder();
    bright_ = s->bright_;
    enabled_ = s->enabled_;
    // Stored before setTouchEnabled so that a listener made there starts with it. The
    // setSwallowTouches call afterwards covers a clone that already had a listener, as a new
    // Button does.
    swallow_ = s->swallow_;
    propagate_ = s->propagate_;
    setTouchEnabled(s->touchEnabled_);
    setSwallowTouches(s->swallow_);
    copySpecialProperties(s);
    // Set again in case copySpecialProperties changed the size, for instance by loading a picture.
    setContentSize(s->getContentSize());
}

// Copies child widgets only; plain nodes among the children are left out of the clone. Each
// child's clone() brings its own subtree along.
void Widget::copyClonedChildren(const Widget* source, Widget* target) const {
    for (Node* child : source->getChildren()) {
        if (auto* w = dynamic_cast<Widget*>(child)) {
            target->addChild(w->clone(), w->getLocalZOrder());
        }
    }
}

Widget* Widget::clone() const {
    // The virtual call makes an instance of the source's own class, so copySpecialProperties finds
    // the type it expects.
    Widget* copy = createCloneInstance();
    copy->copyProperties(this);
    copyClonedChildren(this, copy);
    return copy;
}

void Widget::drawFill(Renderer& renderer, const DrawState& state, Texture* texture,
                      const PictureFill& fill) {
    // Without a picture nothing is drawn, so callers may pass an empty slot.
    if (texture == nullptr) {
        return;
    }
    if (fill.scale9) {
        const float* insets = fill.insets;
        drawNineSlice(renderer, state, texture, insets[0], insets[1], insets[2], insets[3],
                      getContentRect());
    } else {
        // The whole picture is stretched over the content rectangle, whatever its own proportions.
        drawTextureQuad(renderer, state, texture,
                        {0, 0, texture->getPixelsWide(), texture->getPixelsHigh()},
                        getContentRect());
    }
}

}  // namespace engine::ui
