/*
 * Opens the box through open with a name and leaves giftInit empty.
 */
#include "views/boxes/FavourableGiftBoxView.h"

void FavourableGiftBoxView::showBox() {
    open("FavourableGiftBoxView");
}

void FavourableGiftBoxView::giftInit() {}
