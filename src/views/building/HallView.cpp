/*
 * Shows a hall floor's hiring state as an icon and its residents without a job as figures. Events
 * from halls and factories serve only as a signal: the handlers have activatedChange() and
 * addResident() read the model again, and residentExpel() is given the one resident who was
 * cleared or whose job changed. init() runs both refreshes once itself for the state found at the
 * start.
 */
#include "views/building/HallView.h"

#include "core/NotificationManager.h"
#include "models/BedInfo.h"
#include "models/HallInfo.h"
#include "models/ResidentInfo.h"

HallView* HallView::create(BaseFloorInfo* floor) {
    return makeFloorView(new HallView(floor));
}

HallInfo* HallView::getHall() const {
    return dynamic_cast<HallInfo*>(floor_);
}

bool HallView::init() {
    // From here on getHall() is used unchecked, so a floor that is not a hall has to be refused
    // first.
    if (getHall() == nullptr || !BaseFloorView::init()) {
        return false;
    }
    auto* hub = NotificationManager::getInstance();
    for (HallStatus status :
         {HallStatus::EmployFinished, HallStatus::EmployCancelled, HallStatus::ResidentSettled}) {
        hub->addObserver<HallStatus>(
            status,
            [this](HallStatus const&, void*, void*) {
                activatedChange();
                addResident();
            },
            this, nullptr, PriorityLevel3);
    }
    hub->observe<HallStatus::ResidentCleared>(
        [this](HallInfo*, unsigned resident) {
            addResident();
            residentExpel(resident);
        },
        this, PriorityLevel3);
    auto moved = [this](FactoryInfo*, unsigned resident) {
        residentExpel(resident);
        addResident();
    };
    // No factory is named as sender, because work gained or lost at any of them changes who
    // belongs in this hall's list.
    hub->observe<FactoryStatus::WorkerAssigned>(moved, this, PriorityLevel3);
    hub->observe<FactoryStatus::WorkerRemoved>(moved, this, PriorityLevel3);
    activatedChange();
    addResident();
    return true;
}

void HallView::activatedChange() {
    HallInfo* hall = getHall();
    if (!hall->isActivated() || hall->isBuilding()) {
        return;
    }
    if (hall->hasState(BedStateEmployFinish)) {
        updateStateIcon("items/state_hire.png", 0, 1, "");
    } else {
        // The null picture replaces an earlier hire icon once no hiring waits to be completed.
        updateStateIcon(nullptr, 0, 0, "");
    }
}

void HallView::addResident() {
    std::vector<ResidentConfigure*> list;
    HallInfo* hall = getHall();
    for (std::size_t i = 0; i < hall->getBedCount(); ++i) {
        BedInfo* bed = hall->getBed(static_cast<unsigned>(i));
        if (bed == nullptr || !bed->hasState(BedStateResident)) {
            continue;
        }
        ResidentInfo* resident = bed->getResident();
        // Those with a job are left out: with three occupied beds and one of the three residents
        // working, the list holds two.
        if (resident != nullptr && !resident->hasJob() && resident->getConfigure() != nullptr) {
            list.push_back(resident->getConfigure());
        }
    }
    showResident(list);
}
