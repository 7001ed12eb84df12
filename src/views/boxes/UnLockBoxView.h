#pragma once

#include <functional>

#include "views/BaseBoxView.h"

// Announces the goods the new building level unlocks ("unlockLayer.csb", its goods panel): a row
// of pulsing goods cards on a glow. "OK" or a tap on the row closes it, running the kept callback
// first.
class UnLockBoxView : public BaseTopBoxView {
  public:
    BZ_BOX_CREATE_FUNC(UnLockBoxView)
    bool init() override;

    void showBox(std::function<void(void*)> const& callback);
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }

  protected:
    UnLockBoxView() = default;

  private:
    std::function<void(void*)> callback_;
    engine::Node* panel_ = nullptr;
};
