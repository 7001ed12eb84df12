/*
 * Fills a scrolling list with a card for every resident and links each card to that resident's own
 * box. init prepares the card template and its fixed labels; showBox clones it per resident, lets
 * residentcard::fill write the details, then corrects the figure with turnFigure before adding the
 * card. A tap closes this box through closeAfter, whose callback opens the ResidentBoxView.
 */
#include "views/boxes/WorkerBoxView.h"

#include <string>

#include "configures/Configures.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/ResidentInfo.h"
#include "views/ViewEffects.h"
#include "views/boxes/ResidentBoxView.h"
#include "views/boxes/ResidentCard.h"
#include "views/common/OpenBox.h"
#include "views/common/Widgets.h"

namespace {

using widgets::child;
using widgets::childAt;
using widgets::setText;
using widgets::show;

constexpr AudioEffects kEffectClick = AudioEffects::Click;
constexpr float kFigureScale = 0.8f;
constexpr float kFigureAnchorY = 0.35f;
constexpr float kMirrored = 180;
constexpr int kGreyHeartZ = 3;

// The worker box draws its figure turned round by a skew instead of the card's mirroring scale.
void turnFigure(engine::Node* card) {
    if (engine::Node* figure = child(card, "figure")) {
        // setScale writes both axes and so wipes out any mirrored x scale set by the card filling.
        // For that reason turnFigure has to run after residentcard::fill, with the half-turn skew
        // then doing the mirroring.
        figure->setScale(kFigureScale);
        figure->setRotationSkewY(kMirrored);
    }
    if (engine::Node* grey = child(card, "icoFavouratGrey")) {
        grey->setLocalZOrder(kGreyHeartZ);
    }
}

}  // namespace

bool WorkerBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("workerLayer.csb");
    list_ = dynamic_cast<engine::ui::ListView*>(child(panel_, "lst"));
    engine::Node* card = child(panel_, "btnPerson");
    if (panel_ == nullptr || list_ == nullptr || card == nullptr) {
        engine::log("WorkerBoxView: workerLayer.csb lacks its widgets");
        return false;
    }
    addChild(panel_);
    setText(childAt(panel_, "bg/title"), Configures::getInfo(InfoKeys::WorkerTitle));
    // The labels go on the template before any cloning, so the cards carry them without being
    // written one by one.
    setText(childAt(card, "bg_/text"), Configures::getInfo(InfoKeys::ResidentLevel));
    setText(childAt(card, "bg_/text_0"), Configures::getInfo(InfoKeys::ResidentFavourite));
    card->setVisible(false);
    return true;
}

// Appends cards and never clears the list, so it is meant to be called once per box, after init
// has succeeded.
void WorkerBoxView::showBox() {
    list_->setSwallowTouches(true);
    // Cards scrolled past the edge of the list are cut off at its border by a stencil.
    list_->setClippingEnabled(true);
    list_->setClippingType(engine::ui::Layout::ClippingType::Stencil);
    auto* templateCard = dynamic_cast<engine::ui::Widget*>(child(panel_, "btnPerson"));
    const std::vector<ResidentInfo*> residents =
        Models::building != nullptr
            ? Models::building->getResidents([](ResidentInfo*) { return true; })
            : std::vector<ResidentInfo*>{};
    for (ResidentInfo* resident : residents) {
        engine::ui::Widget* card = templateCard->clone();
        residentcard::fill(card, resident, kFigureAnchorY);
        turnFigure(card);
        // The size is read before the card is added, so names count from 0: "resident0",
        // "resident1" and so on.
        card->setName("resident" + std::to_string(list_->getItems().size()));
        card->setVisible(true);
        // The listener keeps the bare resident pointer, so the resident must outlive the card. The
        // inner callback captures just the resident, not this, because it belongs to the closing
        // of this box.
        card->addClickEventListener([this, resident](engine::Ref*) {
            closeAfter(kEffectClick,
                       [resident](void*) { widgets::openNormalBox<ResidentBoxView>(resident); });
        });
        list_->pushBackCustomItem(card);
    }
    // No residents: the box says where they come from rather than showing a blank panel.
    show(child(panel_, "lbEmpty"), residents.empty());
    scaleOut();
}

void WorkerBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

void WorkerBoxView::closePopup(engine::Ref*) {
    playViewEffect(kEffectClick);
    removeFromParent();
}
