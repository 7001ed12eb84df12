#pragma once

#include "views/BaseBoxView.h"

// The about page ("about.csb"), opened from the settings: the game, its version and the credits
// of the artwork and fonts it is made from. A box of the normal layer.
class AboutBoxView : public BaseNormalBoxView {
  public:
    BZ_BOX_CREATE_FUNC(AboutBoxView)
    bool init() override;

    void showBox();

    engine::Node* getPanel() const { return panel_; }

  protected:
    AboutBoxView() = default;

  private:
    engine::Node* panel_ = nullptr;
};
