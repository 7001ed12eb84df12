#include "views/boxes/ResidentBoxView.h"

void ResidentBoxView::showBox(ResidentInfo* resident) {
    resident_ = resident;
    open("ResidentBoxView");
}

void ResidentBoxView::residentInit() {}
