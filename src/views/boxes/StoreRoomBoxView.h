#pragma once

#include "views/boxes/PlaceholderBox.h"

class CollectionRoomInfo;

// The collection room's sets. A box of the top layer; until its own screen is drawn it opens as a
// plain panel naming it, with a close button.
class StoreRoomBoxView : public PlaceholderBox<BaseTopBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(StoreRoomBoxView)

    void showBox(CollectionRoomInfo* room);

  protected:
    StoreRoomBoxView() = default;

  private:
    CollectionRoomInfo* room_ = nullptr;
};
