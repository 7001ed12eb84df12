#pragma once

#include <map>
#include <string>

#include "component/core/LifeCycle.h"
#include "engine/base/Ref.h"

namespace QN {

enum Gendar { GendarMale = 0, GendarFemale = 1, GendarUnknown = 2 };

// The analytics facade: the game reports its player, level, events and purchases here without
// knowing the analytics vendor. Every report does nothing in this base class.
class StatsCollector : public LifeCycle, public engine::Ref {
  public:
    using Params = std::map<std::string, std::string>;

    static StatsCollector* getInstance();

    virtual void setUserInfo(const std::string& accountId, Gendar gender, int age,
                             const std::string& unused);
    virtual void setLevel(int level);
    virtual void setGameServer(const std::string& server);
    virtual void event(const std::string& name);
    virtual void event(const std::string& name, const Params& params);
    virtual void onReward(double amount, const std::string& reason);
    virtual void buyItemByVMoney(const std::string& item, int count, double total);
    virtual void readyBuyItemByTrueMoney(const std::string& orderId, const std::string& productId,
                                         int count, const std::string& paymentType,
                                         const std::string& currencyType, double money,
                                         double unused);
    virtual void readyBuyVMoneyByTrueMoney(const std::string& orderId, double virtualAmount,
                                           const std::string& paymentType,
                                           const std::string& currencyType, double money);
    virtual void finishBill(const std::string& orderId);
    virtual void startSceneLevel(const std::string& mission);
    virtual void finishSceneLevel(const std::string& mission);
    virtual void failSceneLevel(const std::string& mission);

    // One-parameter shorthands; numbers are written as text first. Without a key the
    // parameter is called "param".
    void event(const std::string& name, const std::string& key, const std::string& value);
    void event(const std::string& name, const std::string& key, int value);
    void event(const std::string& name, const std::string& key, double value);
    void event(const std::string& name, const std::string& value);
    void event(const std::string& name, int value);
    void event(const std::string& name, double value);
    // Each member of a JSON object becomes one parameter: strings as they are, integers in
    // decimal, floating-point numbers truncated; other members are skipped. Text that is not a
    // JSON object reports nothing.
    void eventByString(const std::string& name, const std::string& json);

    // Tests: forgets the player's account, as at start.
    virtual void resetForTest() {}

  protected:
    StatsCollector() = default;
};

}  // namespace QN
