#include "views/boxes/StoreHouseBoxView.h"

void StoreHouseBoxView::showBox() {
    open("StoreHouseBoxView");
}

void StoreHouseBoxView::storeHouseInit() {}

void StoreHouseBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    removeFromParent();
}
