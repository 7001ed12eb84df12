#include "views/boxes/StoreHouseBoxView.h"

StoreHouseBoxView* StoreHouseBoxView::live_ = nullptr;

StoreHouseBoxView* StoreHouseBoxView::create() {
    if (live_ != nullptr) {
        return nullptr;
    }
    auto* box = new StoreHouseBoxView();
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    live_ = box;
    box->autorelease();
    return box;
}

StoreHouseBoxView::~StoreHouseBoxView() {
    if (live_ == this) {
        live_ = nullptr;
    }
}

void StoreHouseBoxView::showBox() {
    open("StoreHouseBoxView");
}

void StoreHouseBoxView::storeHouseInit() {}

void StoreHouseBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    removeFromParent();
}
