#pragma once

#include "views/boxes/PlaceholderBox.h"

// The warehouse of basic goods. At most one is open at a time. A box of the normal layer; until its
// own screen is drawn it opens as a plain panel naming it, with a close button.
class GoodsBoxView : public SingleInstanceBox<GoodsBoxView, PlaceholderBox<BaseNormalBoxView>> {
  public:
    void showBox();
    void goodsInit();
    void updateGoods();
    void closePopup(engine::Ref* sender);

  protected:
    friend SingleInstanceBox;
    GoodsBoxView() = default;
};
