#include "engine/ui/Widget.h"

#include <cmath>

#include "engine/input/EventDispatcher.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

namespace {

template <typename T>
T* made(T* widget) {
    widget->init();
    widget->autorelease();
    return widget;
}

Texture* load(const std::string& file) {
    return file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
}

}  // namespace

void assignTexture(Texture*& slot, Texture* texture) {
    if (texture != nullptr) {
        texture->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = texture;
}

// ---- Widget

Widget* Widget::create() {
    return made(new Widget());
}

Widget::~Widget() {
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

bool Widget::hitTest(const Vec2& worldPoint) const {
    return getContentRect().containsPoint(convertToNodeSpace(worldPoint));
}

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
    if (!enabled_ || !ancestorsVisible() || !hitTest(p) || isClippedAway(p)) {
        return false;
    }
    touchBegan_ = touchMoved_ = p;
    highlighted_ = true;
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
    swallow_ = s->swallow_;
    propagate_ = s->propagate_;
    setTouchEnabled(s->touchEnabled_);
    setSwallowTouches(s->swallow_);
    copySpecialProperties(s);
    setContentSize(s->getContentSize());
}

void Widget::copyClonedChildren(const Widget* source, Widget* target) const {
    for (Node* child : source->getChildren()) {
        if (auto* w = dynamic_cast<Widget*>(child)) {
            target->addChild(w->clone(), w->getLocalZOrder());
        }
    }
}

Widget* Widget::clone() const {
    Widget* copy = createCloneInstance();
    copy->copyProperties(this);
    copyClonedChildren(this, copy);
    return copy;
}

void Widget::drawFill(Renderer& renderer, const DrawState& state, Texture* texture, bool scale9,
                      const float insets[4]) {
    if (texture == nullptr) {
        return;
    }
    if (scale9) {
        drawNineSlice(renderer, state, texture, insets[0], insets[1], insets[2], insets[3],
                      getContentRect());
    } else {
        drawTextureQuad(renderer, state, texture,
                        {0, 0, texture->getPixelsWide(), texture->getPixelsHigh()},
                        getContentRect());
    }
}

// ---- Button

Button* Button::create() {
    auto* b = made(new Button());
    b->setTouchEnabled(true);
    return b;
}

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
    Button* b = create();
    b->loadTextures(normal, pressed, disabled);
    return b;
}

Button::~Button() {
    assignTexture(normal_, nullptr);
    assignTexture(pressed_, nullptr);
    assignTexture(disabled_, nullptr);
    if (title_ != nullptr) {
        title_->release();
    }
}

void Button::setTexture(Texture*& slot, std::string& name, const std::string& file) {
    name = file;
    assignTexture(slot, load(file));
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& file) {
    setTexture(normal_, normalFile_, file);
    fitSize();
}

void Button::loadTexturePressed(const std::string& file) {
    setTexture(pressed_, pressedFile_, file);
}

void Button::loadTextureDisabled(const std::string& file) {
    setTexture(disabled_, disabledFile_, file);
}

void Button::fitSize() {
    if (!customSize_ && normal_ != nullptr) {
        Widget::setContentSize(normal_->getContentSize());
        customSize_ = false;
    }
    if (title_ != nullptr) {
        title_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
    }
}

void Button::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    customSize_ = scale9_;
    if (title_ != nullptr) {
        title_->setPosition(size.width / 2, size.height / 2);
    }
}

void Button::setScale9Enabled(bool enabled) {
    scale9_ = enabled;
}

void Button::setCapInsets(float left, float top, float right, float bottom) {
    insets_[0] = left;
    insets_[1] = top;
    insets_[2] = right;
    insets_[3] = bottom;
}

void Button::setTitleText(const std::string& text) {
    if (title_ == nullptr) {
        title_ = Label::createWithSystemFont(text, "Arial", 20);
        title_->retain();
        title_->setCascadeColorEnabled(true);
        title_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
    } else {
        title_->setString(text);
    }
}

std::string Button::getTitleText() const {
    return title_ != nullptr ? title_->getString() : "";
}

void Button::setTitleFontName(const std::string& font) {
    setTitleText(getTitleText());
    title_->setSystemFontName(font);
}

void Button::setTitleFontSize(float size) {
    setTitleText(getTitleText());
    title_->setSystemFontSize(size);
}

void Button::setTitleColor(const Color3B& color) {
    setTitleText(getTitleText());
    title_->setTextColor({color.r, color.g, color.b, 255});
}

void Button::draw(Renderer& renderer, const DrawState& state) {
    Texture* texture = normal_;
    if ((!enabled_ || !bright_) && disabled_ != nullptr) {
        texture = disabled_;
    } else if (highlighted_ && pressed_ != nullptr) {
        texture = pressed_;
    }
    DrawState look = state;
    if ((!enabled_ || !bright_) && disabled_ == nullptr) {
        look.grey = true;  // no disabled picture: show the normal one dimmed in grey
    } else if (highlighted_ && pressed_ == nullptr) {
        // No pressed picture: a darker normal one shows the press.
        look.color = {static_cast<std::uint8_t>(state.color.r * 4 / 5),
                      static_cast<std::uint8_t>(state.color.g * 4 / 5),
                      static_cast<std::uint8_t>(state.color.b * 4 / 5)};
    }
    drawFill(renderer, look, texture, scale9_, insets_);
}

void Button::visit(Renderer& renderer, const DrawState& parent) {
    if (!visible_) {
        return;
    }
    Widget::visit(renderer, parent);
    if (title_ != nullptr && !title_->getString().empty()) {
        DrawState self = childState(parent);
        title_->setGreyed(greyed_);  // the title is part of the button's own look
        title_->visit(renderer, self);
    }
}

void Button::copySpecialProperties(const Widget* source) {
    const auto* b = dynamic_cast<const Button*>(source);
    if (b == nullptr) {
        return;
    }
    scale9_ = b->scale9_;
    std::copy(b->insets_, b->insets_ + 4, insets_);
    normalFile_ = b->normalFile_;
    pressedFile_ = b->pressedFile_;
    disabledFile_ = b->disabledFile_;
    assignTexture(normal_, b->normal_);
    assignTexture(pressed_, b->pressed_);
    assignTexture(disabled_, b->disabled_);
    customSize_ = b->customSize_;
    if (b->title_ != nullptr) {
        setTitleText(b->title_->getString());
        title_->setSystemFontName(b->title_->getSystemFontName());
        title_->setSystemFontSize(b->title_->getSystemFontSize());
        title_->setTextColor(b->title_->getTextColor());
    }
}

// ---- ImageView

ImageView* ImageView::create() {
    return made(new ImageView());
}

ImageView* ImageView::create(const std::string& file) {
    ImageView* v = create();
    v->loadTexture(file);
    return v;
}

ImageView::~ImageView() {
    assignTexture(texture_, nullptr);
}

void ImageView::loadTexture(const std::string& file) {
    loadTexture(load(file));
}

void ImageView::loadTexture(Texture* texture) {
    assignTexture(texture_, texture);
    hasRect_ = false;
    if (texture != nullptr && !customSize_) {
        Widget::setContentSize(texture->getContentSize());
    }
}

void ImageView::setTextureRect(const Rect& rect) {
    rect_ = rect;
    hasRect_ = true;
    if (!customSize_) {
        Widget::setContentSize(rect.size);
    }
}

void ImageView::setScale9Enabled(bool enabled) {
    scale9_ = enabled;
}

void ImageView::setCapInsets(float left, float top, float right, float bottom) {
    insets_[0] = left;
    insets_[1] = top;
    insets_[2] = right;
    insets_[3] = bottom;
}

void ImageView::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    customSize_ = scale9_;  // a plain picture keeps its own size when it changes
}

void ImageView::draw(Renderer& renderer, const DrawState& state) {
    if (texture_ == nullptr) {
        return;
    }
    if (hasRect_ && !scale9_) {
        drawTextureQuad(renderer, state, texture_,
                        {static_cast<int>(rect_.origin.x), static_cast<int>(rect_.origin.y),
                         static_cast<int>(rect_.size.width), static_cast<int>(rect_.size.height)},
                        getContentRect());
        return;
    }
    drawFill(renderer, state, texture_, scale9_, insets_);
}

void ImageView::copySpecialProperties(const Widget* source) {
    const auto* v = dynamic_cast<const ImageView*>(source);
    if (v == nullptr) {
        return;
    }
    assignTexture(texture_, v->texture_);
    rect_ = v->rect_;
    hasRect_ = v->hasRect_;
    scale9_ = v->scale9_;
    customSize_ = v->customSize_;
    std::copy(v->insets_, v->insets_ + 4, insets_);
}

// ---- Text

Text* Text::create() {
    auto* t = new Text();
    t->init();
    t->label_ = Label::createWithSystemFont("", "Arial", 20);
    t->label_->retain();
    t->label_->setAnchorPoint({0, 0});
    t->label_->setCascadeColorEnabled(true);
    t->autorelease();
    return t;
}

Text* Text::create(const std::string& text, const std::string& font, float size) {
    Text* t = create();
    t->label_->setSystemFontName(font);
    t->label_->setSystemFontSize(size);
    t->setString(text);
    return t;
}

Text::~Text() {
    label_->release();
}

void Text::fit() {
    Widget::setContentSize(label_->getContentSize());
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    fit();
}

void Text::setFontName(const std::string& font) {
    label_->setSystemFontName(font);
    fit();
}

void Text::setFontSize(float size) {
    label_->setSystemFontSize(size);
    fit();
}

void Text::setTextColor(const Color4B& color) {
    label_->setTextColor(color);
}

void Text::setTextAreaSize(const Size& size) {
    label_->setDimensions(size.width, size.height);
    fit();
}

void Text::setTextHorizontalAlignment(TextHAlignment h) {
    label_->setHorizontalAlignment(h);
}
void Text::setTextVerticalAlignment(TextVAlignment v) {
    label_->setVerticalAlignment(v);
}

void Text::visit(Renderer& renderer, const DrawState& parent) {
    Widget::visit(renderer, parent);
}

void Text::draw(Renderer& renderer, const DrawState& state) {
    DrawState inner = state;
    inner.opacity = state.opacity;
    label_->setGreyed(state.grey);
    label_->visit(renderer, inner);
}

void Text::copySpecialProperties(const Widget* source) {
    const auto* t = dynamic_cast<const Text*>(source);
    if (t == nullptr) {
        return;
    }
    label_->setSystemFontName(t->label_->getSystemFontName());
    label_->setSystemFontSize(t->label_->getSystemFontSize());
    label_->setTextColor(t->label_->getTextColor());
    label_->setDimensions(t->label_->getDimensions().width, t->label_->getDimensions().height);
    label_->setHorizontalAlignment(t->label_->getHorizontalAlignment());
    label_->setString(t->label_->getString());
    fit();
}

// ---- TextBMFont

TextBMFont* TextBMFont::create() {
    auto* t = new TextBMFont();
    t->init();
    t->label_ = LabelBMFont::create("", "");
    t->label_->retain();
    t->label_->setAnchorPoint({0, 0});
    t->label_->setCascadeColorEnabled(true);
    t->autorelease();
    return t;
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fontFile) {
    TextBMFont* t = create();
    t->label_->setFntFile(fontFile);
    t->setString(text);
    return t;
}

TextBMFont::~TextBMFont() {
    label_->release();
}

void TextBMFont::setString(const std::string& text) {
    label_->setString(text);
    Widget::setContentSize(label_->getContentSize());
}

void TextBMFont::setFntFile(const std::string& fontFile) {
    label_->setFntFile(fontFile);
    Widget::setContentSize(label_->getContentSize());
}

void TextBMFont::draw(Renderer& renderer, const DrawState& state) {
    label_->setGreyed(state.grey);
    label_->visit(renderer, state);
}

void TextBMFont::copySpecialProperties(const Widget* source) {
    const auto* t = dynamic_cast<const TextBMFont*>(source);
    if (t == nullptr) {
        return;
    }
    label_->setFntFile(t->label_->getFntFile());
    setString(t->getString());
}

// ---- LoadingBar

LoadingBar* LoadingBar::create() {
    return made(new LoadingBar());
}

LoadingBar* LoadingBar::create(const std::string& file, float percent) {
    LoadingBar* bar = create();
    bar->loadTexture(file);
    bar->setPercent(percent);
    return bar;
}

LoadingBar::~LoadingBar() {
    assignTexture(texture_, nullptr);
}

void LoadingBar::loadTexture(const std::string& file) {
    assignTexture(texture_, load(file));
    if (texture_ != nullptr && !customSize_) {
        Widget::setContentSize(texture_->getContentSize());
    }
}

void LoadingBar::setPercent(float percent) {
    if (!std::isfinite(percent)) {
        percent = 0;
    }
    percent_ = std::clamp(percent, 0.0f, 100.0f);
}

void LoadingBar::setCapInsets(float left, float top, float right, float bottom) {
    insets_[0] = left;
    insets_[1] = top;
    insets_[2] = right;
    insets_[3] = bottom;
}

void LoadingBar::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    customSize_ = scale9_;
}

void LoadingBar::draw(Renderer& renderer, const DrawState& state) {
    if (texture_ == nullptr || percent_ <= 0) {
        return;
    }
    const float share = percent_ / 100.0f;
    const float w = contentSize_.width * share;
    const float x = direction_ == Direction::Left ? 0 : contentSize_.width - w;
    const Rect quad{x, 0, w, contentSize_.height};
    if (scale9_) {
        drawNineSlice(renderer, state, texture_, insets_[0], insets_[1], insets_[2], insets_[3],
                      quad);
        return;
    }
    const int tw = texture_->getPixelsWide();
    const int cut = static_cast<int>(std::lround(static_cast<float>(tw) * share));
    const int cx = direction_ == Direction::Left ? 0 : tw - cut;
    if (cut > 0) {
        drawTextureQuad(renderer, state, texture_, {cx, 0, cut, texture_->getPixelsHigh()}, quad);
    }
}

void LoadingBar::copySpecialProperties(const Widget* source) {
    const auto* b = dynamic_cast<const LoadingBar*>(source);
    if (b == nullptr) {
        return;
    }
    assignTexture(texture_, b->texture_);
    percent_ = b->percent_;
    direction_ = b->direction_;
    scale9_ = b->scale9_;
    customSize_ = b->customSize_;
    std::copy(b->insets_, b->insets_ + 4, insets_);
}

// ---- CheckBox

CheckBox* CheckBox::create() {
    auto* c = made(new CheckBox());
    c->setTouchEnabled(true);
    return c;
}

CheckBox* CheckBox::create(const std::string& background, const std::string& cross) {
    CheckBox* c = create();
    c->loadTextures(background, "", cross, "");
    return c;
}

CheckBox::~CheckBox() {
    assignTexture(background_, nullptr);
    assignTexture(backgroundSelected_, nullptr);
    assignTexture(cross_, nullptr);
    assignTexture(disabled_, nullptr);
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& disabled) {
    assignTexture(background_, load(background));
    assignTexture(backgroundSelected_, load(backgroundSelected));
    assignTexture(cross_, load(cross));
    assignTexture(disabled_, load(disabled));
    if (background_ != nullptr) {
        Widget::setContentSize(background_->getContentSize());
    }
}

void CheckBox::draw(Renderer& renderer, const DrawState& state) {
    Texture* back = background_;
    if ((!enabled_ || !bright_) && disabled_ != nullptr) {
        back = disabled_;
    } else if ((highlighted_ || selected_) && backgroundSelected_ != nullptr) {
        back = backgroundSelected_;
    }
    drawFill(renderer, state, back, false, nullptr);
    if (selected_) {
        drawFill(renderer, state, cross_, false, nullptr);
    }
}

void CheckBox::onTouchEnded(Touch* touch) {
    const bool click = highlighted_;
    Widget::onTouchEnded(touch);
    if (click) {
        selected_ = !selected_;
        retain();
        if (event_) {
            event_(this, selected_ ? EventType::Selected : EventType::Unselected);
        }
        release();
    }
}

void CheckBox::copySpecialProperties(const Widget* source) {
    const auto* c = dynamic_cast<const CheckBox*>(source);
    if (c == nullptr) {
        return;
    }
    assignTexture(background_, c->background_);
    assignTexture(backgroundSelected_, c->backgroundSelected_);
    assignTexture(cross_, c->cross_);
    assignTexture(disabled_, c->disabled_);
    selected_ = c->selected_;
}

}  // namespace engine::ui
