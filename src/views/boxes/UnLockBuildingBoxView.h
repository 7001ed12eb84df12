#pragma once

#include <functional>

#include "views/BaseBoxView.h"

class FloorConfigure;

// Announces a factory kind the new building level unlocks ("unlockLayer.csb", its floor panel):
// the kind's picture and name and how many factories the building runs now. "OK" closes it and
// runs the kept callback first, which may announce the next unlock.
class UnLockBuildingBoxView : public BaseTopBoxView {
  public:
    BZ_BOX_CREATE_FUNC(UnLockBuildingBoxView)
    bool init() override;

    void showBox(FloorConfigure* record, std::function<void(void*)> const& callback);
    FloorConfigure* getRecord() const;
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }

  protected:
    UnLockBuildingBoxView() = default;

  private:
    FloorConfigure* record_ = nullptr;
    std::function<void(void*)> callback_;
    engine::Node* panel_ = nullptr;
};
