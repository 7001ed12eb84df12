#include "views/boxes/UpgradeHouseBoxView.h"

void UpgradeHouseBoxView::showBox() {
    open("UpgradeHouseBoxView");
}

void UpgradeHouseBoxView::upgraderHouseInit() {}

void UpgradeHouseBoxView::BagUpgradedInit() {}

void UpgradeHouseBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    removeFromParent();
}
