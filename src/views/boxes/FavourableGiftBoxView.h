#pragma once

#include "views/boxes/GiftPackBox.h"

// The bargain gift pack, offered by the gift button once a gift pack was bought.
class FavourableGiftBoxView : public GiftPackBox {
  public:
    BZ_BOX_CREATE_FUNC(FavourableGiftBoxView)

  protected:
    FavourableGiftBoxView() = default;
    bool isNovice() const override { return false; }
};
