#include "views/boxes/UnLockBoxView.h"

void UnLockBoxView::showBox(std::function<void(void*)> const& callback) {
    callback_ = callback;
    openWithAction("UnLockBoxView", [this] { closePopup(nullptr); });
}

void UnLockBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    runClosePopup(callback_);
}
