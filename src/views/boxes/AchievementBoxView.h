#pragma once

#include "views/boxes/PlaceholderBox.h"

// The achievements and their rewards. A box of the normal layer; until its own screen is drawn it
// opens as a plain panel naming it, with a close button.
class AchievementBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(AchievementBoxView)

    void showBox();
    void updateShowBox();
    void closePopup(engine::Ref* sender);

  protected:
    AchievementBoxView() = default;
};
