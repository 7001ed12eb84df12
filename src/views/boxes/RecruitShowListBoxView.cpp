#include "views/boxes/RecruitShowListBoxView.h"

void RecruitShowListBoxView::showBox(BedInfo* bed) {
    bed_ = bed;
    open("RecruitShowListBoxView");
}

void RecruitShowListBoxView::checkAdsEmployEnable() {}
