#include "views/boxes/FactoryBoxView.h"

void FactoryBoxView::showBox(FactoryInfo* factory) {
    factory_ = factory;
    open("FactoryBoxView");
}
