/*
 * Shows one bed's candidates as cards and passes the player's decision to the building controller.
 * init loads the hall layout and hides what is not displayed directly; showBox then fills the list
 * through residentList and calls scaleOut. The choice lives in selected_, an index into the
 * candidates that each card also carries as its tag, so select can find the cards again and the
 * hire button can send the index.
 */
#include "views/boxes/ResidentShowListBoxView.h"

#include "configures/Configures.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"
#include "models/BedInfo.h"
#include "views/ViewEffects.h"
#include "views/boxes/ResidentCard.h"
#include "views/common/Widgets.h"

using widgets::child;
using widgets::setText;
using widgets::show;

namespace {

constexpr AudioEffects kEffectClick = AudioEffects::Click;
constexpr AudioEffects kEffectHire = AudioEffects::Employ;
constexpr float kCandidateAnchorY = 0.37f;

}  // namespace

bool ResidentShowListBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = residentcard::loadHallLayout("ResidentShowListBoxView");
    if (panel_ == nullptr) {
        return false;
    }
    addChild(panel_);
    // "btnPerson" is hidden but still needed: residentList clones it for each candidate.
    for (const char* unused : {"lst", "btnPerson", "btnPerson1", "recruitPanel"}) {
        show(child(panel_, unused), false);
    }
    setText(child(child(panel_, "bg"), "title"), Configures::getInfo(InfoKeys::HallTitle));
    return true;
}

void ResidentShowListBoxView::showBox(BedInfo* bed) {
    residentList(bed);
    scaleOut();
}

// Starts over on each call: the selection returns to 0 and the old cards go before new ones come,
// so the tags match the order of this bed's candidates. A null bed gives an empty list.
void ResidentShowListBoxView::residentList(BedInfo* bed) {
    bed_ = bed;
    selected_ = 0;
    engine::Node* result = child(panel_, "recruitResult");
    show(result, true);
    list_ = dynamic_cast<engine::ui::ListView*>(child(result, "lst"));
    auto* person = dynamic_cast<engine::ui::Widget*>(child(panel_, "btnPerson"));
    if (list_ == nullptr || person == nullptr) {
        return;
    }
    list_->setClippingEnabled(true);
    list_->setClippingType(engine::ui::Layout::ClippingType::Scissor);
    list_->removeAllItems();
    const std::vector<ResidentInfo*> candidates =
        bed != nullptr ? bed->getCandidates() : std::vector<ResidentInfo*>{};
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        engine::ui::Widget* card = person->clone();
        residentcard::fill(card, candidates[k], kCandidateAnchorY);
        setText(child(card, "text_1"), Configures::getInfo(InfoKeys::ResidentLevel));
        // fill has just set these two by the resident's job, so they must be hidden after it, or
        // fill would show one of them again.
        show(child(card, "icoCurrent"), false);
        show(child(card, "text_2_0"), false);
        card->setTag(static_cast<int>(k));
        card->setVisible(true);
        residentcard::highlight(card, k == selected_);
        // The listener keeps its own copy of the index, so the third card still reports 2 when it
        // is tapped long after the loop has ended.
        const unsigned index = static_cast<unsigned>(k);
        card->addClickEventListener([this, index](engine::Ref*) {
            playViewEffect(kEffectClick);
            select(index);
        });
        list_->pushBackCustomItem(card);
    }
    if (auto* giveUp = dynamic_cast<engine::ui::Widget*>(child(result, "btnGiveUp"))) {
        giveUp->addClickEventListener([this](engine::Ref*) {
            playViewEffect(kEffectClick);
            if (Controllers::building != nullptr) {
                Controllers::building->cancelEmploy(this, bed_);
            }
        });
    }
    if (auto* hire = dynamic_cast<engine::ui::Widget*>(child(result, "btnInvent"))) {
        hire->addClickEventListener([this](engine::Ref*) {
            playViewEffect(kEffectClick);
            playViewEffect(kEffectHire);
            if (Controllers::building != nullptr) {
                // Both fields are read at the click, not when the listener is set, so the
                // candidate sent is the one selected last.
                Controllers::building->employResident(this, bed_, selected_);
            }
        });
    }
}

// The old highlight goes off before the new one goes on, so tapping the selected card again leaves
// it lit. Moving from 0 to 2 unlights tag 0, lights tag 2 and sets selected_ to 2.
void ResidentShowListBoxView::select(unsigned index) {
    if (list_ == nullptr) {
        return;
    }
    if (auto* old =
            dynamic_cast<engine::ui::Widget*>(list_->getChildByTag(static_cast<int>(selected_)))) {
        residentcard::highlight(old, false);
    }
    if (auto* now =
            dynamic_cast<engine::ui::Widget*>(list_->getChildByTag(static_cast<int>(index)))) {
        residentcard::highlight(now, true);
        selected_ = index;
    }
}

void ResidentShowListBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

void ResidentShowListBoxView::closePopup(engine::Ref*) {
    playViewEffect(kEffectClick);
    removeFromParent();
}
