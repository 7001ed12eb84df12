#pragma once

#include "views/boxes/PlaceholderBox.h"

class RoughInfo;

// Choosing what a rough floor becomes. A box of the normal layer; until its own screen is drawn it
// opens as a plain panel naming it, with a close button.
class FloorSelectBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(FloorSelectBoxView)

    void showBox(RoughInfo* rough);
    void closePopUp(engine::Ref* sender);

  protected:
    FloorSelectBoxView() = default;

  private:
    RoughInfo* rough_ = nullptr;
};
