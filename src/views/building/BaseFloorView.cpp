/*
 * Draws one floor of the tower: its front panel, build countdown, state icon and the residents
 * walking in it. init clones the front from the main layout and subscribes to this floor's
 * notifications, so the floor model must be set beforehand. Building, staffing and activation then
 * arrive through onStateChanged and updateStateIcon, while a repeating timer drives countDown. A
 * view out of sight is suspended: its ticks still record the time left, and the label catches up
 * when it returns.
 */
#include "views/building/BaseFloorView.h"
#include "views/common/Widgets.h"

#include "configures/Configures.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "core/NotificationManager.h"
#include "core/Texts.h"
#include "core/TimerManager.h"
#include "core/Utils.h"
#include "engine/actions/Action.h"
#include "engine/animation/Armature.h"
#include "engine/animation/ArmatureData.h"
#include "engine/base/Log.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"
#include "models/BaseFloorInfo.h"
#include "models/FactoryInfo.h"
#include "views/building/ResidentView.h"
#include "views/building/ScreenCommon.h"

namespace {

// These paths double as state names: updateStateIcon compares against them to choose between the
// ring and the bar.
constexpr const char* kBuildingIcon = "items/state_building.png";
constexpr const char* kHireIcon = "items/state_hire.png";
constexpr const char* kWaitingIcon = "items/state_waiting.png";

// An armature centred on `parent`, playing `movement`; its actions stop when a movement ends.
engine::Armature* ringArmature(const std::string& file, const std::string& name,
                               const std::string& movement, engine::Node* parent) {
    // The picture, plist and xml must share the same base path, as just the ending differs.
    engine::ArmatureCache::getInstance()->addFiles(file + ".png", file + ".plist", file + ".xml");
    engine::Armature* armature = engine::Armature::create(name);
    if (armature == nullptr) {
        return nullptr;
    }
    armature->setAnchorPoint({0.5f, 0.5f});
    armature->setPosition(parent->getContentSize().width / 2, parent->getContentSize().height / 2);
    armature->setScale(1.01f);
    armature->setPaced(true);  // a decorative loop: every other frame looks the same
    armature->setCompletionCallback(
        [](engine::Armature* a, const std::string&, bool) { a->stopAllActions(); });
    armature->play(movement);
    // Order 2 puts the animation above the radial progress, which sits at 1 in the same ring.
    parent->addChild(armature, 2);
    return armature;
}

}  // namespace

// Both the observers and the timer hold this view's pointer, so neither may outlive it. This also
// covers an init that failed after registering.
BaseFloorView::~BaseFloorView() {
    NotificationManager::getInstance()->removeObserver(this);
    stopCountdown();
}

bool BaseFloorView::init() {
    if (!Layer::init() || floor_ == nullptr) {
        return false;
    }
    auto* hub = NotificationManager::getInstance();
    hub->addObserver<FloorStatus>(
        FloorStatus::Built,
        [this](FloorStatus const& s, void* sender, void* data) { onStateChanged(s, sender, data); },
        this, floor_, PriorityLevel3);
    hub->addObserver<FloorStatus>(
        FloorStatus::Activated,
        [this](FloorStatus const& s, void* sender, void* data) { onStateChanged(s, sender, data); },
        this, floor_, PriorityLevel3);
    hub->addObserver<FactoryStatus>(
        FactoryStatus::WorkerAssigned,
        [this](FactoryStatus const&, void*, void*) { updateStateIcon(nullptr, 0, 0, ""); }, this,
        floor_, PriorityLevel3);

    auto* scroll = widgets::find(screen::mainLayout(), "mainScroll");
    auto* templ = widgets::findWidget(scroll, "floorFront");
    if (templ == nullptr) {
        engine::log("Floor %u: the layout has no floorFront", floor_->getNumber());
        return false;
    }
    // The template in the main layout is shared by the floor views: it stays hidden, and each view
    // shows its own clone.
    templ->setVisible(false);
    front_ = templ->clone();
    front_->setVisible(true);

    const unsigned number = floor_->getNumber();
    if (auto* num = dynamic_cast<engine::ui::Text*>(frontChild("lbFloorNum"))) {
        num->setString(std::to_string(number));
        // Floor 1 shows neither its number nor the backing behind it.
        num->setVisible(number != 1);
    }
    if (auto* bg = frontChild("bg")) {
        bg->setVisible(number != 1);
    }
    if (auto* flower = dynamic_cast<engine::ui::Widget*>(frontChild("flower"))) {
        // The flower marks a floor that is finished but not yet activated. It takes no touches, so
        // it does not catch the tap meant for the floor.
        flower->setVisible(!floor_->isActivated() && !floor_->isBuilding());
        flower->setTouchEnabled(false);
    }
    FloorConfigure* record = floor_->getConfigure();
    if (auto* name = dynamic_cast<engine::ui::Text*>(frontChild("lbFloorName"))) {
        name->setString(record != nullptr ? texts::tr(record->name) : "");
    }
    if (auto* top = dynamic_cast<engine::ui::ImageView*>(frontChild("floorTop"))) {
        top->loadTexture(screen::pictureName(
            "items/roof_%d.png", static_cast<int>(record != nullptr ? record->roof : 1)));
    }
    remaining_ = floor_->getLeftTime();
    auto* time = frontChild("lbTime");
    // Time left means the floor is still being built: the label is set at once, because the
    // timer's first tick comes later, and the building icon is shown with it.
    if (remaining_ > 0) {
        if (auto* label = dynamic_cast<engine::ui::TextBMFont*>(time)) {
            label->setString(
                Utils::timeSplit(remaining_, Configures::getInfo(InfoKeys::TimeUnits)));
            label->setVisible(true);
        }
        countdownTimer_ = TimerManager::getInstance()->alloc([this](void*) { countDown(nullptr); },
                                                             1, 0, TimerManager::kRepeatForever);
        updateStateIcon(kBuildingIcon, remaining_, record != nullptr ? record->buildTime : 0, "");
    } else if (time != nullptr) {
        time->setVisible(false);
    }
    // The bar starts hidden in every case; it appears when updateStateIcon is given an icon other
    // than building, hire or waiting.
    if (auto* barBg = frontChild("barBg")) {
        barBg->setVisible(false);
    }
    if (auto* bar = frontChild("bar")) {
        bar->setVisible(false);
    }
    // The tag is derived from the floor number, so a front panel can be found by number.
    addChild(front_, 2, static_cast<int>(number) + kFrontPanelTagBase);
    return true;
}

engine::Node* BaseFloorView::frontChild(const std::string& name) const {
    return widgets::find(front_, name);
}

// Zero stands for no timer, so calling this twice, or on a floor that never counted down, does
// nothing.
void BaseFloorView::stopCountdown() {
    if (countdownTimer_ != 0) {
        TimerManager::getInstance()->stop(countdownTimer_);
        countdownTimer_ = 0;
    }
}

// The start of a touch is declined and moves are ignored here; the click is passed to the
// controller when the touch ends.
bool BaseFloorView::onTouchBeganFloor(engine::Touch*) {
    return false;
}

void BaseFloorView::onTouchMoveFloor(engine::Touch*) {}

void BaseFloorView::onTouchEndedFloor(engine::Touch*) {
    if (Controllers::building != nullptr) {
        Controllers::building->clickFloor(this, floor_);
    }
}

void BaseFloorView::countDown(void*) {
    // The time is taken from the model rather than counted down here, so late or lost ticks cannot
    // make it drift. It is stored even while suspended, which lets showSkippedTicks show the
    // latest value without asking the model.
    remaining_ = floor_->getLeftTime();
    if (isSuspended()) {
        countdownSkipped_ = true;
        return;
    }
    if (auto* label = dynamic_cast<engine::ui::TextBMFont*>(frontChild("lbTime"))) {
        label->setString(Utils::timeSplit(remaining_, Configures::getInfo(InfoKeys::TimeUnits)));
    }
}

// Repeated calls with the same state return early, so suspend and wake stay paired. The catch-up
// comes after wake, when the view is live again.
void BaseFloorView::setInView(bool inView) {
    if (inView == isInView()) {
        return;
    }
    if (!inView) {
        suspend();
        return;
    }
    wake();
    showSkippedTicks();
}

// Makes up for any number of missed ticks with one label update: if the time fell from 100 to 95
// while out of sight, the label goes straight to 95.
void BaseFloorView::showSkippedTicks() {
    if (!countdownSkipped_) {
        return;
    }
    countdownSkipped_ = false;
    if (countdownTimer_ == 0) {
        return;  // the countdown ended meanwhile and its label went with it
    }
    if (auto* label = dynamic_cast<engine::ui::TextBMFont*>(frontChild("lbTime"))) {
        label->setString(Utils::timeSplit(remaining_, Configures::getInfo(InfoKeys::TimeUnits)));
    }
}

void BaseFloorView::onStateChanged(FloorStatus const& status, void*, void*) {
    auto* flower = dynamic_cast<engine::ui::Widget*>(frontChild("flower"));
    // Finished but not activated: the countdown and building icon go, and the flower takes their
    // place until the floor is activated.
    if (status == FloorStatus::Built) {
        if (auto* time = frontChild("lbTime")) {
            time->setVisible(false);
        }
        if (flower != nullptr) {
            flower->setVisible(true);
            flower->setTouchEnabled(false);
        }
        stopCountdown();
        updateStateIcon(nullptr, 0, 0, "");
    } else if (status == FloorStatus::Activated) {
        if (flower != nullptr) {
            flower->setVisible(false);
        }
        playActivation();
    }
}

// Plays the opening animation and reports floorActivated when it completes. If the armature or
// front panel is missing, the report is made at once, so activation does not hang on an animation
// that cannot play.
void BaseFloorView::playActivation() {
    screen::playEffect(AudioEffects::Unlock);
    engine::ArmatureCache::getInstance()->addFiles(
        "animation/JiHuoLC.png", "animation/JiHuoLC.plist", "animation/JiHuoLC.xml");
    engine::Armature* cut = engine::Armature::create("JHLC");
    // The completion lambda captures this local pointer instead of the view, so it needs the floor
    // model alone.
    BaseFloorInfo* floor = floor_;
    if (cut == nullptr || front_ == nullptr) {
        if (Controllers::building != nullptr) {
            Controllers::building->floorActivated(floor, 0);
        }
        return;
    }
    cut->setAnchorPoint({0.5f, 0.5f});
    if (auto* flower = frontChild("flower")) {
        // Plays over the spot of the flower, which onStateChanged has just hidden.
        cut->setPosition(flower->getPosition());
    }
    cut->setCompletionCallback([floor](engine::Armature* a, const std::string&, bool) {
        // The armature is stopped and hidden but remains a child of the front panel.
        a->stopAllActions();
        a->stop();
        a->setVisible(false);
        if (Controllers::building != nullptr) {
            Controllers::building->floorActivated(floor, 0);
        }
    });
    cut->play("jhlcccc");
    front_->addChild(cut, 5, "activation");
}

// Sets, updates or clears the state shown on the floor. A null icon clears it, the icon already
// shown is updated in place, and a different one is built from scratch. The label matters just for
// icons drawn as a bar.
void BaseFloorView::updateStateIcon(const char* icon, long leftSeconds, long totalSeconds,
                                    std::string label) {
    // The share of time gone: 150 seconds left of 200 gives 25. A total of zero or less gives 100,
    // which also avoids dividing by zero.
    const float percent = totalSeconds > 0 ? static_cast<float>(totalSeconds - leftSeconds) *
                                                 100.0f / static_cast<float>(totalSeconds)
                                           : 100.0f;
    if (stateIcon_ != nullptr && icon != nullptr && stateIconName_ == icon) {
        // The same icon (a producing factory's, every second): its progress and label change in
        // place, and its animation runs on.
        if (auto* timer = widgets::childAs<engine::ProgressTimer>(stateIcon_, "progress")) {
            // A sweep still running would overwrite the percentage set next, so it is stopped
            // first.
            timer->stopAllActions();
            timer->setPercentage(percent);
            // At the very start the ring sweeps to full by itself over the time left: 299 of 300
            // seconds left is about 0.33 percent, so it sweeps. At 290 left it is about 3.3, and
            // the ring holds that value until the next call.
            if (percent < 1) {
                timer->runAction(engine::ProgressTo::create(static_cast<float>(leftSeconds), 100));
            }
        }
        const std::string& name = stateIconName_;
        if (name != kHireIcon && name != kBuildingIcon && name != kWaitingIcon) {
            if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(frontChild("bar"))) {
                bar->setPercent(percent);
                if (auto* text = widgets::findAs<engine::ui::Text>(bar, "lbName")) {
                    text->setString(label);
                }
            }
        }
        return;
    }
    if (stateIcon_ != nullptr) {
        // The progress and the animation are children of the ring and leave with it. The name is
        // cleared too, so the next call cannot take the removed icon for the current one.
        stateIcon_->removeFromParent();
        stateIcon_ = nullptr;
        stateIconName_.clear();
    }
    if (icon == nullptr) {
        return;
    }
    // As a std::string the name is compared by its text in the branches below; two const char
    // pointers would be compared by address.
    const std::string name = icon;
    auto* ring = engine::Sprite::create("items/state_progress_outer.png");
    ring->setAnchorPoint({0.5f, 0.5f});
    ring->setPosition(kStateIconX, kStateIconY);
    // The ring belongs to the floor view itself, not to the front panel, so frontChild does not
    // find it.
    addChild(ring, kStateIconZ);
    stateIcon_ = ring;
    stateIconName_ = name;

    auto* timer =
        engine::ProgressTimer::create(engine::Sprite::create("items/state_progress_inner.png"));
    timer->setType(engine::ProgressTimer::Type::Radial);
    timer->setAnchorPoint({0.5f, 0.5f});
    timer->setPosition(ring->getContentSize().width / 2, ring->getContentSize().height / 2);
    timer->setPercentage(percent);
    // The in-place update above looks the timer up by this name.
    timer->setName("progress");
    ring->addChild(timer, 1);
    if (percent < 1) {
        timer->runAction(engine::ProgressTo::create(static_cast<float>(leftSeconds), 100));
    }

    auto* barBg = frontChild("barBg");
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(frontChild("bar"));
    // Hiring and waiting need no progress bar, so both hide it; hiring puts a still picture on the
    // ring, waiting an animation.
    if (name == kHireIcon) {
        auto* picture = engine::Sprite::create(name);
        picture->setAnchorPoint({0.5f, 0.5f});
        picture->setPosition(ring->getContentSize().width / 2, ring->getContentSize().height / 2);
        picture->setScale(0.9f);
        ring->addChild(picture, 2);
        ring->setVisible(true);
        if (barBg != nullptr) {
            barBg->setVisible(false);
        }
        if (bar != nullptr) {
            bar->setVisible(false);
        }
    } else if (name == kBuildingIcon) {
        ringArmature("animation/hammer", "hammer_mov", "hm_mov", ring);
    } else if (name == kWaitingIcon) {
        ringArmature("animation/freetime", "freetime", "freetime_d", ring);
        if (barBg != nullptr) {
            barBg->setVisible(false);
        }
        if (bar != nullptr) {
            bar->setVisible(false);
        }
    } else {
        // Any other icon shows its progress in the bar. The ring is hidden but kept, because
        // stateIcon_ and its name are what let the next call update in place.
        ring->setVisible(false);
        if (barBg != nullptr) {
            barBg->setVisible(true);
        }
        if (bar != nullptr) {
            bar->setVisible(true);
            bar->setPercent(percent);
            if (auto* text = widgets::findAs<engine::ui::Text>(bar, "lbName")) {
                text->setString(label);
            }
        }
    }
}

// Adds walking figures for residents not yet shown; those already present stay untouched, so the
// full list can be passed again. Residents missing from the list are not removed here:
// residentExpel does that.
void BaseFloorView::showResident(std::vector<ResidentConfigure*> list) {
    for (std::size_t n = 0; n < list.size(); ++n) {
        // Drawn for every entry, skipped ones included, so the number of draws depends on the
        // list's length alone.
        const auto x = static_cast<float>(Utils::getRandomNumber(170, 300));
        // The limit goes by place in the list, not by figures added: null entries and residents
        // already shown use up places too.
        if (n >= static_cast<std::size_t>(kMaxShownResidents)) {
            continue;
        }
        ResidentConfigure* resident = list[n];
        if (resident == nullptr || shown_.count(resident) != 0) {
            continue;
        }
        ResidentView* figure = ResidentView::create(resident);
        if (figure == nullptr) {
            continue;
        }
        figure->playByIndex(0);
        figure->setAnchorPoint({0.5f, 0.5f});
        figure->setPosition(x, kResidentY);
        // residentExpel finds the figure again by this tag, so both must build it from the id and
        // the same base.
        addChild(figure, 3, static_cast<int>(resident->id) + kResidentTagBase);
        // The negative x scale mirrors the figure; its size is the same on both axes.
        figure->setScale(-ResidentView::kScale, ResidentView::kScale);
        figure->walk();
        shown_[resident] = static_cast<unsigned>(n);
    }
}

// An id with no figure on this floor, such as one past the display limit, is ignored.
void BaseFloorView::residentExpel(unsigned residentId) {
    auto* figure =
        dynamic_cast<ResidentView*>(getChildByTag(static_cast<int>(residentId) + kResidentTagBase));
    if (figure == nullptr) {
        return;
    }
    // The record is read from the figure before it is removed, since removal may free the figure.
    // Erasing the entry lets showResident add the same resident again later.
    shown_.erase(figure->getConfigure());
    figure->removeFromParent();
}

StoreRoomView* StoreRoomView::create(BaseFloorInfo* floor) {
    // The floor goes in through the constructor because init refuses to run without one.
    return makeFloorView(new StoreRoomView(floor));
}

RoughView* RoughView::create(BaseFloorInfo* floor) {
    return makeFloorView(new RoughView(floor));
}
