#include "views/boxes/OrderBoxView.h"

void OrderBoxView::showBox(OrderFactoryInfo* orders) {
    orders_ = orders;
    open("OrderBoxView");
}
