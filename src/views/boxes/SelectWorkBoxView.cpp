#include "views/boxes/SelectWorkBoxView.h"

void SelectWorkBoxView::showBox(std::vector<ResidentInfo*> const& residents, FactoryInfo* factory,
                                unsigned seat) {
    residents_ = residents;
    factory_ = factory;
    seat_ = seat;
    open("SelectWorkBoxView");
}
