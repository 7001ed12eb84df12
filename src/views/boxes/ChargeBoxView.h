#pragma once

#include "views/boxes/PlaceholderBox.h"

// The diamond shop. At most one is open at a time. A box of the normal layer; until its own screen
// is drawn it opens as a plain panel naming it, with a close button.
class ChargeBoxView : public SingleInstanceBox<ChargeBoxView, PlaceholderBox<BaseNormalBoxView>> {
  public:
    void showBox();
    void closePopup(engine::Ref* sender);

  protected:
    friend SingleInstanceBox;
    ChargeBoxView() = default;
};
