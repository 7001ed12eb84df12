#pragma once

#include "views/BaseBoxView.h"

class BedInfo;

// The ways of hiring a resident into an empty bed ("hallLayer.csb", panel "recruitPanel"): with
// letters, with diamonds, or by watching an advert when one is on offer. The player's letters
// show at the top; each button starts that hiring through the building controller.
class RecruitShowListBoxView : public BaseNormalBoxView {
  public:
    BZ_BOX_CREATE_FUNC(RecruitShowListBoxView)
    bool init() override;

    void showBox(BedInfo* bed);
    // Whether the advert hiring may be offered now.
    bool checkAdsEmployEnable();
    void onOpenAnimationFinished() override;
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }

  protected:
    RecruitShowListBoxView() = default;

  private:
    BedInfo* bed_ = nullptr;
    engine::Node* panel_ = nullptr;
};
