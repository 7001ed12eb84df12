#pragma once

#include <optional>

#include "views/BaseBoxView.h"

class PayPoint;

// What the two gift pack offers share ("gift.csb"): the pack's name, tag, price and diamonds,
// Buy (asks the user controller for the purchase and closes) and Cancel. They have no
// framework close button. A box of the normal layer.
class GiftPackBox : public BaseNormalBoxView {
  public:
    void showBox();
    void giftInit();

    engine::Node* getPanel() const { return panel_; }

  protected:
    GiftPackBox() = default;

    // Which offer this is: the beginner's (shown until a pack was bought) or the bargain.
    virtual bool isNovice() const = 0;

  private:
    engine::Node* panel_ = nullptr;
};
