/*
 * Settles what controllers spend, grant and sell. The update methods build a payment and pass it
 * to spend, which grants at once or sends a quote through carryOut, where a lack can be covered
 * with diamonds. Real-money purchases take another path: purchase asks the store, creditApproved
 * records the credit under its trade id, and acknowledgePurchases reports it to the store, after
 * which the ledger may forget the id. The answers arrive through callbacks, so the lambdas keep
 * their own copies of what they need and look up holdings afresh.
 */
#include "controllers/BaseController.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "component/commander/CommanderClient.h"
#include "component/core/IDGenerator.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/pay/Pay.h"
#include "component/stats/StatsCollector.h"
#include "configures/Configures.h"
#include "controllers/Screen.h"
#include "core/GameClock.h"
#include "core/Texts.h"
#include "core/TimerManager.h"
#include "engine/base/Log.h"
#include "models/Models.h"
#include "models/OrderRewardNode.h"
#include "models/PurchaseLedger.h"
#include "models/UserInfo.h"
#include "models/rules/AccountRules.h"
#include "models/rules/OrderRules.h"

std::string formatInfo(int limit, const char* format, ...) {
    // The extra byte holds the terminator, so limit 3 turns 12345 into "123". The limit counts
    // bytes, which means fewer characters for multi-byte text. It must not be negative, and the
    // arguments must match the placeholders of the format.
    std::vector<char> buffer(static_cast<std::size_t>(limit) + 1, '\0');
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return std::string(buffer.data());
}

namespace {

// The analytics name of a lack bought with diamonds.
const char* lackItemName(rules::Currency currency) {
    // Lacks of diamonds or letters do not get this far, because carryOut deals with them before it
    // makes an offer; whatever else remains is named as goods.
    switch (currency) {
        case rules::Currency::Stuff:
            return "兑换扩容材料";
        case rules::Currency::Coin:
            return "兑换金币";
        case rules::Currency::Goods:
        default:
            return "兑换货物";
    }
}

}  // namespace

Screen& BaseController::screen() {
    return Screen::current();
}

void BaseController::showTip(const std::string& text) {
    screen().tip(text);
}

void BaseController::carryOut(const rules::Verdict& verdict, std::function<bool(rules::Cover)> run,
                              std::function<void()> done) {
    if (verdict.refused) {
        // A refusal without a reason ends silently. In either case neither run nor done is called.
        if (verdict.reason) {
            showTip(Configures::getInfo(*verdict.reason));
        }
        return;
    }
    // Both ways of settling, at once or after the player's consent, end here, so done is skipped
    // whenever run reports failure.
    auto finish = [done](bool carried) {
        if (carried && done) {
            done();
        }
    };
    if (verdict.ready()) {
        finish(run(rules::Cover::No));
        return;
    }
    // A verdict that is neither refused nor ready must carry a price, since it is dereferenced
    // without a test.
    const rules::Quote& lack = *verdict.price;
    switch (lack.payment.currency) {
        case rules::Currency::Diamond:
            noticePurchaseDiamond(lack.diamonds);
            return;
        case rules::Currency::Letter:
            showTip(Configures::getInfo(InfoKeys::LackLetter));
            return;
        default:
            break;
    }
    // Price and currency are copied because the verdict is only borrowed from the caller and may
    // be gone when the player answers.
    const int price = lack.diamonds;
    const rules::Currency currency = lack.payment.currency;
    screen().offerLack(lack, [this, price, currency, run, finish] {
        // The diamonds are counted when the player answers, not when the offer was made. With a
        // price of 50 and 30 in hand, the shop opens for the missing 20 and run is not called.
        if (Models::user->getDiamond() < price) {
            noticePurchaseDiamond(price - Models::user->getDiamond());
        } else {
            finish(run(rules::Cover::WithDiamonds));
        }
        QN::StatsCollector::getInstance()->buyItemByVMoney(lackItemName(currency), 1, price);
    });
}

// Only the direction is taken from sign: 0 and above grants, below 0 spends. The amount is not
// multiplied, so 5 coins with sign -3 still cost 5.
void BaseController::spend(const rules::Payment& payment, int sign, Callback callback) {
    rules::State state = rules::State::current();
    auto after = [callback] {
        if (callback) {
            callback(nullptr);
        }
    };
    if (sign >= 0) {
        rules::grant(state, payment);
        after();
        return;
    }
    carryOut(
        rules::Verdict::allow(rules::quote(state, payment)),
        [payment](rules::Cover cover) {
            // State and quote are taken again at settlement, as the holdings may have changed
            // while the player was deciding on the offer.
            rules::State now = rules::State::current();
            return rules::pay(now, rules::quote(now, payment), cover);
        },
        after);
}

void BaseController::updateCoinCount(Callback callback, int amount, int sign) {
    spend(rules::Payment::coins(amount), sign, std::move(callback));
}

void BaseController::updateDiamondCount(Callback callback, int amount, int sign) {
    spend(rules::Payment::diamonds(amount), sign, std::move(callback));
}

void BaseController::updateLetterCount(Callback callback, int amount, int sign) {
    spend(rules::Payment::letters(amount), sign, std::move(callback));
}

void BaseController::updateGoodsCount(Callback callback, unsigned goodsKey, int count, int sign) {
    // A single key is the same as a map with one entry: key 7 with count 3 becomes {7: 3}.
    updateGoodsCount(std::move(callback), CountMap{{goodsKey, count}}, sign);
}

void BaseController::updateGoodsCount(Callback callback, const CountMap& goods, int sign) {
    spend(rules::Payment::goods(goods), sign, std::move(callback));
}

void BaseController::updateStuffCount(Callback callback, unsigned stuffKey, int count, int sign) {
    updateStuffCount(std::move(callback), CountMap{{stuffKey, count}}, sign);
}

void BaseController::updateStuffCount(Callback callback, const CountMap& stuff, int sign) {
    spend(rules::Payment::stuff(stuff), sign, std::move(callback));
}

void BaseController::updateItemCount(Callback callback, const OrderRewardNode& reward, int sign) {
    // Grants of every item type go through one rule, while a spend is split by type below so that
    // each can be quoted and its lack offered.
    if (sign >= 0) {
        rules::State state = rules::State::current();
        rules::grantReward(state, reward);
        if (callback && reward.getItemType() != BazaariumItemCollection) {
            callback(nullptr);
        }
        return;
    }
    switch (reward.getItemType()) {
        case BazaariumItemCoin:
            updateCoinCount(std::move(callback), reward.count, sign);
            break;
        case BazaariumItemDiamond:
            updateDiamondCount(std::move(callback), reward.count, sign);
            break;
        case BazaariumItemGoods:
            updateGoodsCount(std::move(callback), reward.items, sign);
            break;
        case BazaariumItemStuff:
            updateStuffCount(std::move(callback), reward.items, sign);
            break;
        case BazaariumItemLetter:
            updateLetterCount(std::move(callback), reward.count, sign);
            break;
        // A collectible cannot be spent: nothing is taken and the callback does not run.
        case BazaariumItemCollection:
            break;
    }
}

void BaseController::noticePurchaseDiamond(int /*missing*/) {
    screen().offerDiamondShop();
}

std::string BaseController::newTradeId(const std::string& market) {
    // The seconds keep the ids in time order for a person reading the store's records; the
    // random part keeps two purchases of the same second (or of two runs) apart.
    static std::mt19937_64 random{(static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                  std::random_device{}()};
    char tradeId[200];
    // The random part is padded to 16 hex digits, so 255 ends the id as 00000000000000ff. Output
    // beyond 199 characters is cut from the end, where the random part stands; with ten-digit
    // seconds a market name of up to 160 characters fits.
    std::snprintf(tradeId, sizeof tradeId, "towerfair2_%s_%ld_%016llx", market.c_str(),
                  static_cast<long>(gameNow()), static_cast<unsigned long long>(random()));
    return tradeId;
}

void BaseController::purchase(PayPoint* point, PurchaseCallback callback) {
    if (point == nullptr) {
        return;
    }
    // One attempt's busy wheel: hidden once, by the answer or by the time-out.
    struct Attempt {
        bool showing = true;
        unsigned timer = 0;
    };
    // The attempt is shared because endWait is copied into both the timer and the store's answer,
    // and both copies must see the same flags.
    auto attempt = std::make_shared<Attempt>();
    screen().busy(true);
    // May be called repeatedly: the timer id and the flag are cleared on first use, so a late
    // answer after the time-out does not hide a busy view that something else has raised since.
    auto endWait = [attempt]() {
        if (attempt->timer != 0) {
            TimerManager::getInstance()->stop(attempt->timer);
            attempt->timer = 0;
        }
        if (attempt->showing) {
            attempt->showing = false;
            screen().busy(false);
        }
    };
    const std::string market = QN::MarketChannelConfMgr::getInstance()->getMarketChannelName();
    QN::PayInfo info;
    info.tradeId = newTradeId(market);
    info.productId = point->code;
    info.productName = texts::tr(point->name);
    info.price = static_cast<double>(point->cost);
    info.count = 1;
    info.uid = QN::IDGenerator::getDeviceUUID();
    info.roleLevel = 1;
    info.roleBalance = 1.0;
    // For these two markets the wait ends before the store is asked, so no time-out is started and
    // its tip does not appear.
    if (market == "vivo" || market == "jinli") {
        endWait();
    }
    // The timer is set up before the store is asked, so that endWait can stop it even if the
    // answer comes during the call to pay.
    if (attempt->showing) {
        attempt->timer = TimerManager::getInstance()->alloc(
            [attempt, endWait](void*) {
                // Cleared first, so that endWait does not try to stop the timer whose callback is
                // running.
                attempt->timer = 0;
                engine::log("Purchase: the store has not answered in %.0f seconds",
                            static_cast<double>(kStoreTimeoutSeconds));
                endWait();
                screen().tip(
                    texts::tr("The store has not answered yet. Your purchase is "
                              "credited as soon as it does."));
            },
            kStoreTimeoutSeconds, kStoreTimeoutSeconds, 0);
    }
    engine::log("Purchase: %s asked for %s", info.tradeId.c_str(), point->code.c_str());
    // The pay point lives in the tables for the whole run; only its copy of the data travels.
    QN::Pay::getInstance()->pay(
        info, [this, point, callback, endWait, tradeId = info.tradeId](
                  bool success, const std::string& message, const std::string&) {
            // The wait is ended for success and failure alike. On failure the caller's callback is
            // not run; the only trace is the log line.
            endWait();
            if (success) {
                creditApproved(tradeId, point, callback);
            } else {
                engine::log("Purchase: %s not made: %s", tradeId.c_str(), message.c_str());
            }
        });
}

bool BaseController::creditApproved(const std::string& tradeId, PayPoint* point,
                                    const PurchaseCallback& credited) {
    rules::State state = rules::State::current();
    const rules::CreditPurchase intent{point, tradeId};
    // The rule's refusal does not say why, so the ledger is asked whether this trade id was
    // credited before.
    if (!rules::execute(state, intent)) {
        PurchaseLedger* ledger = state.purchases;
        if (ledger != nullptr && ledger->contains(tradeId)) {
            engine::log("Purchase: %s is credited already", tradeId.c_str());
            // An approval that comes again suggests the store still lacks the acknowledgement, so
            // it is repeated, but only when the credit is already on disk. Otherwise a crash could
            // lose a credit the store considers settled.
            if (ledger->isDurable(tradeId)) {
                acknowledgePurchases({tradeId});
            }
        }
        return false;
    }
    engine::log("Purchase: %s credited (%s)", tradeId.c_str(), point->code.c_str());
    showTip(Configures::getInfo(InfoKeys::PurchaseDone));
    // The callback runs before the save below, so changes it makes to the models are in place when
    // the save is taken.
    if (credited) {
        credited(point, nullptr);
    }
    WeakClient::getInstance()->onPaySuccess(static_cast<int>(point->key), point->cost, 0);
    // The credit reaches the disk now, not at the next tick; the saved listener then tells the
    // store. Before the tutorial ends nothing is saved and the store keeps the purchase: the next
    // start, which begins the tutorial again, credits it again. A save that fails is tried again
    // every second by the auto-save, and the store is told after the first that works.
    if (Models::user != nullptr && Models::user->isGuideFinish()) {
        Models::saveNow();
    }
    return true;
}

namespace {
int acknowledging = 0;  // acknowledgements sent that the store has not answered
}  // namespace

void BaseController::acknowledgePurchases(const std::vector<std::string>& tradeIds) {
    for (const std::string& tradeId : tradeIds) {
        // Counted before the call, so an answer given during the call cannot take the counter
        // below zero.
        ++acknowledging;
        QN::Pay::getInstance()->acknowledge(tradeId, [tradeId](bool done) {
            --acknowledging;
            if (!done) {
                // The ledger keeps the trade id here, so a repeated approval is still recognised
                // as credited and can be acknowledged again.
                engine::log("Purchase: the store did not take the acknowledgement of %s",
                            tradeId.c_str());
            } else {
                engine::log("Purchase: %s acknowledged", tradeId.c_str());
                // The answer may come when the models are no longer loaded, so the ledger is
                // tested at that moment.
                if (Models::purchases != nullptr) {
                    Models::purchases->forget(tradeId);
                }
            }
            // A refused acknowledgement counts as answered too. With two ids pending the counter
            // goes 2, 1, 0 and the line is logged at 0, even if one of them was refused.
            if (acknowledging == 0) {
                engine::log("Purchase: settled with the store");
            }
        });
    }
}

bool BaseController::acknowledgementsPending() {
    // The counter belongs to the file and not to a controller, so this covers acknowledgements
    // sent through any of them.
    return acknowledging > 0;
}
