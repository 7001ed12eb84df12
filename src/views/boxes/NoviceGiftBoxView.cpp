/*
 * Opens the beginner's gift pack box under its own name.
 */
#include "views/boxes/NoviceGiftBoxView.h"

void NoviceGiftBoxView::showBox() {
    open("NoviceGiftBoxView");
}

void NoviceGiftBoxView::giftInit() {}
