#include "views/boxes/ResidentShowListBoxView.h"

void ResidentShowListBoxView::showBox(BedInfo* bed) {
    bed_ = bed;
    open("ResidentShowListBoxView");
}

void ResidentShowListBoxView::residentList(BedInfo* bed) {
    (void)bed;
}
