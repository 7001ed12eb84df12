#pragma once

#include <vector>

#include "configures/ConfigureKeys.h"
#include "controllers/BaseController.h"

class AchievementInfo;
class OrderInfo;
class ResidentInfo;
class PayPoint;

// The account rules that need a cost check, a purchase or a dialog: diamonds and gift packs,
// bag and warehouse upgrades, buying lacking materials or a full warehouse, achievement rewards
// and the progress game events feed into the achievements.
class UserController : public BaseController {
  public:
    int init() override { return 0; }
    void login() {}
    void logout() {}

    void purchaseDiamond(PayPoint* point);
    void purchaseNoviceGift(PayPoint* point);
    void purchaseFavourableGift(PayPoint* point);
    // Asks the store for the purchases it approved that this game never acknowledged (a run
    // ended before their credit was saved) and credits each one not yet credited.
    void restorePurchases();
    // What follows a pay point's credit: a gift pack counts as a gift (nothing for diamonds).
    PurchaseCallback creditFor(PayPoint* point);
    // The pay point of the game's pay table with this product code, or null.
    static PayPoint* findPayPoint(const std::string& code);
    void upgradeBag();
    void upgradeWarehouse();
    void makeStuffFull(unsigned id);
    void makeBasicallyGoodsFull();
    void receiveAchievement(AchievementInfo* achievement);
    // One step of an achievement type's progress; the typed forms carry what a type counts:
    // the order sent (orders), the value reached (bag size, activated factory floors), the
    // residents (residents).
    void updateAchievement(AchievementType type);
    void updateAchievement(AchievementType type, OrderInfo& order);
    void updateAchievement(AchievementType type, int reached);
    void updateAchievement(AchievementType type, const std::vector<ResidentInfo*>& residents);

  private:
    void purchaseGift(PayPoint* point);
};
