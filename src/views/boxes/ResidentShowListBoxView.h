#pragma once

#include "views/BaseBoxView.h"

namespace engine::ui {
class ListView;
}  // namespace engine::ui

class BedInfo;

// The candidates of a finished hiring ("hallLayer.csb", panel "recruitResult"): one card each,
// the first selected at start; a tap selects a card, "Hire" takes the selected candidate into
// the bed and "Give up" cancels the hiring, both through the building controller.
class ResidentShowListBoxView : public BaseNormalBoxView {
  public:
    BZ_BOX_CREATE_FUNC(ResidentShowListBoxView)
    bool init() override;

    void showBox(BedInfo* bed);
    void residentList(BedInfo* bed);
    void onOpenAnimationFinished() override;
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }
    engine::ui::ListView* getList() const { return list_; }
    unsigned getSelected() const { return selected_; }

  protected:
    ResidentShowListBoxView() = default;

  private:
    void select(unsigned index);

    BedInfo* bed_ = nullptr;
    engine::Node* panel_ = nullptr;
    engine::ui::ListView* list_ = nullptr;
    unsigned selected_ = 0;
};
