/*
 * Runs the truck's trips as action sequences on a node that build() hangs on the track. drive()
 * works out from the time left which leg the trip has reached, places the truck there and queues
 * the legs that remain. Each sequence ends in arrive(), which parks the truck and turns its button
 * back on. build() has to succeed before drive() has any effect.
 */
#include "views/building/DeliveryTruck.h"

#include <algorithm>
#include <utility>

#include "configures/Configures.h"
#include "engine/actions/Action.h"
#include "engine/animation/Armature.h"
#include "engine/animation/ArmatureData.h"
#include "engine/ui/Widget.h"
#include "views/building/ScreenCommon.h"

bool DeliveryTruck::build(engine::ui::Widget* track, std::function<void()> onClick) {
    // A second call keeps the first truck and its first click handler and still returns true; the
    // new `onClick` is dropped.
    if (truck_ != nullptr || track == nullptr) {
        return truck_ != nullptr;
    }
    engine::ArmatureCache::getInstance()->addFiles("animation/truck.png", "animation/truck.plist",
                                                   "animation/truck.xml");
    truck_ = engine::Armature::create("truck");
    if (truck_ == nullptr) {
        return false;
    }
    const engine::Size size = truck_->getContentSize();
    truck_->setAnchorPoint({0.5f, 0.5f});
    // With the centre anchor, x is the truck's middle: a truck 100 wide gets 480 - 50 = 430, so
    // its right edge meets the track's end.
    base_ = {kTrackWidth - size.width / 2, size.height + kParkedLift};
    truck_->setPosition(base_);
    truck_->setScale(1);
    truck_->setCompletionCallback(
        [](engine::Armature* a, const std::string&, bool) { a->stopAllActions(); });
    track->addChild(truck_, 0, kTag);

    button_ = engine::ui::Widget::create();
    button_->setContentSize({size.width, size.height + kButtonExtraHeight});
    button_->setAnchorPoint({0.5f, 0.5f});
    button_->setPosition(size.width / 2, size.height / 2);
    button_->setTouchEnabled(true);
    button_->addClickEventListener([click = std::move(onClick)](engine::Ref*) {
        if (click) {
            click();
        }
    });
    truck_->addChild(button_, 1);
    return true;
}

void DeliveryTruck::arrive() {
    truck_->setPosition(base_);
    truck_->stopAllActions();
    truck_->stop();
    button_->setEnabled(true);
    screen::playEffect(AudioEffects::TruckArrived);
}

void DeliveryTruck::drive(float leftSeconds, float tripSeconds) {
    if (truck_ == nullptr) {
        return;
    }
    truck_->stopAllActions();
    truck_->play("truck_t");
    button_->setEnabled(false);
    // Has to come before the clamp, whose upper bound may not lie below its lower one, and before
    // the divisions by shares of the trip.
    if (tripSeconds <= 0) {
        arrive();
        return;
    }
    const float left = std::clamp(leftSeconds, 0.0f, tripSeconds);
    const float elapsed = tripSeconds - left;
    const float out = kOutShare * tripSeconds;
    const float back = kBackShare * tripSeconds;
    const float width = truck_->getContentSize().width;
    const engine::Vec2 offRight{width + kTrackWidth, base_.y};
    // Captures this object, so it must outlive any sequence still running on the truck.
    auto* arrived = engine::CallFunc::create([this]() { arrive(); });
    if (elapsed < out) {
        // Driving out: from where the truck would be by now, on to the far left, then away.
        screen::playEffect(AudioEffects::TruckLeaves);
        const float driven = elapsed * kDriveOutDistance / out;
        truck_->setPosition(base_.x - driven, base_.y);
        // The wait can reuse `out` because the away share, 1 - 0.375 - 0.25, is also 0.375. For a
        // trip of 80 with 60 left, 20 have passed of the 30 driving out: the truck starts 400 left
        // of its base, drives 10 more seconds, waits 30 and returns in 20, which makes 60.
        truck_->runAction(engine::Sequence::create(
            engine::MoveTo::create(out - elapsed, {base_.x - kDriveOutDistance, base_.y}),
            engine::DelayTime::create(out), engine::Place::create(offRight),
            engine::MoveTo::create(back, base_), arrived));
    } else if (left > back) {
        // Away: out of sight until the way back begins.
        truck_->setPosition(truck_->getPositionX() + kAwayShift, truck_->getPositionY());
        // For a trip of 80 with 40 left, it waits 40 - 20 = 20 seconds and then takes the full 20
        // to come back.
        truck_->runAction(engine::Sequence::create(engine::DelayTime::create(left - back),
                                                   engine::Place::create(offRight),
                                                   engine::MoveTo::create(back, base_), arrived));
    } else {
        // Coming back: in from the right, as far along as the time left says.
        truck_->setPosition((left / back) * offRight.x, truck_->getPositionY());
        truck_->runAction(engine::Sequence::create(engine::MoveTo::create(left, base_), arrived));
    }
}
