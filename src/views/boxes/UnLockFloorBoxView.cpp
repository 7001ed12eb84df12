#include "views/boxes/UnLockFloorBoxView.h"

void UnLockFloorBoxView::showBox(BuildingExpandConfigure* expansion) {
    expansion_ = expansion;
    BoxInit();
    open("UnLockFloorBoxView");
}

void UnLockFloorBoxView::BoxInit() {}
