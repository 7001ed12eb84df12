#include "views/boxes/UnLockBuildingBoxView.h"

void UnLockBuildingBoxView::showBox(FloorConfigure* record,
                                    std::function<void(void*)> const& callback) {
    record_ = record;
    callback_ = callback;
    openWithAction("UnLockBuildingBoxView", [this] { closePopup(nullptr); });
}

FloorConfigure* UnLockBuildingBoxView::getRecord() const {
    return record_;
}

void UnLockBuildingBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    runClosePopup(callback_);
}
