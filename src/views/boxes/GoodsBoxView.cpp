#include "views/boxes/GoodsBoxView.h"

GoodsBoxView* GoodsBoxView::live_ = nullptr;

GoodsBoxView* GoodsBoxView::create() {
    if (live_ != nullptr) {
        return nullptr;
    }
    auto* box = new GoodsBoxView();
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    live_ = box;
    box->autorelease();
    return box;
}

GoodsBoxView::~GoodsBoxView() {
    if (live_ == this) {
        live_ = nullptr;
    }
}

void GoodsBoxView::showBox() {
    open("GoodsBoxView");
}

void GoodsBoxView::goodsInit() {}

void GoodsBoxView::updateGoods() {}

void GoodsBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    removeFromParent();
}
