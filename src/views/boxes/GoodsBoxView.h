#pragma once

#include "views/BaseBoxView.h"
#include "views/boxes/MaterialCard.h"

// The warehouse of basic goods ("goods.csb"): its capacity and production per hour, and while it
// can grow, the next level's figures, a card per material the upgrade takes and the upgrade
// button; at the top level a sign instead. It redraws when materials change and celebrates an
// upgrade. At most one is open at a time.
class GoodsBoxView : public SingleInstanceBox<GoodsBoxView, BaseNormalBoxView> {
  public:
    bool init() override;
    ~GoodsBoxView() override;

    void showBox();
    void goodsInit();
    void updateGoods();
    void onOpenAnimationFinished() override;
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }

  protected:
    friend SingleInstanceBox;
    GoodsBoxView() = default;

  private:
    engine::Node* panel_ = nullptr;
    materialcard::Row row_;
};
