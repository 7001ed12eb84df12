#pragma once

#include "views/boxes/PlaceholderBox.h"

// The about page, opened from the settings box. A box of the normal layer; until its own screen is
// drawn it opens as a plain panel naming it, with a close button.
class AboutBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(AboutBoxView)

    void showBox();

  protected:
    AboutBoxView() = default;
};
