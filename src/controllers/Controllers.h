#pragma once

class SystemController;
class UserController;
class BuildingController;
class OrderController;
class AdsController;
class CloudController;

// The registry of the game's rule holders. Each slot is null until init() and owns its
// controller until clear().
class Controllers {
  public:
    static SystemController* system;
    static UserController* user;
    static BuildingController* building;
    static OrderController* order;
    static AdsController* ads;
    static CloudController* cloud;

    // Creates the controllers (system, user, building, order, ads, cloud), each initialised at
    // once.
    static int init();
    // Destroys the controllers in the same order; empty slots are skipped.
    static int clear();
};
