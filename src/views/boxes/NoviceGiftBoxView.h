#pragma once

#include "views/boxes/GiftPackBox.h"

// The beginner's gift pack, offered by the gift button until a gift pack was bought.
class NoviceGiftBoxView : public GiftPackBox {
  public:
    BZ_BOX_CREATE_FUNC(NoviceGiftBoxView)

  protected:
    NoviceGiftBoxView() = default;
    bool isNovice() const override { return true; }
};
