#pragma once

#include "views/boxes/PlaceholderBox.h"

class OrderFactoryInfo;

// The order board. A box of the normal layer; until its own screen is drawn it opens as a
// plain panel naming it, with a close button.
class OrderBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(OrderBoxView)

    void showBox(OrderFactoryInfo* orders);

  protected:
    OrderBoxView() = default;

  private:
    OrderFactoryInfo* orders_ = nullptr;
};
