#include "views/BaseBoxView.h"

#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Button.h"
#include "views/BaseSceneView.h"
#include "views/BoxView.h"
#include "views/ViewEffects.h"

namespace {

constexpr float kGrowSeconds = 0.13f;
constexpr int kOpeningTag = 0x0b0e;
// Before every listener bound to a node: the box is in place before any widget hears the touch.
constexpr int kHurryPriority = -100;
constexpr float kSettleSeconds = 0.08f;
constexpr float kSlideSeconds = 0.13f;
constexpr float kCloseButtonLift = 39;

engine::Size designSize() {
    return engine::Stage::getInstance()->getWinSize();
}

// The box's own layer when it is one of the kind; closing goes through that layer's list.
template <class T>
void closeOnLayer(T* box) {
    if (auto* layer = dynamic_cast<BoxView<T>*>(box->getParent()); layer != nullptr) {
        layer->closeBox(box);
    }
}

}  // namespace

// A box keeps no size of its own: its children are laid out around its origin, which the
// opening animations put at the centre of the screen.
bool BaseBoxView::init() {
    return true;
}

bool BaseBoxView::onTouchBegan(engine::Touch* /*touch*/, engine::Node* /*target*/) {
    return true;
}

void BaseBoxView::scaleOut() {
    const engine::Size size = designSize();
    const engine::Vec2 centre{size.width / 2, size.height / 2};
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    setScale(0);
    setPosition(centre);
    const std::vector<engine::Node*> children = getChildren();
    for (engine::Node* child : children) {
        child->setPosition(child->getPosition() - centre);
    }
    beforeOpenAnimation();
    engine::log("BaseBoxView: a box opens");
    auto* opening = engine::Sequence::create(engine::ScaleTo::create(kGrowSeconds, 1.2f),
                                             engine::ScaleTo::create(kSettleSeconds, 1.0f),
                                             engine::CallFunc::create([this] { opened(); }));
    opening->setTag(kOpeningTag);
    runAction(opening);
    startOpening(centre);
}

void BaseBoxView::slideOut() {
    playViewEffect(AudioEffects::BoxSlide);
    const engine::Vec2 target = getPosition();
    setPositionY(-designSize().height);
    beforeOpenAnimation();
    engine::log("BaseBoxView: a box opens");
    auto* opening = engine::Sequence::create(engine::MoveTo::create(kSlideSeconds, target),
                                             engine::CallFunc::create([this] { opened(); }));
    opening->setTag(kOpeningTag);
    runAction(opening);
    startOpening(target);
}

void BaseBoxView::startOpening(engine::Vec2 target) {
    openTarget_ = target;
    if (hurry_ != nullptr) {
        return;
    }
    hurry_.reset(engine::EventListenerTouchOneByOne::create());
    hurry_->onTouchBegan = [this](engine::Touch*, engine::Node*) {
        finishOpening();
        return false;  // the touch goes on to the box's widgets, now in place
    };
    engine::Stage::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        hurry_, kHurryPriority);
}

void BaseBoxView::finishOpening() {
    if (getActionByTag(kOpeningTag) == nullptr) {
        return;
    }
    stopActionByTag(kOpeningTag);
    setScale(1);
    setPosition(openTarget_);
    opened();
}

BaseBoxView::~BaseBoxView() {
    if (hurry_ != nullptr) {
        engine::Stage::getInstance()->getEventDispatcher()->removeEventListener(hurry_);
    }
}

// Every box that logs its opening logs its being open, so a script playing the game can wait
// until no box is on its way.
void BaseBoxView::opened() {
    if (hurry_ != nullptr) {
        // Possibly from inside the listener's own call: it lives to the end of the frame.
        engine::Stage::getInstance()->getEventDispatcher()->removeEventListener(hurry_);
        hurry_.releaseLater();
    }
    engine::log("BaseBoxView: a box is open");
    onOpenAnimationFinished();
}

void BaseBoxView::addButtonClose() {
    auto* button = engine::ui::Button::create("items/lh_btn_close1.png", "items/lh_btn_close1.png");
    button->setName("btnClose");
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition({0, -designSize().height / 2 + kCloseButtonLift});
    button->addClickEventListener([this](engine::Ref*) { removeFromParent(); });
    addChild(button);
}

void BaseNormalBoxView::removeFromParentAndCleanup(bool /*cleanup*/) {
    closeOnLayer<BaseNormalBoxView>(this);
}

void BaseTopBoxView::removeFromParentAndCleanup(bool /*cleanup*/) {
    closeOnLayer<BaseTopBoxView>(this);
}

void BaseBoxView::closeAfter(std::optional<AudioEffects> effect,
                             const std::function<void(void*)>& callback) {
    if (getParent() == nullptr) {
        return;
    }
    if (effect) {
        playViewEffect(*effect);
    }
    auto keep = callback;  // the callback may destroy what holds it
    engine::keepToFrameEnd(this);
    if (keep) {
        keep(nullptr);
    }
    removeFromParent();
}
