#include "views/boxes/AchievementBoxView.h"

void AchievementBoxView::showBox() {
    open("AchievementBoxView");
}

void AchievementBoxView::updateShowBox() {}

void AchievementBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    removeFromParent();
}
