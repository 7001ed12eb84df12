#pragma once

#include "views/building/BaseFloorView.h"

class HallInfo;

// The residents' hall: the base view plus the hiring icon and the residents without a job.
class HallView : public BaseFloorView {
  public:
    static HallView* create(BaseFloorInfo* floor);
    bool init() override;

    void activatedChange();
    void addResident();
    HallInfo* getHall() const;

  protected:
    using BaseFloorView::BaseFloorView;
};
