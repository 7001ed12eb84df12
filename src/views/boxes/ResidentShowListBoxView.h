#pragma once

#include "views/boxes/PlaceholderBox.h"

class BedInfo;

// The recruits waiting for a bed's choice. A box of the normal layer; until its own screen is drawn
// it opens as a plain panel naming it, with a close button.
class ResidentShowListBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(ResidentShowListBoxView)

    void showBox(BedInfo* bed);
    void residentList(BedInfo* bed);

  protected:
    ResidentShowListBoxView() = default;

  private:
    BedInfo* bed_ = nullptr;
};
