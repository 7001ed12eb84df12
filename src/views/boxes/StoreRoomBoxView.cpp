#include "views/boxes/StoreRoomBoxView.h"

void StoreRoomBoxView::showBox(CollectionRoomInfo* room) {
    room_ = room;
    open("StoreRoomBoxView");
}
