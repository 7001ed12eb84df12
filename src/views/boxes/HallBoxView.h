#pragma once

#include "views/BaseBoxView.h"

namespace engine::ui {
class ListView;
}  // namespace engine::ui

class HallInfo;

// The residents' hall ("hallLayer.csb"): one card per bed in order: the resident sleeping there,
// an empty bed, a running hiring with its countdown, candidates waiting, or the place for more
// beds. A tap on a card goes to the building controller; the list redraws itself whenever the
// hall's beds change, keeping its scroll position.
class HallBoxView : public BaseNormalBoxView {
  public:
    BZ_BOX_CREATE_FUNC(HallBoxView)
    bool init() override;
    ~HallBoxView() override;
    void onExit() override;

    void showBox(HallInfo* hall);
    void residentInit();
    void onOpenAnimationFinished() override;
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }
    engine::ui::ListView* getList() const { return list_; }

  protected:
    HallBoxView() = default;

  private:
    void observe();

    HallInfo* hall_ = nullptr;
    engine::Node* panel_ = nullptr;
    engine::ui::ListView* list_ = nullptr;
    bool observing_ = false;
};
