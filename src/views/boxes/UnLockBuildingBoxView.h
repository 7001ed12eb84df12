#pragma once

#include <functional>

#include "views/boxes/PlaceholderBox.h"

class FloorConfigure;

// Announces a newly unlocked factory. A box of the top layer; until its own screen is drawn it
// opens as a plain panel naming it, with a close button.
class UnLockBuildingBoxView : public PlaceholderBox<BaseTopBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(UnLockBuildingBoxView)

    void showBox(FloorConfigure* record, std::function<void(void*)> const& callback);
    FloorConfigure* getRecord() const;
    void closePopup(engine::Ref* sender);

  protected:
    UnLockBuildingBoxView() = default;

  private:
    FloorConfigure* record_ = nullptr;
    std::function<void(void*)> callback_;
};
