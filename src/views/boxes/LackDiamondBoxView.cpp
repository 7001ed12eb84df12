#include "views/boxes/LackDiamondBoxView.h"

void LackDiamondBoxView::showBox(std::function<void(void*)> const& onBuy) {
    showInit(onBuy, [](void*) {});
}

void LackDiamondBoxView::showInit(std::function<void(void*)> const& onBuy,
                                  std::function<void(void*)> const& onCancel) {
    onBuy_ = onBuy;
    onCancel_ = onCancel;
    open("LackDiamondBoxView");
}
