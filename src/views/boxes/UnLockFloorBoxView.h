#pragma once

#include "views/boxes/PlaceholderBox.h"

class BuildingExpandConfigure;

// Expanding the tower by one floor. A box of the top layer; until its own screen is drawn it opens
// as a plain panel naming it, with a close button.
class UnLockFloorBoxView : public PlaceholderBox<BaseTopBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(UnLockFloorBoxView)

    void showBox(BuildingExpandConfigure* expansion);
    void BoxInit();

  protected:
    UnLockFloorBoxView() = default;

  private:
    BuildingExpandConfigure* expansion_ = nullptr;
};
