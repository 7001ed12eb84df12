/*
 * Draws the bag's upgrade panel and keeps it current while it is open. init hides the other panels
 * of the shared layout, writes the fixed texts and registers the observers; showBox does the first
 * drawing through upgraderHouseInit, and the goods, stuff and bag notifications come back to that
 * same method. The upgrade button only asks the user controller, and the result arrives as the
 * BagUpgraded notification, which redraws and then celebrates.
 */
#include "views/boxes/UpgradeHouseBoxView.h"

#include <string>

#include "configures/Configures.h"
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "core/NotificationManager.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/ViewEffects.h"
#include "views/boxes/StoreHouseBoxView.h"
#include "views/common/Widgets.h"

namespace {

using widgets::child;
using widgets::setText;
using widgets::show;

constexpr AudioEffects kEffectClick = AudioEffects::Click;
constexpr float kPictureScale = 1;
constexpr int kButtonZ = 1;

}  // namespace

bool UpgradeHouseBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("storeHouse.csb");
    upgrade_ = child(panel_, "upgrade");
    engine::Node* common = child(upgrade_, "common");
    if (panel_ == nullptr || common == nullptr || child(upgrade_, "sliderStore") == nullptr ||
        child(common, "btnUpgrade") == nullptr || child(common, "item1") == nullptr) {
        engine::log("UpgradeHouseBoxView: storeHouse.csb lacks its upgrade panel");
        return false;
    }
    addChild(panel_);
    setText(child(upgrade_, "title"), Configures::getInfo(InfoKeys::BagTitle));
    // These parts of the layout are not used by this box and would otherwise be drawn along with
    // the upgrade panel.
    for (const char* unused : {"sliderStore", "item", "bg", "scrollView"}) {
        show(child(panel_, unused), false);
    }
    show(upgrade_, true);
    setText(child(common, "lbMaterials"), Configures::getInfo(InfoKeys::StoreMaterials));
    setText(child(common, "lbNext"), Configures::getInfo(InfoKeys::StoreNextLevel));
    setText(child(child(panel_, "Sprite_2"), "lbTop"), Configures::getInfo(InfoKeys::TopLevel));
    if (auto* button = dynamic_cast<engine::ui::Button*>(child(common, "btnUpgrade"))) {
        button->setTitleText(Configures::getInfo(InfoKeys::UpgradeLabel));
    }
    // Read once, before any card is filled or moved, and then passed to arrange on each redraw, so
    // that repeated redraws work from the same starting row.
    row_ = materialcard::rowOf(common);

    auto* hub = NotificationManager::getInstance();
    // Goods change how full the bag is and materials change what the cards show; either one
    // redraws the whole panel.
    for (UserStatus status : {UserStatus::GoodsChanged, UserStatus::StuffChanged}) {
        hub->addObserver<UserStatus>(
            status, [this](UserStatus const&, void*, void*) { upgraderHouseInit(); }, this, nullptr,
            PriorityLevel3);
    }
    hub->addObserver<UserStatus>(
        UserStatus::BagUpgraded, [this](UserStatus const&, void*, void*) { BagUpgradedInit(); },
        this, nullptr, PriorityLevel3);
    return true;
}

// The observers' lambdas capture this, so they have to be removed before the box is gone.
UpgradeHouseBoxView::~UpgradeHouseBoxView() {
    NotificationManager::getInstance()->removeObserver(this);
}

void UpgradeHouseBoxView::showBox() {
    upgraderHouseInit();
    scaleOut();
}

void UpgradeHouseBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

// Leaves at once after the click sound; no callback is kept here that would have to run first.
void UpgradeHouseBoxView::closePopup(engine::Ref*) {
    playViewEffect(kEffectClick);
    removeFromParent();
}

// Safe to repeat: it sets the visibility of both states each time, so the panel can move from
// upgradable to top level while open. A missing user or bag is drawn like the top level.
void UpgradeHouseBoxView::upgraderHouseInit() {
    BagConfigure* bag = Models::user != nullptr ? Models::user->getBag() : nullptr;
    const bool more = bag != nullptr && bag->next != nullptr;
    engine::Node* common = child(upgrade_, "common");
    engine::Node* slider = child(upgrade_, "sliderStore");
    show(common, more);
    show(child(panel_, "Sprite_2"), !more);
    show(slider, true);
    // The gauge is filled before the early return because it is shown at the top level too.
    StoreHouseBoxView::fillGauge(slider);
    if (!more) {
        return;
    }
    unsigned i = 0;
    for (const auto& [id, need] : bag->stuff) {
        ++i;
        // Cards are found by a number starting at 1, in the order of the bag's stuff: the first
        // material fills "item1", the third "item3". After the loop i is the number of materials,
        // which arrange receives.
        materialcard::fill(child(common, "item" + std::to_string(i)), id, need, kPictureScale);
    }
    materialcard::arrange(common, row_, i);
    if (auto* button = dynamic_cast<engine::ui::Widget*>(child(common, "btnUpgrade"))) {
        button->setLocalZOrder(kButtonZ);
        button->addClickEventListener([](engine::Ref*) {
            playViewEffect(kEffectClick);
            if (Controllers::user != nullptr) {
                Controllers::user->upgradeBag();
            }
        });
    }
    // bag->next is known to exist here, since more was true.
    setText(child(common, "lbNextStore"), std::to_string(bag->next->storage));
}

// Redraws first, so the celebration plays over the new level's figures.
void UpgradeHouseBoxView::BagUpgradedInit() {
    upgraderHouseInit();
    addCelebration(panel_);
}
