/*
 * Translates the game's reports into calls of the analytics kit. Player data goes through
 * account_, which setUserInfo creates; a level or server reported before that is dropped, not held
 * for later. Events, purchases and missions use static kit calls and need no account. A real-money
 * purchase is reported in two steps joined by the order id: a readyBuy method for the request,
 * then finishBill for the success.
 */
#include "component/stats/TalkingDataStatsCollectorImpl.h"

#include "component/bridge/QNJniHelper.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/stats/TalkingDataKit.h"

void TalkingDataStatsCollectorImpl::applicationDidFinishLaunching() {
    TDGAJniHelper::setJavaVM(QNJniHelper::getJavaVM());
}

void TalkingDataStatsCollectorImpl::setUserInfo(const std::string& accountId, QN::Gendar gender,
                                                int age, const std::string& /*unused*/) {
    // While account_ is set, a further call keeps that account and its id, whatever accountId is
    // passed, and updates the age, gender and type.
    if (account_ == nullptr) {
        account_ = TDCCAccount::setAccount(accountId);
    }
    account_->setAge(age);
    // The two enums are numbered differently, so a cast would be wrong: GendarMale is 0, which the
    // kit reads as unknown. Here 0 becomes 1, 1 becomes 2, and anything else becomes 0.
    int kitGender = TDCCAccount::kGenderUnknown;
    if (gender == QN::GendarMale) {
        kitGender = TDCCAccount::kGenderMale;
    } else if (gender == QN::GendarFemale) {
        kitGender = TDCCAccount::kGenderFemale;
    }
    account_->setGender(kitGender);
    // A channel name that was not pushed reads "dev", not "default", and so takes the second type.
    bool isDefault = QN::MarketChannelConfMgr::getInstance()->getMarketChannelName() == "default";
    account_->setAccountType(isDefault ? 1 : 11);
}

void TalkingDataStatsCollectorImpl::setLevel(int level) {
    if (account_ != nullptr) {
        account_->setLevel(level);
    }
}

void TalkingDataStatsCollectorImpl::setGameServer(const std::string& server) {
    if (account_ != nullptr) {
        account_->setGameServer(server);
    }
}

void TalkingDataStatsCollectorImpl::event(const std::string& name) {
    // The null map marks an event without parameters; the overload below logs {} for an empty map
    // instead.
    TDCCTalkingDataGA::onEvent(name, nullptr);
}

void TalkingDataStatsCollectorImpl::event(const std::string& name, const Params& params) {
    // The copy dies when this method returns, so the kit may read the pointer just during the
    // call, as onEvent does.
    EventParamMap copy(params);
    TDCCTalkingDataGA::onEvent(name, &copy);
}

void TalkingDataStatsCollectorImpl::onReward(double amount, const std::string& reason) {
    TDCCVirtualCurrency::onReward(amount, reason);
}

void TalkingDataStatsCollectorImpl::buyItemByVMoney(const std::string& item, int count,
                                                    double total) {
    // The kit takes the unit price; a purchase of nothing has none to divide.
    double unitPrice = count != 0 ? total / count : total;
    // Four items for a total of 10 are reported as 4 and 2.5. A count of 0 passes the total
    // through unchanged.
    TDCCItem::onPurchase(item, count, unitPrice);
}

void TalkingDataStatsCollectorImpl::readyBuyItemByTrueMoney(const std::string& orderId,
                                                            const std::string& productId, int count,
                                                            const std::string& paymentType,
                                                            const std::string& currencyType,
                                                            double money, double /*unused*/) {
    // The kit call has no item count, so count travels in the virtual currency amount: 3 items
    // arrive as 3.0. The money comes before its currency type here, and paymentType moves to the
    // end.
    TDCCVirtualCurrency::onChargeRequest(orderId, productId, money, currencyType,
                                         static_cast<double>(count), paymentType);
}

void TalkingDataStatsCollectorImpl::readyBuyVMoneyByTrueMoney(const std::string& orderId,
                                                              double virtualAmount,
                                                              const std::string& paymentType,
                                                              const std::string& currencyType,
                                                              double money) {
    // The literal means "virtual currency" and fills the product position, since this report
    // carries no product id.
    TDCCVirtualCurrency::onChargeRequest(orderId, "虚拟币", money, currencyType, virtualAmount,
                                         paymentType);
}

void TalkingDataStatsCollectorImpl::finishBill(const std::string& orderId) {
    // The order id must be the one given to the readyBuy call, as nothing else links the success
    // to its request.
    TDCCVirtualCurrency::onChargeSuccess(orderId);
}

void TalkingDataStatsCollectorImpl::startSceneLevel(const std::string& mission) {
    // The mission text is all that links this line to its completion, so both reports need the
    // same text.
    TDCCMission::onBegin(mission);
}

void TalkingDataStatsCollectorImpl::finishSceneLevel(const std::string& mission) {
    TDCCMission::onCompleted(mission);
}
