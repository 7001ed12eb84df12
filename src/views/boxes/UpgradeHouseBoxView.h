#pragma once

#include "views/BaseBoxView.h"
#include "views/boxes/MaterialCard.h"

// The bag's next level (the "upgrade" panel of "storeHouse.csb"): how full the bag is, a card
// per material the upgrade takes, the next size and the upgrade button; at the top level only
// the gauge and the top-level sign. It redraws when goods or materials change and celebrates an
// upgrade.
class UpgradeHouseBoxView : public BaseNormalBoxView {
  public:
    BZ_BOX_CREATE_FUNC(UpgradeHouseBoxView)
    bool init() override;
    ~UpgradeHouseBoxView() override;

    void showBox();
    void upgraderHouseInit();
    void BagUpgradedInit();
    void onOpenAnimationFinished() override;
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }

  protected:
    UpgradeHouseBoxView() = default;

  private:
    engine::Node* panel_ = nullptr;
    engine::Node* upgrade_ = nullptr;
    materialcard::Row row_;
};
