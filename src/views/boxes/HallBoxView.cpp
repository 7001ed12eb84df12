#include "views/boxes/HallBoxView.h"

void HallBoxView::showBox(HallInfo* hall) {
    hall_ = hall;
    open("HallBoxView");
}

void HallBoxView::residentInit() {}
