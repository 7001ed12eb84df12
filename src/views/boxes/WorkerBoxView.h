#pragma once

#include "views/boxes/PlaceholderBox.h"

// Every resident of the building. A box of the normal layer; until its own screen is drawn it opens
// as a plain panel naming it, with a close button.
class WorkerBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(WorkerBoxView)

    void showBox();

  protected:
    WorkerBoxView() = default;
};
