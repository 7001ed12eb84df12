#pragma once

#include "views/boxes/PlaceholderBox.h"

// Upgrading the bag. A box of the normal layer; until its own screen is drawn it opens as a
// plain panel naming it, with a close button.
class UpgradeHouseBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(UpgradeHouseBoxView)

    void showBox();
    void upgraderHouseInit();
    void BagUpgradedInit();
    void closePopup(engine::Ref* sender);

  protected:
    UpgradeHouseBoxView() = default;
};
