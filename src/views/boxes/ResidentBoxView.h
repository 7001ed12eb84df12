#pragma once

#include "views/BaseBoxView.h"

class ResidentInfo;

// One resident's card ("residentPanel.csb"): the figure, name and level, the goods she likes
// and the goods whose making she speeds up, her current work with the heart that tells whether
// she likes it; "Expel" sends her out of the hall and "Fire" takes her off her seat (only while
// she has a job and is not producing), both through the building controller.
class ResidentBoxView : public BaseNormalBoxView {
  public:
    BZ_BOX_CREATE_FUNC(ResidentBoxView)
    bool init() override;

    void showBox(ResidentInfo* resident);
    void residentInit();
    void onOpenAnimationFinished() override;
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }

  protected:
    ResidentBoxView() = default;

  private:
    ResidentInfo* resident_ = nullptr;
    engine::Node* panel_ = nullptr;
};
