/*
 * Offers residents for one factory seat and sends the tapped one to the building controller. init
 * loads the shared hall layout and hides the pieces not displayed directly; showBox stores the
 * seat and the factory, builds a card per resident and calls scaleOut. A tap acts at once, with no
 * selection step: the card brings the resident, while seat_ and factory_ come from the box.
 */
#include "views/boxes/SelectWorkBoxView.h"

#include "configures/Configures.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"
#include "views/ViewEffects.h"
#include "views/boxes/ResidentCard.h"
#include "views/common/Widgets.h"

using widgets::child;
using widgets::setText;
using widgets::show;

namespace {

constexpr AudioEffects kEffectClick = AudioEffects::Click;
constexpr int kMaskZ = 3;

}  // namespace

bool SelectWorkBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = residentcard::loadHallLayout("SelectWorkBoxView");
    if (panel_ == nullptr) {
        return false;
    }
    addChild(panel_);
    for (const char* unused : {"btnPerson", "btnPerson1", "recruitPanel", "recruitResult"}) {
        show(child(panel_, unused), false);
    }
    setText(child(child(panel_, "bg"), "title"), Configures::getInfo(InfoKeys::SelectWorkTitle));
    return true;
}

void SelectWorkBoxView::showBox(std::vector<ResidentInfo*> const& residents, FactoryInfo* factory,
                                unsigned seat) {
    residents_ = residents;
    factory_ = factory;
    seat_ = seat;
    list_ = dynamic_cast<engine::ui::ListView*>(child(panel_, "lst"));
    auto* person = dynamic_cast<engine::ui::Widget*>(child(panel_, "btnPerson"));
    // Without a list or a template the box still opens, with no cards added.
    if (list_ != nullptr && person != nullptr) {
        list_->setSwallowTouches(true);
        list_->setClippingEnabled(true);
        list_->setClippingType(engine::ui::Layout::ClippingType::Stencil);
        for (const char* mask : {"mask1", "mask2"}) {
            if (engine::Node* node = child(panel_, mask)) {
                node->setLocalZOrder(kMaskZ);
            }
        }
        list_->removeAllItems();
        // The light is put out on the template, so that the clones start without it.
        residentcard::highlight(person, false);
        for (ResidentInfo* resident : residents_) {
            engine::ui::Widget* card = person->clone();
            residentcard::fill(card, resident);
            // The card carries its resident as an untyped pointer that the listener casts back to
            // ResidentInfo*, so nothing of another type may be stored here. The pointer does not
            // own the resident, who must outlive the card.
            card->setUserData(resident);
            // init hid the template, so each clone is shown explicitly.
            card->setVisible(true);
            card->addClickEventListener([this](engine::Ref* sender) {
                playViewEffect(kEffectClick);
                auto* node = dynamic_cast<engine::Node*>(sender);
                auto* chosen =
                    node != nullptr ? static_cast<ResidentInfo*>(node->getUserData()) : nullptr;
                if (Controllers::building != nullptr) {
                    Controllers::building->hireResident(this, seat_, chosen, factory_);
                }
            });
            list_->pushBackCustomItem(card);
        }
    }
    scaleOut();
}

void SelectWorkBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

void SelectWorkBoxView::closePopup(engine::Ref*) {
    playViewEffect(kEffectClick);
    removeFromParent();
}
