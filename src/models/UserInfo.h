#pragma once

#include <map>
#include <string>

#include "configures/ConfigureKeys.h"
#include "core/EncryptionData.h"
#include "models/BaseInfo.h"
#include "models/SaveMembers.h"

class AchievementInfo;
class BagConfigure;
class WarehouseConfigure;

// The player's account: currencies, the stock of goods and materials, the warehouse and bag
// levels, the basic goods the warehouse stocks by itself, achievements, the tutorial flag, the
// bought gift packs and the clock of the time spent away.
class UserInfo : public BaseInfo {
  public:
    static constexpr int kCoinMax = 2147483647;
    // The time away counted when the clock went back.
    static constexpr int kClockWentBackSeconds = 99999;

    UserInfo();
    ~UserInfo() override;
    UserInfo(const UserInfo&) = delete;
    UserInfo& operator=(const UserInfo&) = delete;

    rapidjson::Value getJsonValue(Allocator& allocator) override;
    // Restores the account, starts the clock timer, credits the basic goods for the time away
    // and subscribes to gift purchases. Goods, materials, levels and achievements the tables no
    // longer have are skipped with a log line.
    int initWithJson(const rapidjson::Value& value) override;

    int getGoodsCount(unsigned id);
    unsigned getGoodsCount();
    int getGoodsTypeCount();
    int getStuffCount(unsigned id);
    float getWarehouseLeftSpace();
    bool isBagAbleToUpgrade();
    bool isWarehouoseAbleToUpgrade();
    bool isWarehouseAbleToUpgrade() { return isWarehouoseAbleToUpgrade(); }
    int getUpgradeStuffLackCount(unsigned id);
    // enterTime - leftTime; a negative gap (the clock went back) counts as 99999 seconds.
    int getLastLeftSecond();
    int getGiftCount() const { return giftCount; }

    void updateCoinCount(int n);
    void updateDiamondCount(int n);
    void updateLetterCount(int n);
    void updateStuffCount(unsigned id, int n);
    void updateGoodsCount(unsigned id, float x);
    void upgradeBag();
    void upgradeWarehouse();
    void updateAchievement(AchievementType type, int n);
    void receiveAchievement(AchievementInfo* achievement);
    void updateGiftCount();
    void updateLeftTime();
    void updateEnterTime();
    void updateBasicallyGoodsWithLeftTime();
    // The one-second stocking of the basic goods, for ever.
    void startStockBasicallyGoods();

    int getCoin() const { return coin.getValue(); }
    int getDiamond() const { return diamond.getValue(); }
    int getLetter() const { return letter; }
    float getBasicGoods() const { return basicGoods.getValue(); }
    WarehouseConfigure* getWarehouse() const { return warehouse; }
    BagConfigure* getBag() const { return bag; }
    bool isGuideFinish() const { return guideFinish; }
    // Marks the tutorial done (or not) for the next save.
    void setGuideFinish(bool finished) {
        guideFinish = finished;
        markChanged();
    }
    const std::map<unsigned, int>& getGoods() const { return goods; }
    const std::map<unsigned, int>& getStuff() const { return stuff; }
    AchievementInfo* getAchievement(AchievementType type);
    const std::map<AchievementType, AchievementInfo*>& getAchievements() const {
        return achievements;
    }

    std::map<AchievementType, AchievementInfo*> achievements;
    EncryptionData<int> coin;
    EncryptionData<int> diamond;
    std::map<unsigned, int> goods;
    EncryptionData<float> basicGoods;
    WarehouseConfigure* warehouse = nullptr;
    BagConfigure* bag = nullptr;
    std::map<unsigned, int> stuff;
    int letter = 0;
    unsigned stockTimer = 0;
    unsigned clockTimer = 0;
    long long leftTime = 0;  // seconds since the epoch
    long long enterTime = 0;
    bool guideFinish = false;
    int giftCount = 0;

    // The saved members, listed once (docs/formats/save.md, "user").
    static const save_members::Member<UserInfo> kSaveMembers[12];

  private:
    // The warehouse's basic goods stocking on their own (the one-second income, the time away):
    // no change flag, the save's fallback write takes them.
    void stockBasicGoods(float x);
    unsigned basicGoodsId() const;
    double savedBasicGoods_ = -1;  // as read, until the warehouse it is held to is known
    void stopTimers();

    bool giftSubscribed_ = false;
};
