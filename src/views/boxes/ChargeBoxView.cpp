#include "views/boxes/ChargeBoxView.h"

void ChargeBoxView::showBox() {
    open("ChargeBoxView");
}

void ChargeBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    removeFromParent();
}
