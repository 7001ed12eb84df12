#include "views/boxes/AboutBoxView.h"

void AboutBoxView::showBox() {
    open("AboutBoxView");
}
