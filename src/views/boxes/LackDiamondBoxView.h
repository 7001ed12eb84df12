#pragma once

#include <functional>

#include "views/boxes/PlaceholderBox.h"

// Not enough diamonds: offers the default diamond pack. A box of the top layer; until its own
// screen is drawn it opens as a plain panel naming it, with a close button.
class LackDiamondBoxView : public PlaceholderBox<BaseTopBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(LackDiamondBoxView)

    void showBox(std::function<void(void*)> const& onBuy);
    void showInit(std::function<void(void*)> const& onBuy,
                  std::function<void(void*)> const& onCancel);

  protected:
    LackDiamondBoxView() = default;

  private:
    std::function<void(void*)> onBuy_;
    std::function<void(void*)> onCancel_;
};
