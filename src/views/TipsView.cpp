/*
 * Shows one toast at a time on a single banner node that is built once and reused. show() sets the
 * words, asks restingYOver() for a free place over the box in front and runs either a slide or a
 * fade. While the toast lasts, update() compares front() with the pair in placedFor_ and moves the
 * banner when the open boxes have changed. frontBoxParts() measures the box and restingY() does
 * the arithmetic alone, without touching any node. The view has to be a direct child of a
 * BaseSceneView to see the boxes; under another parent it behaves as if none were open.
 */
#include "views/TipsView.h"

#include <algorithm>
#include <functional>

#include "engine/actions/Action.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Layout.h"
#include "views/BaseSceneView.h"

namespace {

// The node's content rectangle on the screen.
engine::Rect screenRect(const engine::Node* node) {
    // Two opposite corners are converted, and min and abs put them in order again, so a node
    // mirrored by a negative scale still gives a positive width and height.
    const engine::Size s = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace({0, 0});
    const engine::Vec2 b = node->convertToWorldSpace({s.width, s.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The box in front on the scene: the newest confirmation, else the newest panel; or null.
BaseBoxView* frontBox(const BaseSceneView* scene) {
    if (scene == nullptr) {
        return nullptr;
    }
    // Confirmations are asked first because they win over panels whatever the order of opening;
    // within one layer the last entry is the newest.
    if (scene->topBoxes != nullptr && !scene->topBoxes->getBoxes().empty()) {
        return scene->topBoxes->getBoxes().back().first;
    }
    if (scene->normalBoxes != nullptr && !scene->normalBoxes->getBoxes().empty()) {
        return scene->normalBoxes->getBoxes().back().first;
    }
    return nullptr;
}

}  // namespace

TipsView* TipsView::create() {
    auto* view = new TipsView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool TipsView::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    const engine::Size size = engine::Stage::getInstance()->getWinSize();
    banner_ = engine::Scale9Sprite::create("items/notification.png");
    banner_->setName("banner");
    banner_->setPreferredSize({kBannerWidth, kBannerHeight});
    banner_->setAnchorPoint({0.5f, 0});
    // With the anchor on the lower edge, y = screen height puts the whole banner just out of sight
    // above the screen.
    banner_->setPosition({size.width / 2, size.height});
    addChild(banner_);

    auto* icon = engine::Sprite::create("items/woman_icon.png");
    icon->setName("icon");
    icon->setAnchorPoint({0, 0.5f});
    icon->setPosition({0, kBannerHeight / 2});
    // Stays 0 when the picture has no height, which avoids a division by zero and gives the words
    // the whole banner.
    float iconWidth = 0;
    if (icon->getContentSize().height > 0) {
        icon->setScale(kBannerHeight / icon->getContentSize().height);
        iconWidth = icon->getContentSize().width * icon->getScaleX();
    }
    banner_->addChild(icon);

    // Dark words on the light banner, in the room right of the face.
    const float left = iconWidth + kTextMargin;
    // The height left for the words is 83 - 2 * 8 = 67; the width loses the face, the margin after
    // it and the one at the right edge.
    const engine::Size area{kBannerWidth - left - kTextMargin, kBannerHeight - 2 * kTextMargin};
    label_ = engine::Label::createWithSystemFont("~~~", "Arial", kFontSize, area,
                                                 engine::TextHAlignment::Center,
                                                 engine::TextVAlignment::Center);
    label_->setName("text");
    label_->setTextColor(kTextColor);
    label_->setAnchorPoint({0.5f, 0.5f});
    label_->setPosition({left + area.width / 2, kBannerHeight / 2});
    banner_->addChild(label_);
    scheduleUpdate();
    return true;
}

float TipsView::restingY(float height, float left, float right,
                         const std::vector<engine::Rect>& keepClear, float titleBottom) {
    // Y grows upwards, so the highest place has the largest y. On a screen 800 high the top place
    // is 800 - 83 = 717.
    const float top = height - kBannerHeight;
    // The comparisons are strict, so a banner exactly kClearance away counts as clear. The places
    // computed below depend on that: each lies just that far under its own rectangle.
    const auto clear = [&](float y) {
        return std::none_of(keepClear.begin(), keepClear.end(), [&](const engine::Rect& r) {
            return r.getMaxX() + kClearance > left && r.getMinX() - kClearance < right &&
                   r.getMaxY() + kClearance > y && r.getMinY() - kClearance < y + kBannerHeight;
        });
    };
    std::vector<float> places{top};
    for (const engine::Rect& r : keepClear) {
        // A part whose lower edge is at 700 offers 700 - 4 - 83 = 613, where the banner's upper
        // edge reaches 696, four points below the part.
        places.push_back(r.getMinY() - kClearance - kBannerHeight);
    }
    // Highest first, so that the first clear place found is the answer.
    std::sort(places.begin(), places.end(), std::greater<>());
    for (const float y : places) {
        if (y >= 0 && y <= top && clear(y)) {
            return y;
        }
    }
    // restingYOver() starts titleBottom at the screen height, so a value that has not dropped
    // means no title band was found.
    if (titleBottom >= height) {
        return top;
    }
    // Nothing is clear of every part, so only the title is spared. The clamp keeps the banner on
    // the screen: a title bottom at 50 would give -37 and becomes 0.
    return std::clamp(titleBottom - kClearance - kBannerHeight, 0.0f, top);
}

// Walks the box depth first and collects the parts to keep clear. A title node or a touchable
// widget is recorded whole and its children are skipped; a hidden node drops its whole subtree.
// titleBottom is only ever lowered, so the caller has to start it at the screen height.
std::vector<engine::Rect> TipsView::frontBoxParts(engine::Node* box, float* titleBottom) {
    std::vector<engine::Rect> parts;
    if (box == nullptr) {
        return parts;
    }
    // Measured as the box stands once its opening animation is over.
    const float scaleX = box->getScaleX();
    const float scaleY = box->getScaleY();
    // The scale is changed for the measuring alone and put back after the walk, so no return may
    // be added between the two.
    box->setScale(1);
    const std::function<void(engine::Node*, const engine::Rect*)> visit =
        [&](engine::Node* node, const engine::Rect* clip) {
            if (!node->isVisible()) {
                return;
            }
            engine::Rect r = screenRect(node);
            if (clip != nullptr) {
                if (!r.intersectsRect(*clip)) {
                    return;  // scrolled out of its list
                }
                // Only the part of a list entry that shows inside its list counts; what is
                // scrolled away cannot be covered.
                r = r.intersection(*clip);
            }
            const std::string& name = node->getName();
            if (name == "ribbon" || name == "title") {
                parts.push_back(r);
                if (titleBottom != nullptr) {
                    *titleBottom = std::min(*titleBottom, r.getMinY());
                }
                return;
            }
            auto* widget = dynamic_cast<engine::ui::Widget*>(node);
            const bool list = dynamic_cast<engine::ui::ScrollView*>(node) != nullptr;
            // A scroll view is passed over even when it takes touches, since recording it would
            // block its whole area; its entries are visited instead. Buttons and check boxes count
            // even with their touch switched off.
            if (widget != nullptr && !list &&
                (widget->isTouchEnabled() || dynamic_cast<engine::ui::Button*>(node) != nullptr ||
                 dynamic_cast<engine::ui::CheckBox*>(node) != nullptr)) {
                parts.push_back(r);
                return;
            }
            const engine::Rect inner = list ? screenRect(node) : engine::Rect{};
            for (engine::Node* child : node->getChildren()) {
                visit(child, list ? &inner : clip);
            }
        };
    visit(box, nullptr);
    box->setScale(scaleX, scaleY);
    return parts;
}

float TipsView::restingYOver(engine::Node* box) const {
    const engine::Size size = engine::Stage::getInstance()->getWinSize();
    float titleBottom = size.height;
    // Without a box the list is empty and titleBottom keeps the screen height, so restingY()
    // answers with the top place.
    const std::vector<engine::Rect> keep = frontBoxParts(box, &titleBottom);
    return restingY(size.height, (size.width - kBannerWidth) / 2, (size.width + kBannerWidth) / 2,
                    keep, titleBottom);
}

std::pair<engine::Node*, std::size_t> TipsView::front() const {
    const auto* scene = dynamic_cast<const BaseSceneView*>(getParent());
    if (scene == nullptr) {
        return {nullptr, 0};
    }
    // The count makes the pair differ even when the front box stays the same, as when a panel
    // opens beneath a confirmation.
    const std::size_t open = (scene->normalBoxes != nullptr ? scene->normalBoxes->size() : 0) +
                             (scene->topBoxes != nullptr ? scene->topBoxes->size() : 0);
    return {frontBox(scene), open};
}

void TipsView::show(const std::string& text) {
    label_->setString(text);
    const engine::Size size = engine::Stage::getInstance()->getWinSize();
    age_ = 0;
    // Stored before the toast starts, so update() leaves it alone until the boxes change.
    placedFor_ = front();
    const float y = restingYOver(placedFor_.first);

    // A new toast starts over from the top edge, whatever the last one was doing.
    banner_->stopAllActions();
    banner_->setPosition({size.width / 2, size.height});
    banner_->setOpacity(255);
    // Stopping the old actions above also dropped their final callback, so an earlier toast cannot
    // clear this flag while the new one shows.
    showing_ = true;
    if (y >= size.height - kBannerHeight) {
        // The moves are relative and cancel out (-83, then +83), so they must start from the
        // position just set. The banner ends out of sight by itself and only the flag needs
        // clearing.
        banner_->runAction(
            engine::Sequence::create(engine::MoveBy::create(kSlideSeconds, {0, -kBannerHeight}),
                                     engine::DelayTime::create(kStaySeconds),
                                     engine::MoveBy::create(kSlideSeconds, {0, kBannerHeight}),
                                     engine::CallFunc::create([this] { showing_ = false; })));
        return;
    }
    banner_->setPosition({size.width / 2, y});
    banner_->setOpacity(0);
    banner_->runAction(engine::Sequence::create(
        engine::FadeIn::create(kSlideSeconds), engine::DelayTime::create(kStaySeconds),
        engine::FadeOut::create(kSlideSeconds), engine::CallFunc::create([this] { putBack(); })));
}

void TipsView::update(float dt) {
    if (!showing_) {
        return;
    }
    age_ += dt;
    const auto now = front();
    if (now == placedFor_) {
        return;
    }
    // Stored even when no box is left, so that the next box to open is again seen as a change.
    placedFor_ = now;
    if (now.first == nullptr) {
        return;  // the boxes closed: nothing left to keep clear, the toast ends where it is
    }
    const engine::Size size = engine::Stage::getInstance()->getWinSize();
    const float y = restingYOver(now.first);
    // The toast keeps its original end: a box opening 0.5 s in leaves 0.1 + 2.0 - 0.5 = 1.6 s
    // before the fade, and one opening during the final slide or fade leaves 0.
    const float left = std::max(0.0f, kSlideSeconds + kStaySeconds - age_);
    banner_->stopAllActions();
    banner_->setPosition({size.width / 2, y});
    banner_->setOpacity(255);
    banner_->runAction(engine::Sequence::create(engine::DelayTime::create(left),
                                                engine::FadeOut::create(kSlideSeconds),
                                                engine::CallFunc::create([this] { putBack(); })));
}

// A faded toast ends transparent at its resting place, so both position and opacity are reset for
// the next one.
void TipsView::putBack() {
    const engine::Size size = engine::Stage::getInstance()->getWinSize();
    banner_->setPosition({size.width / 2, size.height});
    banner_->setOpacity(255);
    showing_ = false;
}

std::string TipsView::getText() const {
    return label_->getString();
}
