#include "views/boxes/FloorSelectBoxView.h"

void FloorSelectBoxView::showBox(RoughInfo* rough) {
    rough_ = rough;
    open("FloorSelectBoxView");
}

void FloorSelectBoxView::closePopUp(engine::Ref* sender) {
    (void)sender;
    removeFromParent();
}
