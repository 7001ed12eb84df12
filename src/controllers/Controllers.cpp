/*
 * Fills and empties the registry's static slots, each of which owns its controller. init() runs
 * clear() first, so a second init() replaces the old set instead of leaking it.
 */
#include "controllers/Controllers.h"

#include "controllers/AdsController.h"
#include "controllers/BuildingController.h"
#include "controllers/CloudController.h"
#include "controllers/OrderController.h"
#include "controllers/SystemController.h"
#include "controllers/UserController.h"
#include "models/Models.h"

SystemController* Controllers::system = nullptr;
UserController* Controllers::user = nullptr;
BuildingController* Controllers::building = nullptr;
OrderController* Controllers::order = nullptr;
AdsController* Controllers::ads = nullptr;
CloudController* Controllers::cloud = nullptr;

namespace {

template <class T>
void create(T*& slot) {
    // The slot is filled before init() runs, so code reached from init() already finds this
    // controller through the registry.
    slot = new T();
    slot->init();
}

template <class T>
void destroy(T*& slot) {
    T* controller = slot;
    // The slot is emptied before the delete, so code reached from the destructor sees null, not a
    // half-destroyed controller.
    slot = nullptr;
    delete controller;
}

}  // namespace

int Controllers::init() {
    clear();
    create(system);
    create(user);
    create(building);
    create(order);
    create(ads);
    cloud = new CloudController();
    // A purchase's credit that reached the disk is told to the store, which then forgets it.
    Models::setSavedListener(&BaseController::acknowledgePurchases);
    return 0;
}

int Controllers::clear() {
    Models::setSavedListener(nullptr);
    destroy(system);
    destroy(user);
    destroy(building);
    destroy(order);
    destroy(ads);
    destroy(cloud);
    return 0;
}
