/*
 * Builds a short-lived figure on a floor item and lets engine actions do the rest, with no state
 * kept between calls. The reward's picture and count are children of the figure, so they walk
 * along with it and go when its sequence ends in RemoveSelf. Their own shorter sequences run
 * beside the walk and hide them earlier.
 */
#include "views/building/ElevatorReward.h"

#include <string>

#include "configures/Configures.h"
#include "engine/actions/Action.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "views/building/ResidentView.h"
#include "views/building/ScreenCommon.h"

namespace {

// An empty name means no picture: an unknown type, or type 2 while no basic goods are configured.
// play then leaves the icon out.
std::string rewardPicture(int rewardType) {
    switch (rewardType) {
        case 0:
            return "items/icon_coin.png";
        case 1:
            return "items/diamond.png";
        case 2:
            if (GoodsConfigure* basic = Configures::getBasicGoods()) {
                return screen::pictureName("material/material_%d.png", static_cast<int>(basic->id));
            }
            return {};
        default:
            return {};
    }
}

// Makes a new action per call, since play puts several bobs into one sequence and each step needs
// its own object.
engine::ActionInterval* bobUp() {
    return engine::MoveBy::create(ElevatorReward::kBobSeconds, {0, ElevatorReward::kBobHeight});
}

engine::ActionInterval* bobDown() {
    return engine::MoveBy::create(ElevatorReward::kBobSeconds, {0, -ElevatorReward::kBobHeight});
}

}  // namespace

void ElevatorReward::play(engine::Node* floorItem, ResidentConfigure* passenger, int rewardType,
                          unsigned count) {
    if (floorItem == nullptr) {
        return;
    }
    ResidentView* walker = ResidentView::create(passenger);
    if (walker == nullptr) {
        return;
    }
    walker->setPosition(kStart);
    walker->setScale(-ResidentView::kScale, ResidentView::kScale);
    walker->playByIndex(1);
    // Starts invisible so that the fade-in has something to do.
    walker->setOpacity(0);
    floorItem->addChild(walker, kZ);
    // The walk takes 0.5 + 2.5 + 0.3 + 1.2 = 4.5 s, from (150, 40) to (285, 40) and up to (285,
    // 65). The children must finish within that time, as they are removed with the figure.
    walker->runAction(engine::Sequence::create(
        engine::FadeIn::create(kFadeInSeconds),
        engine::MoveTo::create(kWalkSeconds, {kStart.x + kWalkDistance, kStart.y}),
        engine::MoveTo::create(kStepSeconds, {kStart.x + kWalkDistance, kStart.y + kStepUp}),
        engine::FadeOut::create(kFadeOutSeconds), engine::RemoveSelf::create()));

    // The picture bobs three times, the count two and a half, then both vanish.
    const std::string picture = rewardPicture(rewardType);
    if (!picture.empty()) {
        auto* icon = engine::Sprite::create(picture);
        icon->setPosition(kIconAt);
        icon->setScale(-kIconScale, kIconScale);
        walker->addChild(icon, 1);
        // Three full bobs of 1 s each bring the icon back to its starting height before it fades
        // at 3 s.
        icon->runAction(engine::Sequence::create(
            engine::Repeat::create(engine::Sequence::create(bobUp(), bobDown()), 3),
            engine::FadeOut::create(0.1f)));
    }
    auto* label = engine::Label::createWithSystemFont(
        std::string("+").append(std::to_string(count)), "Arial", kCountFontSize);
    // The mirrored parent flips x: -20 lands to the right of the figure and the icon's 10 to the
    // left.
    label->setPosition(kCountAt);
    // Two mirrors cancel out; without this the text would read backwards.
    label->setScaleX(-1);
    // Dark on the light floor pictures the rider walks across.
    label->setTextColor({96, 52, 16, 255});
    walker->addChild(label, 1);
    // Ends on an upward half, so the count fades at 2.5 s while 5 points above its start.
    label->runAction(engine::Sequence::create(bobUp(), bobDown(), bobUp(), bobDown(), bobUp(),
                                              engine::FadeOut::create(0.1f)));
}
