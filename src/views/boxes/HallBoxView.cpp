/*
 * Fills the residents' hall box with one list card per bed and keeps it in step with the hall.
 * showBox stores the hall, has residentInit build the cards, registers for the hall's status
 * notifications and opens the box. Each of those notifications runs residentInit again, which
 * rebuilds the whole list from the current bed states instead of patching single cards. The cards
 * are clones of two hidden widgets in the layout, and a tap passes the bed's index to the building
 * controller.
 */
#include "views/boxes/HallBoxView.h"

#include "configures/Configures.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "core/NotificationManager.h"
#include "engine/animation/Armature.h"
#include "engine/animation/ArmatureData.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"
#include "models/BedInfo.h"
#include "models/HallInfo.h"
#include "views/ViewEffects.h"
#include "views/boxes/ResidentCard.h"
#include "views/common/ListRefill.h"
#include "views/common/Widgets.h"

using widgets::child;
using widgets::setText;
using widgets::show;

namespace {

constexpr AudioEffects kEffectClick = AudioEffects::Click;
constexpr int kMaskZ = 3;
constexpr int kCountdownZ = 2;
constexpr float kCountdownFrames = 180;
constexpr float kFramesPerSecond = 60;

// A picture in place of the card's "ico".
void replaceIcon(engine::ui::Widget* card, const std::string& picture) {
    engine::Node* ico = child(card, "ico");
    if (ico == nullptr) {
        return;
    }
    // The old icon is hidden, not removed, because its position and z-order still place the new
    // picture.
    ico->setVisible(false);
    auto* image = engine::ui::ImageView::create(picture);
    image->setPosition(ico->getPosition());
    card->addChild(image, ico->getLocalZOrder());
}

// The hiring countdown: the digits animation jumped to the start of the waiting time.
void addCountdown(engine::ui::Widget* card) {
    engine::Node* ico = child(card, "ico");
    if (ico == nullptr) {
        return;
    }
    ico->setVisible(false);
    engine::ArmatureCache::getInstance()->addFiles("animation/shuzi.png", "animation/shuzi.plist",
                                                   "animation/shuzi.xml");
    engine::Armature* digits = engine::Armature::create("shuzi");
    if (digits == nullptr) {
        return;
    }
    digits->setName("countdown");
    digits->setAnchorPoint({0.5f, 0.5f});
    digits->setPosition(ico->getPosition());
    digits->play("sz");
    const float wait = static_cast<float>(Configures::system->residentEmployWaitingSec);
    // The animation is entered late so that what remains of it lasts as long as the wait. With a
    // wait of 2 seconds it starts at 180 - 60 * 2 = frame 60, leaving 120 frames, or 2 seconds at
    // 60 frames per second. A wait of 3 seconds starts at frame 0, so this fits waits of up to 3
    // seconds.
    digits->gotoFrame(kCountdownFrames - kFramesPerSecond * wait);
    card->addChild(digits, kCountdownZ);
}

}  // namespace

bool HallBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = residentcard::loadHallLayout("HallBoxView");
    if (panel_ == nullptr) {
        return false;
    }
    addChild(panel_);
    show(child(panel_, "recruitPanel"), false);
    show(child(panel_, "recruitResult"), false);
    // btnPerson and btnPerson1 serve only as templates: they stay hidden here, and residentInit
    // makes each clone visible itself.
    show(child(panel_, "btnPerson"), false);
    show(child(panel_, "btnPerson1"), false);
    setText(child(child(panel_, "bg"), "title"), Configures::getInfo(InfoKeys::HallTitle));
    return true;
}

HallBoxView::~HallBoxView() {
    // The observers capture this, so none may outlive the box. Removing them here as well covers a
    // box destroyed without passing through onExit.
    NotificationManager::getInstance()->removeObserver(this);
}

void HallBoxView::onExit() {
    NotificationManager::getInstance()->removeObserver(this);
    // Clearing the flag lets a later showBox register again; otherwise observe would return early
    // and the list would stop following the hall.
    observing_ = false;
    BaseNormalBoxView::onExit();
}

void HallBoxView::showBox(HallInfo* hall) {
    // hall_ has to be set first, since both residentInit and observe read it.
    hall_ = hall;
    residentInit();
    observe();
    scaleOut();
}

void HallBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

void HallBoxView::closePopup(engine::Ref*) {
    playViewEffect(kEffectClick);
    removeFromParent();
}

void HallBoxView::observe() {
    // Registers once per showing: a second showBox must not double the callbacks, and without a
    // hall there is nothing to watch.
    if (observing_ || hall_ == nullptr) {
        return;
    }
    observing_ = true;
    auto* hub = NotificationManager::getInstance();
    for (HallStatus status :
         {HallStatus::EmployStarted, HallStatus::EmployFinished, HallStatus::EmployCancelled,
          HallStatus::CapacityAdded, HallStatus::ResidentSettled, HallStatus::ResidentCleared}) {
        hub->addObserver<HallStatus>(
            status, [this](HallStatus const&, void*, void*) { residentInit(); }, this, hall_,
            PriorityLevel3);
    }
}

void HallBoxView::residentInit() {
    auto* source = dynamic_cast<engine::ui::ListView*>(child(panel_, "lst"));
    auto* person = dynamic_cast<engine::ui::Widget*>(child(panel_, "btnPerson"));
    auto* other = dynamic_cast<engine::ui::Widget*>(child(panel_, "btnPerson1"));
    if (source == nullptr || person == nullptr || other == nullptr) {
        return;
    }
    ListRefill refill;
    if (refill.begin(panel_, source, list_, kMaskZ) == nullptr) {
        return;
    }
    // Both templates lose their highlight before the cloning below, so the cards start from the
    // plain look.
    residentcard::highlight(person, false);
    residentcard::highlight(other, false);

    // Without a hall the count is 0 and the list is simply left empty.
    const std::size_t count = hall_ != nullptr ? hall_->getBedCount() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        BedInfo* bed = hall_->getBed(static_cast<unsigned>(i));
        if (bed == nullptr) {
            continue;
        }
        engine::ui::Widget* card = nullptr;
        // Only an occupied bed uses the btnPerson template; the other four states share btnPerson1
        // and differ in text and icon. A state not listed here leaves card null, and the bed is
        // skipped below.
        switch (bed->getState()) {
            case BedStateResident:
                card = person->clone();
                residentcard::fill(card, bed->getResident());
                break;
            case BedStateEmpty:
                card = other->clone();
                setText(child(card, "text"), Configures::getInfo(InfoKeys::BedEmpty));
                break;
            case BedStateEmploying:
                card = other->clone();
                setText(child(card, "text"), Configures::getInfo(InfoKeys::BedRecruiting));
                addCountdown(card);
                break;
            case BedStateEmployFinish:
                card = other->clone();
                setText(child(card, "text"), Configures::getInfo(InfoKeys::BedCandidates));
                replaceIcon(card, "items/icoAd.png");
                break;
            case BedStateExpend:
                card = other->clone();
                setText(child(card, "text"), Configures::getInfo(InfoKeys::BedMore));
                replaceIcon(card, "items/icoChair.png");
                break;
        }
        if (card == nullptr) {
            continue;
        }
        card->setName("bed" + std::to_string(i));
        card->setVisible(true);
        const unsigned index = static_cast<unsigned>(i);
        // The card remembers the bed's index, not the BedInfo pointer, and hall_ is read at the
        // moment of the tap.
        card->addClickEventListener([this, index](engine::Ref*) {
            if (Controllers::building != nullptr) {
                Controllers::building->residentGirdClick(hall_, index);
            }
        });
        list_->insertCustomItem(card, i);
    }
    refill.restore(list_);
}
