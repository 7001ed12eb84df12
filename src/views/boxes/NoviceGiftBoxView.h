#pragma once

#include "views/boxes/PlaceholderBox.h"

// The novice gift pack offer. A box of the normal layer; until its own screen is drawn it opens as
// a plain panel naming it, with a close button.
class NoviceGiftBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(NoviceGiftBoxView)

    void showBox();
    void giftInit();

  protected:
    NoviceGiftBoxView() = default;
};
