#pragma once

#include "views/boxes/PlaceholderBox.h"

// The bag of produced goods. At most one is open at a time. A box of the normal layer; until its
// own screen is drawn it opens as a plain panel naming it, with a close button.
class StoreHouseBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    // Null while another StoreHouseBoxView is open.
    static StoreHouseBoxView* create();
    static StoreHouseBoxView* live() { return live_; }

    void showBox();
    void storeHouseInit();
    void closePopup(engine::Ref* sender);

  protected:
    StoreHouseBoxView() = default;
    ~StoreHouseBoxView() override;

  private:
    static StoreHouseBoxView* live_;
};
