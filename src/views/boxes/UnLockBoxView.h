#pragma once

#include <functional>

#include "views/boxes/PlaceholderBox.h"

// Announces the goods a new building level unlocks. A box of the top layer; until its own screen is
// drawn it opens as a plain panel naming it, with a close button.
class UnLockBoxView : public PlaceholderBox<BaseTopBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(UnLockBoxView)

    void showBox(std::function<void(void*)> const& callback);
    void closePopup(engine::Ref* sender);

  protected:
    UnLockBoxView() = default;

  private:
    std::function<void(void*)> callback_;
};
