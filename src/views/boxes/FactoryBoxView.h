#pragma once

#include "views/boxes/PlaceholderBox.h"

class FactoryInfo;

// A factory's production panel. A box of the normal layer; until its own screen is drawn it opens
// as a plain panel naming it, with a close button.
class FactoryBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(FactoryBoxView)

    void showBox(FactoryInfo* factory);

  protected:
    FactoryBoxView() = default;

  private:
    FactoryInfo* factory_ = nullptr;
};
