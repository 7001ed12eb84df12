#pragma once

#include <jni.h>

#include <map>
#include <string>

// Our own stand-in for the analytics kit's native calls. Nothing is sent anywhere: every call
// is appended as one JSON line {"time", "call", "arguments"} to "analytics.log" in the writable
// directory, so a tester can read exactly what would have been reported.
namespace analytics {

// The log's full path ("<writable directory>analytics.log").
std::string logPath();
// Appends one line; `arguments` is the JSON text of an array.
void record(const std::string& call, const std::string& arguments);

}  // namespace analytics

using EventParamMap = std::map<std::string, std::string>;

class TDGAJniHelper {
  public:
    static void setJavaVM(JavaVM* vm);
};

class TDCCTalkingDataGA {
  public:
    static void onEvent(const std::string& eventId, const EventParamMap* params);
};

class TDCCAccount {
  public:
    enum Gender { kGenderUnknown = 0, kGenderMale = 1, kGenderFemale = 2 };
    // The account object for this id; it lives for the rest of the process.
    static TDCCAccount* setAccount(const std::string& accountId);

    void setAccountType(int type);
    void setAge(int age);
    void setGender(int gender);
    void setLevel(int level);
    void setGameServer(const std::string& server);

    const std::string& getAccountId() const { return accountId_; }

  private:
    explicit TDCCAccount(std::string accountId) : accountId_(std::move(accountId)) {}
    std::string accountId_;
};

class TDCCItem {
  public:
    static void onPurchase(const std::string& item, int count, double unitPrice);
};

class TDCCVirtualCurrency {
  public:
    static void onChargeRequest(const std::string& orderId, const std::string& iapId,
                                double currencyAmount, const std::string& currencyType,
                                double virtualCurrencyAmount, const std::string& paymentType);
    static void onChargeSuccess(const std::string& orderId);
    static void onReward(double amount, const std::string& reason);
};

class TDCCMission {
  public:
    static void onBegin(const std::string& mission);
    static void onCompleted(const std::string& mission);
    static void onFailed(const std::string& mission, const std::string& cause);
};
