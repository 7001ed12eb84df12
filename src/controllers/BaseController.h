#pragma once

#include <functional>
#include <map>
#include <string>

#include "models/BaseInfo.h"

class BaseSceneView;
class OrderRewardNode;
class PayPoint;

// Base of every controller: the cost checks, the offer to cover a lack with diamonds, the way to
// the diamond shop and real-money purchases. Each operation takes a completion callback that runs
// only once the amount was settled, so the caller performs its action only then.
class BaseController {
  public:
    using Callback = std::function<void(void*)>;
    using PurchaseCallback = std::function<void(PayPoint*, void*)>;
    using CountMap = std::map<unsigned, int>;

    // The kind of lack the goods confirmation box shows.
    enum ActionCostType : int {
        ActionCostGoods = 0,
        ActionCostStuff = 1,
        ActionCostCoin = 2,
    };

    BaseController() = default;
    virtual ~BaseController() = default;
    BaseController(const BaseController&) = delete;
    BaseController& operator=(const BaseController&) = delete;

    virtual int init() { return 0; }
    // The running scene when it is one of the game's scenes, else null.
    virtual BaseSceneView* getRunningScene();

    // Every update applies amount x sign: sign -1 spends, +1 grants.
    void updateCoinCount(Callback callback, int amount, int sign);
    void updateDiamondCount(Callback callback, int amount, int sign);
    void updateLetterCount(Callback callback, int amount, int sign);
    void updateGoodsCount(Callback callback, const CountMap& goods, int sign);
    void updateGoodsCount(Callback callback, unsigned goodsKey, int count, int sign);
    void updateStuffCount(Callback callback, const CountMap& stuff, int sign);
    void updateStuffCount(Callback callback, unsigned stuffKey, int count, int sign);
    // A reward of any item type: its count (coin, diamond, letter), its map (goods, stuff) or its
    // collectibles (marked received in the collection room; no callback).
    void updateItemCount(Callback callback, const OrderRewardNode& reward, int sign);

    // Opens the goods confirmation box for a lack; on the player's consent the price is taken
    // (or the diamond shop offered) and `bought` runs.
    void finishActionWithDiamond(int price, const CountMap& lack, ActionCostType type,
                                 Callback bought);
    void finishActionWithDiamond(int price, int lackCoins, Callback bought);
    // Opens the box that leads to buying diamonds.
    void noticePurchaseDiamond(int missing);
    // A real-money purchase of a pay point; `callback` runs on success only.
    void purchase(PayPoint* point, PurchaseCallback callback);

    // Shows an information text as a tip on the running scene.
    void showTip(const std::string& text);

  protected:
    // The consent path shared by every lack: diamonds or the shop, then one analytics event.
    void confirmLack(int price, ActionCostType type, const Callback& bought);
    // Applies a change at once when nothing lacks; otherwise offers the lack for diamonds and
    // applies it once bought. `callback` runs after the change either way.
    void applyOrOfferLack(const std::function<void()>& apply, int price, const CountMap& lack,
                          ActionCostType type, Callback callback);
    static void markBuildingDirty();
};

// printf on a format taken from the information table, cut to `limit` characters.
std::string formatInfo(int limit, const char* format, ...);
