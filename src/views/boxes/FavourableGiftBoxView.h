#pragma once

#include "views/boxes/PlaceholderBox.h"

// The favourable gift pack offer. A box of the normal layer; until its own screen is drawn it opens
// as a plain panel naming it, with a close button.
class FavourableGiftBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(FavourableGiftBoxView)

    void showBox();
    void giftInit();

  protected:
    FavourableGiftBoxView() = default;
};
