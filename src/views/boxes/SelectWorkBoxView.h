#pragma once

#include <vector>

#include "views/boxes/PlaceholderBox.h"

class ResidentInfo;
class FactoryInfo;

// Choosing a worker for a factory line. A box of the normal layer; until its own screen is drawn it
// opens as a plain panel naming it, with a close button.
class SelectWorkBoxView : public PlaceholderBox<BaseNormalBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(SelectWorkBoxView)

    void showBox(std::vector<ResidentInfo*> const& residents, FactoryInfo* factory, unsigned seat);

  protected:
    SelectWorkBoxView() = default;

  private:
    std::vector<ResidentInfo*> residents_;
    FactoryInfo* factory_ = nullptr;
    unsigned seat_ = 0;
};
