#pragma once

#include "views/BaseBoxView.h"

class BuildingExpandConfigure;

namespace engine::ui {
class Widget;
}

// Expanding the tower ("unlockFloor.csb"): how many floors the next expansion adds and a card per
// material it takes, with the player's count against the need and, for a shortage, the diamond
// price of the rest and a button to buy it. "Expand" asks the building controller. The cards are
// rebuilt whenever the player gains a material.
class UnLockFloorBoxView : public BaseTopBoxView {
  public:
    BZ_BOX_CREATE_FUNC(UnLockFloorBoxView)
    bool init() override;
    ~UnLockFloorBoxView() override;

    void showBox(BuildingExpandConfigure* expansion);
    // Rebuilds the material cards.
    void BoxInit();
    void onOpenAnimationFinished() override;

    engine::Node* getPanel() const { return panel_; }
    // The shown list (a fresh copy of the layout's list each rebuild), or null before the first.
    engine::ui::Widget* getList() const { return list_; }

  protected:
    UnLockFloorBoxView() = default;

  private:
    BuildingExpandConfigure* expansion_ = nullptr;
    engine::Node* panel_ = nullptr;
    engine::ui::Widget* template_ = nullptr;
    engine::ui::Widget* list_ = nullptr;
};
