#include "views/guide/GuideView.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "configures/Configures.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "controllers/SystemController.h"
#include "core/TimerManager.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "views/BoxView.h"
#include "views/BuildingSceneView.h"
#include "views/building/BuildingView.h"
#include "views/building/ScreenCommon.h"
#include "views/hud/CurrencyBarView.h"

namespace {

constexpr int kHoldTag = 0x6d1;
constexpr int kPulseTag = 0x6d2;
// Room between a card and what it must not cover, and the welcome's second card's place.
constexpr float kCardGap = 6;
constexpr float kSecondCardY = 590;

// What each step shows. A null picture hides the text picture; a hand at NaN stays where it was.
// A hand from below is turned over to point up at its target, where pointing down would hide
// the words or the countdown the step explains.
struct StepLook {
    engine::Rect rect;
    const char* picture;
    engine::Vec2 picturePosition;
    engine::Vec2 hand;
    bool fromBelow = false;
};

constexpr float kStay = NAN;

// The tap targets, in design points of the 480 x 800 frame, and the step's instruction.
const StepLook kSteps[GuideView::kStepCount] = {
    {{30, 360, 400, 150}, "guide/guide0001.png", {229, 700}, {240, 483}},
    {{43, 520, 394, 170}, nullptr, {}, {240, 675}},
    {{30, 360, 400, 150}, nullptr, {}, {240, 483}},
    {{145, 412, 185, 44}, "guide/guide0003.png", {229, 590}, {240, 483}},
    {{20, 360, 420, 150}, "guide/guide0004.png", {240, 590}, {240, 483}},
    {{215, 195, 50, 50}, nullptr, {}, {240, 172}, true},  // under OK, clear of the box's words
    {{215, 195, 50, 50}, nullptr, {}, {kStay, kStay}, true},
    {{20, 360, 420, 150}, "guide/guide0005.png", {240, 590}, {229, 483}},
    // On the Bread Roll line itself, beside its picture, above its time and clear of the slot
    // price.
    {{140, 430, 200, 50}, "guide/guide0018.png", {240, 350}, {200, 495}},
    {{140, 430, 200, 50}, "guide/guide0018.png", {240, 350}, {200, 495}},
    {{140, 430, 200, 50}, "guide/guide0018.png", {240, 350}, {200, 495}},
    {{140, 430, 200, 50}, "guide/guide0018.png", {240, 350}, {200, 495}},
    // Under the finish-now button, clear of the job's countdown; the card over the locked goods.
    {{36, 522, 98, 44}, "guide/guide0006.png", {240, 345}, {64, 514}, true},
    {{214, 13, 52, 52}, nullptr, {}, {240, 120}},
    {{20, 360, 420, 150}, "guide/guide0007.png", {240, 590}, {240, 483}},
    {{350, 110, 100, 90}, "guide/guide0008.png", {240, 630}, {400, 88}, true},  // the truck
    {{238, 166, 150, 65}, nullptr, {}, {330, 280}},
    {{350, 110, 100, 90}, "guide/guide0019.png", {240, 590}, {400, 88}, true},
    {{245, 171, 140, 55}, "guide/guide0011.png", {240, 430}, {330, 280}},
    {{214, 13, 52, 52}, nullptr, {}, {240, 120}},
    {{100, 185, 160, 140}, "guide/guide0012.png", {240, 463}, {150, 313}},
    {{65, 573, 360, 55}, nullptr, {}, {375, 650}},  // the bed's row, right of its words
    // On the letters button at its envelope, clear of the letters count above it.
    {{75, 455, 320, 60}, nullptr, {}, {135, 525}},
    {{65, 568, 360, 55}, nullptr, {}, {375, 645}},
    {{263, 110, 140, 46}, "guide/guide0013.png", {240, 370}, {320, 220}},
    {{214, 13, 52, 52}, nullptr, {}, {240, 120}},
    {{20, 360, 420, 150}, "guide/guide0014.png", {240, 670}, {240, 530}},
    {{54, 430, 48, 53}, nullptr, {}, {70, 510}},
    // The card in the list's empty room below her row, clear of the box's title, and the hand
    // from below, clear of the card's words.
    {{55, 568, 370, 65}, "guide/guide0015.png", {240, 440}, {240, 560}, true},
    // Low in the box, over the locked goods, near the close button it names and clear of the
    // level line and the new worker's running job.
    {{214, 13, 52, 52}, "guide/guide0016.png", {240, 250}, {240, 120}},
};

static_assert(GuideView::kStepCollectGoods == BuildingController::kGuideCollectStep,
              "the controller's collect step is the guide's");

engine::EventDispatcher* touches() {
    return engine::Stage::getInstance()->getEventDispatcher();
}

// The moment a step's target takes a tap: what a script playing the tutorial waits for.
void logTakesTap(int step) {
    engine::log("GuideView: step %d takes its tap", step);
}

}  // namespace

bool GuideView::stepOnBox(int step) {
    // The steps whose rectangle lies on a box's widget (docs/tutorial.md).
    static constexpr int kBoxSteps[] = {1,  5,  6,  8,  9,  10, 11, 12, 13, 16,
                                        18, 19, 21, 22, 23, 24, 25, 27, 28, 29};
    return std::find(std::begin(kBoxSteps), std::end(kBoxSteps), step) != std::end(kBoxSteps);
}

bool GuideView::sceneReadyFor(int step) {
    const BaseSceneView* scene = BaseSceneView::running();
    if (scene == nullptr) {
        return true;
    }
    const bool boxes = (scene->normalBoxes != nullptr && scene->normalBoxes->size() > 0) ||
                       (scene->topBoxes != nullptr && scene->topBoxes->size() > 0);
    if (boxes != stepOnBox(step)) {
        return false;
    }
    // Goods still flying to the bag are not in it yet: an order sent now would lack them.
    const auto* building = dynamic_cast<const BuildingSceneView*>(scene);
    const CurrencyBarView* flights = building != nullptr ? building->getCurrencyBarView() : nullptr;
    return boxes || flights == nullptr || flights->getFlyingGoods().empty();
}

void GuideView::announceWhenReady() {
    if (!readyCheck_ || readyCheck_(step_)) {
        logTakesTap(step_);
        announcing_ = false;
        return;
    }
    // Told once the step's widget is there (a box still on its way in, or one still closing).
    if (!announcing_) {
        announcing_ = true;
        scheduleUpdate();
    }
}

void GuideView::update(float) {
    if (!announcing_) {
        unscheduleUpdate();
        return;
    }
    if (finished_ || (readyCheck_ && !readyCheck_(step_))) {
        return;
    }
    announcing_ = false;
    unscheduleUpdate();
    logTakesTap(step_);
}

GuideView* GuideView::create() {
    auto* view = new GuideView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

GuideView::~GuideView() {
    stopSkipTimer();
    if (listener_ != nullptr) {
        touches()->removeEventListener(listener_);
    }
}

void GuideView::setStepRect() {
    stepRects_.clear();
    for (const StepLook& look : kSteps) {
        stepRects_.push_back(look.rect);
    }
}

bool GuideView::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    setName("guide");
    setStepRect();

    listener_.reset(engine::EventListenerTouchOneByOne::create());
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](engine::Touch* touch, engine::Node* target) {
        return onTouchBegan(touch, target);
    };
    listener_->onTouchEnded = [this](engine::Touch* touch, engine::Node* target) {
        onTouchEnded(touch, target);
    };
    touches()->addEventListenerWithSceneGraphPriority(listener_, this);

    // The overlay: a transparent cover drawn everywhere but in the hole, so the screen is not
    // darkened and the hole marks the one place that takes a tap.
    const engine::Size size = engine::Stage::getInstance()->getVisibleSize();
    hole_ = engine::LayerColor::create({0, 0, 0, 0}, 100, 100);
    hole_->setName("hole");
    clip_ = engine::ClippingNode::create(hole_);
    clip_->setName("clip");
    clip_->setInverted(true);
    cover_ = engine::LayerColor::create({0, 0, 0, 0}, size.width, size.height);
    cover_->setName("cover");
    clip_->addChild(cover_);
    addChild(clip_);

    toNextStep();
    return true;
}

void GuideView::onExit() {
    // A guide taken off in the middle of a wait leaves the game touchable.
    if (holding_) {
        holding_ = false;
        touches()->setEnabled(true);
    }
    stopSkipTimer();
    engine::Layer::onExit();
}

bool GuideView::onTouchBegan(engine::Touch* /*touch*/, engine::Node* /*target*/) {
    return !busy_;
}

void GuideView::onTouchEnded(engine::Touch* touch, engine::Node* /*target*/) {
    if (finished_ || step_ < 0 || step_ >= static_cast<int>(stepRects_.size())) {
        return;
    }
    const engine::Vec2 point = touch->getLocation();
    if (!stepRects_[static_cast<std::size_t>(step_)].containsPoint(point)) {
        return;
    }
    if (readyCheck_ && !readyCheck_(step_)) {
        engine::log("GuideView: step %d is not ready for its tap yet", step_);
        return;
    }
    // The tap goes on to the game as a fresh touch at the same point; being busy, the guide does
    // not claim it, so the widget beneath gets an ordinary tap.
    engine::keepToFrameEnd(this);
    busy_ = true;
    const engine::Vec2 inView = touch->getLocationInView();
    touches()->injectTouch(engine::TouchPhase::Began, touch->getId(), inView);
    touches()->injectTouch(engine::TouchPhase::Ended, touch->getId(), inView);
    busy_ = false;
    toNextStep();
    if (step_ == kStepOfferQuickBuild) {
        startSkipTimer();
    }
}

void GuideView::setNextDetails() {
    if (step_ < 0 || step_ >= static_cast<int>(stepRects_.size())) {
        return;
    }
    const engine::Rect& rect = stepRects_[static_cast<std::size_t>(step_)];
    hole_->setContentSize(rect.size);
    hole_->setPosition(rect.origin);
    announceWhenReady();
}

void GuideView::toNextStep() {
    if (finished_) {
        return;
    }
    ++step_;
    if (auto* scene = dynamic_cast<BuildingSceneView*>(getParent())) {
        scene->setGuideStep(step_);
    }
    if (step_ >= static_cast<int>(stepRects_.size())) {
        finish();
        return;
    }
    enterStep();
}

void GuideView::enterStep() {
    const StepLook& look = kSteps[step_];
    if (step_ == kStepWelcome) {
        hand_ = engine::Sprite::create(kHandPicture);
        hand_->setName("hand");
        addChild(hand_, kHandZ);
        secondPicture_ = engine::Sprite::create("guide/guide0002.png");
        secondPicture_->setName("secondPicture");
        secondPicture_->setPosition({229, kSecondCardY});
        addChild(secondPicture_, kPictureZ);
    } else if (step_ == kStepPickFactory && secondPicture_ != nullptr) {
        secondPicture_->removeFromParent();
        secondPicture_ = nullptr;
    }
    if (step_ == kStepQuickBuild) {
        stopSkipTimer();
    }
    if (look.picture != nullptr) {
        showText(look.picture, look.picturePosition);
    } else {
        hideText();
    }
    if (step_ == kStepWelcome && secondPicture_ != nullptr && textPicture_ != nullptr) {
        // The second card hangs just below the first, whatever their heights.
        const float firstBottom =
            textPicture_->getPositionY() - textPicture_->getContentSize().height / 2;
        const float half = secondPicture_->getContentSize().height / 2;
        secondPicture_->setPositionY(std::min(kSecondCardY, firstBottom - kCardGap - half));
    }
    if (!std::isnan(look.hand.x)) {
        placeHand(look.hand, look.fromBelow, step_ >= kStepFirstQueue && step_ <= kStepLastQueue);
    }

    switch (step_) {
        case kStepQuickBuild:
            // Its tap lands on the quick-build button inside the hole of the step before.
            announceWhenReady();
            break;
        case kStepFactoryUnlocked:
            holdTouches(1.5f, [this] { setNextDetails(); });
            break;
        case kStepGoodsUnlocked:
        case kStepOpenFactory:
            if (step_ == kStepOpenFactory) {
                textPicture_->setVisible(false);
            }
            holdTouches(0.3f, [this] {
                if (step_ == kStepOpenFactory) {
                    textPicture_->setVisible(true);
                }
                setNextDetails();
            });
            break;
        case kStepTruckTrip: {
            // The truck's whole trip: nothing may reach the game until it is back.
            const int trip =
                Configures::system != nullptr ? Configures::system->sendingOrderMaxTime : 0;
            holdTouches(static_cast<float>(trip) + 0.5f, [this] {
                setNextDetails();
                hideText();
            });
            break;
        }
        case kStepHiring:
            holdTouches(3.5f, [this] { setNextDetails(); });
            break;
        default:
            setNextDetails();
            break;
    }
}

void GuideView::finish() {
    finished_ = true;
    stopSkipTimer();
    if (textPicture_ != nullptr) {
        textPicture_->removeFromParent();
        textPicture_ = nullptr;
    }
    if (hand_ != nullptr) {
        hand_->removeFromParent();
        hand_ = nullptr;
    }
    engine::log("GuideView: the tutorial is finished");
    // The system controller takes this layer off the scene; it stays alive until this call is
    // done with it.
    engine::keepToFrameEnd(this);
    if (Controllers::system != nullptr) {
        Controllers::system->guideFinish();
    }
}

void GuideView::showText(const char* file, engine::Vec2 position) {
    if (textPicture_ == nullptr) {
        textPicture_ = engine::Sprite::create(file);
        textPicture_->setName("textPicture");
        addChild(textPicture_, kPictureZ);
    } else if (textFile_ != file) {
        textPicture_->setTexture(file);
    }
    textFile_ = file;
    // A card never covers the top bar's gauges, however tall its words made it.
    const float top = screen::visibleHeight() - BuildingView::kTopBarDepth - kCardGap;
    const float half = textPicture_->getContentSize().height / 2;
    textPicture_->setPosition({position.x, std::min(position.y, top - half)});
    textPicture_->setVisible(true);
}

void GuideView::hideText() {
    if (textPicture_ != nullptr) {
        textPicture_->setVisible(false);
    }
}

void GuideView::placeHand(engine::Vec2 position, bool fromBelow, bool pause) {
    if (hand_ == nullptr) {
        return;
    }
    hand_->setPosition(position);
    hand_->setRotation(fromBelow ? 180 : 0);
    hand_->stopActionByTag(kPulseTag);
    hand_->setScale(1);
    engine::ActionInterval* pulse =
        pause ? static_cast<engine::ActionInterval*>(engine::Sequence::create(
                    engine::DelayTime::create(0.3f), engine::ScaleTo::create(0.5f, 1.1f),
                    engine::ScaleTo::create(0.5f, 0.9f)))
              : engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.1f),
                                         engine::ScaleTo::create(0.5f, 0.9f));
    engine::Action* forever = engine::RepeatForever::create(pulse);
    forever->setTag(kPulseTag);
    hand_->runAction(forever);
}

void GuideView::holdTouches(float seconds, std::function<void()> then) {
    if (hand_ != nullptr) {
        hand_->setVisible(false);
    }
    holding_ = true;
    touches()->setEnabled(false);
    stopActionByTag(kHoldTag);
    engine::Action* wait = engine::Sequence::create(engine::DelayTime::create(seconds),
                                                    engine::CallFunc::create([this, then] {
                                                        holding_ = false;
                                                        touches()->setEnabled(true);
                                                        if (hand_ != nullptr) {
                                                            hand_->setVisible(true);
                                                        }
                                                        if (then) {
                                                            then();
                                                        }
                                                    }));
    wait->setTag(kHoldTag);
    runAction(wait);
}

void GuideView::startSkipTimer() {
    stopSkipTimer();
    skipTimer_ = TimerManager::getInstance()->alloc(
        [this](void*) {
            stopSkipTimer();
            engine::log("GuideView: no tap in a minute; the script skips to step %d",
                        kStepAfterSkip);
            while (step_ < kStepAfterSkip && !finished_) {
                toNextStep();
            }
        },
        kSkipSeconds, 0, 1);
}

void GuideView::stopSkipTimer() {
    if (skipTimer_ != 0) {
        TimerManager::getInstance()->stop(skipTimer_);
        skipTimer_ = 0;
    }
}

engine::Vec2 GuideView::getFingertip() const {
    if (hand_ == nullptr) {
        return {};
    }
    const float reach = hand_->getRotation() == 180 ? kFingertipReach : -kFingertipReach;
    return hand_->getPosition() + engine::Vec2{0, reach};
}
