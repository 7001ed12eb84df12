/*
 * Runs the base floor setup, then marks the floor active.
 */
#include "models/RoughInfo.h"

void RoughInfo::initWithConfigure(unsigned floorNumber, FloorConfigure* record) {
    BaseFloorInfo::initWithConfigure(floorNumber, record);
    activated = true;
}
