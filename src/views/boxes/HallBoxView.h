#pragma once

#include "views/boxes/PlaceholderBox.h"

class HallInfo;

// A residents' hall and its beds. A box of the normal layer; until its own screen is drawn it opens
// as a plain panel naming it, with a close button.
class HallBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(HallBoxView)

    void showBox(HallInfo* hall);
    void residentInit();

  protected:
    HallBoxView() = default;

  private:
    HallInfo* hall_ = nullptr;
};
