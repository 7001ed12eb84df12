#include "views/TipsView.h"

#include "engine/actions/Action.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/text/Label.h"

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
    banner_->setPosition({size.width / 2, size.height});
    addChild(banner_);

    auto* icon = engine::Sprite::create("items/woman_icon.png");
    icon->setName("icon");
    icon->setAnchorPoint({0, 0.5f});
    icon->setPosition({0, kBannerHeight / 2});
    float iconWidth = 0;
    if (icon->getContentSize().height > 0) {
        icon->setScale(kBannerHeight / icon->getContentSize().height);
        iconWidth = icon->getContentSize().width * icon->getScaleX();
    }
    banner_->addChild(icon);

    // Dark words on the light banner, in the room right of the face.
    const float left = iconWidth + kTextMargin;
    const engine::Size area{kBannerWidth - left - kTextMargin, kBannerHeight - 2 * kTextMargin};
    label_ = engine::Label::createWithSystemFont("~~~", "Arial", kFontSize, area,
                                                 engine::TextHAlignment::Center,
                                                 engine::TextVAlignment::Center);
    label_->setName("text");
    label_->setTextColor(kTextColor);
    label_->setAnchorPoint({0.5f, 0.5f});
    label_->setPosition({left + area.width / 2, kBannerHeight / 2});
    banner_->addChild(label_);
    return true;
}

void TipsView::show(const std::string& text) {
    label_->setString(text);
    if (showing_) {
        const engine::Size size = engine::Stage::getInstance()->getWinSize();
        banner_->setPosition({size.width / 2, size.height});
        banner_->stopAllActions();
    } else {
        showing_ = true;
    }
    banner_->runAction(
        engine::Sequence::create(engine::MoveBy::create(kSlideSeconds, {0, -kBannerHeight}),
                                 engine::DelayTime::create(kStaySeconds),
                                 engine::MoveBy::create(kSlideSeconds, {0, kBannerHeight}),
                                 engine::CallFunc::create([this] { showing_ = false; })));
}

std::string TipsView::getText() const {
    return label_->getString();
}
