#pragma once

#include "views/BaseBoxView.h"

namespace engine::ui {
class ScrollView;
}

// The bag of produced goods ("storeHouse.csb"): how full it is, a button to its upgrade, and a
// grid of every goods the player holds, four to a row in key order. The grid redraws on every
// change of the goods or of the bag's size and keeps its scroll position. At most one is open.
class StoreHouseBoxView : public SingleInstanceBox<StoreHouseBoxView, BaseNormalBoxView> {
  public:
    bool init() override;
    ~StoreHouseBoxView() override;

    void showBox();
    void storeHouseInit();
    void onOpenAnimationFinished() override;
    void closePopup(engine::Ref* sender);

    // Fills a bag gauge ("sliderStore" with its "lb"): the goods held against the bag's size.
    static void fillGauge(engine::Node* slider);

    engine::Node* getPanel() const { return panel_; }
    engine::ui::ScrollView* getGrid() const { return grid_; }

  protected:
    friend SingleInstanceBox;
    StoreHouseBoxView() = default;

  private:
    engine::Node* panel_ = nullptr;
    engine::ui::ScrollView* grid_ = nullptr;
};
