#pragma once

#include "views/boxes/PlaceholderBox.h"

class ResidentInfo;

// One resident's card. A box of the normal layer; until its own screen is drawn it opens as a
// plain panel naming it, with a close button.
class ResidentBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(ResidentBoxView)

    void showBox(ResidentInfo* resident);
    void residentInit();

  protected:
    ResidentBoxView() = default;

  private:
    ResidentInfo* resident_ = nullptr;
};
