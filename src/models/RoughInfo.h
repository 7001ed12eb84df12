#pragma once

#include "models/BaseFloorInfo.h"

// An undecorated floor. It is active from the moment it exists.
class RoughInfo : public BaseFloorInfo {
  public:
    void initWithConfigure(unsigned number, FloorConfigure* configure) override;
};
