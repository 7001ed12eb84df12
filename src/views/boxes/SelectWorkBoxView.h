#pragma once

#include <vector>

#include "views/BaseBoxView.h"

namespace engine::ui {
class ListView;
}  // namespace engine::ui

class ResidentInfo;
class FactoryInfo;

// Choosing the resident who works a factory seat ("hallLayer.csb"): one card per resident
// offered; a tap seats that resident through the building controller.
class SelectWorkBoxView : public BaseNormalBoxView {
  public:
    BZ_BOX_CREATE_FUNC(SelectWorkBoxView)
    bool init() override;

    void showBox(std::vector<ResidentInfo*> const& residents, FactoryInfo* factory, unsigned seat);
    void onOpenAnimationFinished() override;
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }
    engine::ui::ListView* getList() const { return list_; }

  protected:
    SelectWorkBoxView() = default;

  private:
    std::vector<ResidentInfo*> residents_;
    FactoryInfo* factory_ = nullptr;
    unsigned seat_ = 0;
    engine::Node* panel_ = nullptr;
    engine::ui::ListView* list_ = nullptr;
};
