#pragma once

#include "views/BaseBoxView.h"

// The diamond shop ("charge.csb"): one button per diamond pack of the pay table, in key order,
// with its diamonds and its price; a click asks the user controller for the purchase. At most one
// is open at a time. A box of the normal layer.
class ChargeBoxView : public SingleInstanceBox<ChargeBoxView, BaseNormalBoxView> {
  public:
    bool init() override;
    void showBox();
    void onOpenAnimationFinished() override;
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }

  protected:
    friend SingleInstanceBox;
    ChargeBoxView() = default;

  private:
    engine::Node* panel_ = nullptr;
};
