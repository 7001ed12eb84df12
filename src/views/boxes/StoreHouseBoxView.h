#pragma once

#include "views/boxes/PlaceholderBox.h"

// The bag of produced goods. At most one is open at a time. A box of the normal layer; until its
// own screen is drawn it opens as a plain panel naming it, with a close button.
class StoreHouseBoxView
    : public SingleInstanceBox<StoreHouseBoxView, PlaceholderBox<BaseNormalBoxView>> {
  public:
    void showBox();
    void storeHouseInit();
    void closePopup(engine::Ref* sender);

  protected:
    friend SingleInstanceBox;
    StoreHouseBoxView() = default;
};
