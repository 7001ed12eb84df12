#include "views/boxes/ChargeBoxView.h"

ChargeBoxView* ChargeBoxView::live_ = nullptr;

ChargeBoxView* ChargeBoxView::create() {
    if (live_ != nullptr) {
        return nullptr;
    }
    auto* box = new ChargeBoxView();
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    live_ = box;
    box->autorelease();
    return box;
}

ChargeBoxView::~ChargeBoxView() {
    if (live_ == this) {
        live_ = nullptr;
    }
}

void ChargeBoxView::showBox() {
    open("ChargeBoxView");
}

void ChargeBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    removeFromParent();
}
