#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "models/BaseInfo.h"
#include "models/rules/Rules.h"

class OrderRewardNode;
class PayPoint;
class Screen;

// Base of every controller: carrying out a rule's verdict (the tip of a refusal, the offer to
// cover a lack with diamonds, the way to the diamond shop), real-money purchases, and the
// screen all of it is shown on. Each operation takes a completion callback that runs only once
// the amount was settled, so the caller performs its action only then.
class BaseController {
  public:
    using Callback = std::function<void(void*)>;
    using PurchaseCallback = std::function<void(PayPoint*, void*)>;
    using CountMap = std::map<unsigned, int>;

    BaseController() = default;
    virtual ~BaseController() = default;
    BaseController(const BaseController&) = delete;
    BaseController& operator=(const BaseController&) = delete;

    virtual int init() { return 0; }

    // Every update applies amount x sign: sign -1 spends, +1 grants. A spend the holdings do not
    // cover is offered as a rule's lack is (see carryOut).
    void updateCoinCount(Callback callback, int amount, int sign);
    void updateDiamondCount(Callback callback, int amount, int sign);
    void updateLetterCount(Callback callback, int amount, int sign);
    void updateGoodsCount(Callback callback, const CountMap& goods, int sign);
    void updateGoodsCount(Callback callback, unsigned goodsKey, int count, int sign);
    void updateStuffCount(Callback callback, const CountMap& stuff, int sign);
    void updateStuffCount(Callback callback, unsigned stuffKey, int count, int sign);
    // A reward of any item type (no callback for collectibles).
    void updateItemCount(Callback callback, const OrderRewardNode& reward, int sign);

    // Opens the box that leads to buying diamonds.
    void noticePurchaseDiamond(int missing);
    // A real-money purchase of a pay point, with a trade id of its own. The store's approval
    // credits it (creditApproved), and `callback` runs after the credit, once. The busy wheel
    // ends with the store's answer, or with a tip after kStoreTimeoutSeconds without one (a
    // later approval still credits).
    void purchase(PayPoint* point, PurchaseCallback callback);
    // Credits a purchase the store approved (the purchase rule), unless the save's ledger holds
    // its trade id: the credit and the trade id go to the disk in one save, and the store is told
    // once that save is written. `credited` runs after a credit. False when it was credited
    // before (or the point is unknown).
    bool creditApproved(const std::string& tradeId, PayPoint* point,
                        const PurchaseCallback& credited);
    // Tells the store of each purchase whose credit has reached the disk; the ledger forgets
    // those the store confirms. Installed as the models' saved listener.
    static void acknowledgePurchases(const std::vector<std::string>& tradeIds);
    // Acknowledgements the store has not answered yet. When the last one is answered the game
    // logs "Purchase: settled with the store".
    static bool acknowledgementsPending();
    // A trade id no other purchase of this or any other run shares.
    static std::string newTradeId(const std::string& market);

    static constexpr float kStoreTimeoutSeconds = 30;

    // Shows an information text as a tip on the running scene.
    void showTip(const std::string& text);

  protected:
    // The screen the controllers show through (Screen::current()).
    static Screen& screen();
    // What a verdict calls for: a refusal shows its tip; a price the holdings cover is paid and
    // the intent carried out by `run` at once; a lack of coins, goods or stuff is offered for
    // diamonds and carried out with them on the player's consent (the diamond shop when they do
    // not reach; either way counted as a purchase of the lack); too few diamonds open the
    // diamond shop, too few letters say so. `done` runs once `run` answered true.
    void carryOut(const rules::Verdict& verdict, std::function<bool(rules::Cover)> run,
                  std::function<void()> done = {});
    // Carries out a payable intent of the rules (see carryOut) against the state of the moment
    // the player settles it.
    template <class Intent>
    static std::function<bool(rules::Cover)> executing(Intent intent) {
        return [intent](rules::Cover cover) {
            rules::State now = rules::State::current();
            return execute(now, intent, cover);
        };
    }
    // Asks the rules about `intent` and carries out their verdict.
    template <class Intent>
    void ask(const Intent& intent, std::function<void()> done = {}) {
        carryOut(check(rules::State::current(), intent), executing(intent), std::move(done));
    }

  private:
    // Spends (sign -1) or grants (+1) a payment, the spend carried out as a rule's price.
    void spend(const rules::Payment& payment, int sign, Callback callback);
};

// printf on a format taken from the information table, cut to `limit` characters.
std::string formatInfo(int limit, const char* format, ...);
