#include "views/boxes/GoodsBoxView.h"

void GoodsBoxView::showBox() {
    open("GoodsBoxView");
}

void GoodsBoxView::goodsInit() {}

void GoodsBoxView::updateGoods() {}

void GoodsBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    removeFromParent();
}
