#pragma once

#include <functional>

#include "views/BaseBoxView.h"

// Not enough diamonds ("lackDiamond.csb"): offers the default diamond pack with its price. Buy
// asks the user controller for the purchase, tells the caller and closes; Cancel only closes.
// A box of the top layer.
class LackDiamondBoxView : public BaseTopBoxView {
  public:
    BZ_BOX_CREATE_FUNC(LackDiamondBoxView)
    bool init() override;

    void showBox(std::function<void(void*)> const& onBuy);
    void showInit(std::function<void(void*)> const& onBuy,
                  std::function<void(void*)> const& onCancel);

    engine::Node* getPanel() const { return panel_; }

  protected:
    LackDiamondBoxView() = default;

  private:
    engine::Node* panel_ = nullptr;
    std::function<void(void*)> onBuy_;
    std::function<void(void*)> onCancel_;
};
