/*
 * Routes stats calls to the TalkingData kit by overriding the hooks of QN::StatsCollector. The
 * using-declaration matters because the two event() overrides would otherwise hide further
 * overloads of that name in the base class. The state the class adds is one account pointer, which
 * starts out null.
 */
#pragma once

#include "component/stats/StatsCollector.h"

// A forward declaration is enough while this header only holds a pointer, so including it does not
// pull in the kit's own header.
class TDCCAccount;

// Analytics through the TalkingData kit's calls.
class TalkingDataStatsCollectorImpl : public QN::StatsCollector {
  public:
    using QN::StatsCollector::event;

    TalkingDataStatsCollectorImpl() = default;

    void applicationDidFinishLaunching() override;
    void setUserInfo(const std::string& accountId, QN::Gendar gender, int age,
                     const std::string& unused) override;
    void setLevel(int level) override;
    void setGameServer(const std::string& server) override;
    void event(const std::string& name) override;
    void event(const std::string& name, const Params& params) override;
    void onReward(double amount, const std::string& reason) override;
    void buyItemByVMoney(const std::string& item, int count, double total) override;
    void readyBuyItemByTrueMoney(const std::string& orderId, const std::string& productId,
                                 int count, const std::string& paymentType,
                                 const std::string& currencyType, double money,
                                 double unused) override;
    void readyBuyVMoneyByTrueMoney(const std::string& orderId, double virtualAmount,
                                   const std::string& paymentType, const std::string& currencyType,
                                   double money) override;
    void finishBill(const std::string& orderId) override;
    void startSceneLevel(const std::string& mission) override;
    void finishSceneLevel(const std::string& mission) override;
    // Only forgets the pointer; the account object itself is not deleted here.
    void resetForTest() override { account_ = nullptr; }

  private:
    TDCCAccount* account_ = nullptr;
};
