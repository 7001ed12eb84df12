#pragma once

#include "views/BaseBoxView.h"

// The settings ("setPanel.csb"): the music and sound-effect switches, which follow and change
// the saved settings, the cloud save's switch, state and box, and on the "dianxin" channel more
// games and the about page. A box of the normal layer.
class PersonalSetBoxView : public BaseNormalBoxView {
  public:
    BZ_BOX_CREATE_FUNC(PersonalSetBoxView)
    bool init() override;

    void showBox();
    void onOpenAnimationFinished() override;

    engine::Node* getPanel() const { return panel_; }

  protected:
    PersonalSetBoxView() = default;

  private:
    void addCloudRows();

    engine::Node* panel_ = nullptr;
};
