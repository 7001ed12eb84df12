#include "views/boxes/WorkerBoxView.h"

void WorkerBoxView::showBox() {
    open("WorkerBoxView");
}
