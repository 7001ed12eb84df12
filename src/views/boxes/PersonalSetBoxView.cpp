#include "views/boxes/PersonalSetBoxView.h"

void PersonalSetBoxView::showBox() {
    open("PersonalSetBoxView");
}
