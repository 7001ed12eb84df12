/*
 * Shows one resident: name, level, current job, favourite goods, savings and figure, with buttons
 * to expel or fire. init() loads the panel and its fixed texts, and showBox() keeps the resident
 * and lets residentInit() fill in everything that depends on it. The figure and the grey heart are
 * created at run time and found again by name, so residentInit() can be run again to redraw the
 * panel. Expelling and firing are handed to the building controller.
 */
#include "views/boxes/ResidentBoxView.h"

#include <cmath>
#include <cstdio>

#include "configures/Configures.h"
#include "controllers/BaseController.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "core/Texts.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "models/ResidentInfo.h"
#include "views/PuritySpriteFactory.h"
#include "views/ViewEffects.h"
#include "views/boxes/ResidentCard.h"
#include "views/building/ResidentView.h"
#include "views/common/Widgets.h"

using widgets::child;
using widgets::setText;
using widgets::show;

namespace {

using widgets::setPicture;

constexpr AudioEffects kEffectClick = AudioEffects::Click;
// These names are given to the nodes residentInit() creates, so that its next run can find and
// remove them.
constexpr const char* kFigure = "figure";
constexpr const char* kGreyHeart = "icoHeartGrey";

}  // namespace

bool ResidentBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("residentPanel.csb");
    // The background and both buttons are required; without them init() fails before the panel is
    // added.
    if (panel_ == nullptr || child(panel_, "bg") == nullptr ||
        child(panel_, "btnExpel") == nullptr || child(panel_, "btnFire") == nullptr) {
        engine::log("ResidentBoxView: residentPanel.csb lacks its widgets");
        return false;
    }
    addChild(panel_);
    engine::Node* bg = child(panel_, "bg");
    setText(child(bg, "title"), Configures::getInfo(InfoKeys::ResidentTitle));
    setText(child(bg, "Text_1"), Configures::getInfo(InfoKeys::ResidentFavourite));
    setText(child(bg, "Text_1_0"), Configures::getInfo(InfoKeys::ResidentLevel));
    setText(child(child(bg, "bg4"), "Text_3"), Configures::getInfo(InfoKeys::ResidentSaves));
    return true;
}

// The resident is kept as a plain pointer that the button listeners use later, so it must outlive
// the open box.
void ResidentBoxView::showBox(ResidentInfo* resident) {
    resident_ = resident;
    residentInit();
    scaleOut();
}

// Without a resident or its configuration it returns at once, leaving the panel as it was and the
// buttons unbound.
void ResidentBoxView::residentInit() {
    if (resident_ == nullptr || resident_->getConfigure() == nullptr) {
        return;
    }
    ResidentConfigure* kind = resident_->getConfigure();
    auto* expel = dynamic_cast<engine::ui::Button*>(child(panel_, "btnExpel"));
    auto* fire = dynamic_cast<engine::ui::Button*>(child(panel_, "btnFire"));
    if (expel != nullptr) {
        expel->addClickEventListener([this](engine::Ref*) {
            playViewEffect(kEffectClick);
            if (Controllers::building != nullptr) {
                Controllers::building->expelResident(this, resident_);
            }
        });
    }
    if (fire != nullptr) {
        // Only a resident who has a job but is not busy with it can be fired; otherwise the button
        // is dimmed and takes no touches.
        const bool canFire = resident_->hasJob() && !resident_->isWorking();
        fire->setBright(canFire);
        fire->setEnabled(canFire);
        fire->setTouchEnabled(canFire);
        fire->addClickEventListener([this](engine::Ref*) {
            playViewEffect(kEffectClick);
            if (Controllers::building != nullptr) {
                Controllers::building->fireResident(this, resident_);
            }
        });
    }

    setText(child(panel_, "lbName"), texts::tr(kind->name));
    // At least 1, so that the division for the star bar is never by zero. Level 3 of 5 fills the
    // bar to 60 percent.
    const int maxLevel =
        Configures::system->residentMaxLevel > 0 ? Configures::system->residentMaxLevel : 1;
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(child(panel_, "starBar"))) {
        bar->setPercent(static_cast<float>(resident_->getLevel()) * 100.0f /
                        static_cast<float>(maxLevel));
    }
    // How much shorter the resident's jobs are, said in words under the level.
    const int increase = static_cast<int>(
        std::trunc(static_cast<double>(Configures::system->residentStockReduceTimePer) *
                   resident_->getLevel()));
    // The figure in the text is whole, cut towards zero: a rate of 1.5 per level gives 4.5 at
    // level 3, shown as 4.
    setText(child(panel_, "lbIncrease"),
            formatInfo(64, Configures::getInfo(InfoKeys::ResidentSpeedUp).c_str(), increase));

    // The goods are asked for only when there is a job. From here on a null `working` stands for
    // both no job and no goods, and either the picture or the no-job text is shown, never both.
    GoodsConfigure* working = resident_->hasJob() ? resident_->getWorkingGoods() : nullptr;
    engine::Node* current = child(panel_, "icoCurrent");
    engine::Node* noJob = child(panel_, "Text_25");
    if (working != nullptr) {
        setPicture(current, residentcard::goodsPicture(working->id));
    } else {
        setText(noJob, Configures::getInfo(InfoKeys::ResidentNoJob));
    }
    show(current, working != nullptr);
    show(noJob, working == nullptr);

    // The favourite is optional, so its id is read only under this flag; without one both pictures
    // are hidden.
    const bool hasFavourite = kind->expertGoodsId.has_value();
    for (const char* name : {"icoGoodAt", "icoTarget"}) {
        if (hasFavourite) {
            setPicture(child(panel_, name), residentcard::goodsPicture(*kind->expertGoodsId));
        }
        show(child(panel_, name), hasFavourite);
    }
    if (engine::Node* target = child(panel_, "icoTarget")) {
        target->setScale(1);
    }
    engine::Node* reduce = child(child(child(panel_, "bg"), "bg4"), "icoReduce");
    if (kind->reduceGoodsId) {
        setPicture(reduce, residentcard::goodsPicture(*kind->reduceGoodsId));
    }
    show(reduce, kind->reduceGoodsId.has_value());
    // The count is written as a whole number after a minus sign, so 5 reads "-5". It is set even
    // when there are no goods and the picture beside it is hidden.
    setText(child(child(child(panel_, "bg"), "bg4"), "lbReduce"),
            std::string("-").append(std::to_string(static_cast<unsigned>(kind->reduceCount))));

    // The layout's picture only marks the spot: it stays hidden and lends the figure its position
    // and drawing order.
    engine::Node* place = child(panel_, "icoResident");
    show(place, false);
    // The figure of an earlier run is removed first, or two would stand on top of each other.
    if (engine::Node* old = child(panel_, kFigure)) {
        old->removeFromParent();
    }
    if (place != nullptr) {
        if (ResidentView* figure = ResidentView::create(kind)) {
            figure->setName(kFigure);
            // The negative horizontal scale mirrors the figure. The anchor puts the point 38
            // percent up its height, in the middle of its width, on the marked spot.
            figure->setScale(-1, 1);
            figure->setAnchorPoint({0.5f, 0.38f});
            figure->setPosition(place->getPosition());
            panel_->addChild(figure, place->getLocalZOrder() + 1);
        }
    }

    auto* heart = dynamic_cast<engine::ui::ImageView*>(child(panel_, "icoHeart"));
    // The order of the tests matters: the ids are compared only once both the job's goods and the
    // favourite are known to exist. Working on goods 7 with favourite 7 shows the heart, and any
    // other case the grey one.
    const bool likes = working != nullptr && hasFavourite && working->id == *kind->expertGoodsId;
    show(heart, likes);
    // Removed whether or not a new one follows, so no grey heart is left under the coloured one
    // when the resident now likes the job.
    if (engine::Node* old = child(panel_, kGreyHeart)) {
        old->removeFromParent();
    }
    if (heart != nullptr && !likes) {
        if (engine::ui::ImageView* grey = PuritySpriteFactory::create(heart)) {
            grey->setName(kGreyHeart);
            // Made visible explicitly, because the heart it is created from has just been hidden.
            // It takes over that heart's position, scale and drawing order.
            grey->setVisible(true);
            grey->setPosition(heart->getPosition());
            grey->setScale(heart->getScaleX(), heart->getScaleY());
            panel_->addChild(grey, heart->getLocalZOrder());
        }
    }
    show(child(panel_, "goodAtMask"), false);
}

void ResidentBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

// The sound comes before the removal, which may free the box, so nothing may use the box after it.
void ResidentBoxView::closePopup(engine::Ref*) {
    playViewEffect(kEffectClick);
    removeFromParent();
}
