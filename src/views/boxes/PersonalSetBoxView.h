#pragma once

#include "views/boxes/PlaceholderBox.h"

// The settings. A box of the normal layer; until its own screen is drawn it opens as a
// plain panel naming it, with a close button.
class PersonalSetBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(PersonalSetBoxView)

    void showBox();

  protected:
    PersonalSetBoxView() = default;
};
