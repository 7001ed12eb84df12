#pragma once

#include "views/boxes/PlaceholderBox.h"

class BedInfo;

// Recruiting a resident into a free bed. A box of the normal layer; until its own screen is drawn
// it opens as a plain panel naming it, with a close button.
class RecruitShowListBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(RecruitShowListBoxView)

    void showBox(BedInfo* bed);
    void checkAdsEmployEnable();

  protected:
    RecruitShowListBoxView() = default;

  private:
    BedInfo* bed_ = nullptr;
};
