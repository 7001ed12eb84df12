#pragma once

#include "views/BaseBoxView.h"

namespace engine::ui {
class ListView;
}  // namespace engine::ui

// Every resident of the building ("workerLayer.csb"), one card each: figure, name, level, the
// goods she likes, her current work and whether she likes it. A tap on a card opens that
// resident's own box in place of this one.
class WorkerBoxView : public BaseNormalBoxView {
  public:
    BZ_BOX_CREATE_FUNC(WorkerBoxView)
    bool init() override;

    void showBox();
    void onOpenAnimationFinished() override;
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }
    engine::ui::ListView* getList() const { return list_; }

  protected:
    WorkerBoxView() = default;

  private:
    engine::Node* panel_ = nullptr;
    engine::ui::ListView* list_ = nullptr;
};
