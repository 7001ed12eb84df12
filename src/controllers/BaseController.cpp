#include "controllers/BaseController.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <list>
#include <memory>
#include <vector>

#include "component/commander/CommanderClient.h"
#include "component/core/IDGenerator.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/pay/Pay.h"
#include "component/stats/StatsCollector.h"
#include "configures/Configures.h"
#include "core/GameClock.h"
#include "core/Texts.h"
#include "engine/base/Log.h"
#include "engine/scene/Stage.h"
#include "models/BuildingInfo.h"
#include "models/CollectionRoomInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderRewardNode.h"
#include "models/UserInfo.h"
#include "views/BaseSceneView.h"
#include "views/LoadingView.h"
#include "views/TipsView.h"
#include "views/boxes/GoodsConfromBoxView.h"
#include "views/boxes/LackDiamondBoxView.h"

std::string formatInfo(int limit, const char* format, ...) {
    std::vector<char> buffer(static_cast<std::size_t>(limit) + 1, '\0');
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return std::string(buffer.data());
}

namespace {

void noOp(void*) {}

const char* lackItemName(BaseController::ActionCostType type) {
    switch (type) {
        case BaseController::ActionCostStuff:
            return "兑换扩容材料";
        case BaseController::ActionCostCoin:
            return "兑换金币";
        case BaseController::ActionCostGoods:
        default:
            return "兑换货物";
    }
}

BuildingConfigure* currentLevel() {
    return Models::building != nullptr ? Models::building->getConfigure() : nullptr;
}

}  // namespace

BaseSceneView* BaseController::getRunningScene() {
    return dynamic_cast<BaseSceneView*>(engine::Stage::getInstance()->getRunningScene());
}

void BaseController::markBuildingDirty() {
    if (Models::building != nullptr) {
        Models::building->dirty = true;
    }
}

void BaseController::showTip(const std::string& text) {
    if (BaseSceneView* scene = getRunningScene()) {
        scene->getTips()->show(text);
    } else {
        engine::log("Tip without a scene: %s", text.c_str());
    }
}

void BaseController::updateCoinCount(Callback callback, int amount, int sign) {
    UserInfo* user = Models::user;
    const long long owned = user->getCoin();
    const long long change = static_cast<long long>(amount) * sign;
    const long long result = owned + change;
    if (result >= 0) {
        user->updateCoinCount(static_cast<int>(change));
        markBuildingDirty();
        if (callback) {
            callback(nullptr);
        }
        return;
    }
    const long long lack = -result;
    BuildingConfigure* level = currentLevel();
    const float rate = level != nullptr ? level->valueCoins : 1.0f;
    const int price = static_cast<int>(static_cast<float>(lack) * rate);
    const int balance = static_cast<int>(owned);
    finishActionWithDiamond(price, static_cast<int>(lack), [callback, balance](void*) {
        Models::user->updateCoinCount(-balance);
        markBuildingDirty();
        if (callback) {
            callback(nullptr);
        }
    });
}

void BaseController::updateDiamondCount(Callback callback, int amount, int sign) {
    UserInfo* user = Models::user;
    const long long change = static_cast<long long>(amount) * sign;
    const long long diamonds = user->getDiamond();
    if (diamonds + change < 0) {
        noticePurchaseDiamond(static_cast<int>(-change - diamonds));
        return;
    }
    user->updateDiamondCount(static_cast<int>(change));
    if (callback) {
        callback(nullptr);
    }
    markBuildingDirty();
}

void BaseController::updateLetterCount(Callback callback, int amount, int sign) {
    UserInfo* user = Models::user;
    const long long change = static_cast<long long>(amount) * sign;
    if (user->getLetter() + change < 0) {
        showTip(Configures::getInfo(InfoKeys::LackLetter));
        return;
    }
    user->updateLetterCount(static_cast<int>(change));
    if (callback) {
        callback(nullptr);
    }
    markBuildingDirty();
}

void BaseController::updateGoodsCount(Callback callback, unsigned goodsKey, int count, int sign) {
    updateGoodsCount(std::move(callback), CountMap{{goodsKey, count}}, sign);
}

namespace {

// A change of counts split into what the player's stock covers and what it lacks: `changes` is
// what to apply to the stock (never below 0), `lack` what has to be bought, `price` its diamonds.
struct LackPricing {
    BaseController::CountMap changes;
    BaseController::CountMap lack;
    int price = 0;
};

// `owned(key)` is the player's count; `priceLack(key, owned, change, pricing)` fills in a change
// the stock cannot cover.
template <class Owned, class PriceLack>
LackPricing priceLacks(const BaseController::CountMap& counts, int sign, Owned owned,
                       PriceLack priceLack) {
    LackPricing pricing;
    for (const auto& [key, count] : counts) {
        const int have = owned(key);
        const long long change = static_cast<long long>(count) * sign;
        if (have + change >= 0) {
            pricing.changes[key] = static_cast<int>(change);
        } else {
            priceLack(key, have, change, pricing);
        }
    }
    return pricing;
}

}  // namespace

void BaseController::updateGoodsCount(Callback callback, const CountMap& goods, int sign) {
    GoodsConfigure* basic = Configures::getBasicGoods();
    BuildingConfigure* level = currentLevel();
    const LackPricing pricing = priceLacks(
        goods, sign, [](unsigned key) { return Models::user->getGoodsCount(key); },
        [basic, level](unsigned key, int owned, long long change, LackPricing& p) {
            if (basic != nullptr && key == basic->id) {
                // The basic goods are sold only as a whole pack: the pack is added and the
                // request taken from it.
                const int pack = level != nullptr ? level->diamondGoods : 0;
                p.price += level != nullptr ? level->goodsDiamond : 0;
                p.lack[key] = pack;
                p.changes[key] = static_cast<int>(pack + change);
                return;
            }
            const long long missing = -(owned + change);
            float unit = 0;
            auto found = Configures::goods->find(key);
            if (found != Configures::goods->end()) {
                unit = found->second.valueDiamond;
            }
            p.price = static_cast<int>(static_cast<float>(p.price) +
                                       std::ceil(static_cast<float>(missing) * unit));
            p.lack[key] = static_cast<int>(missing);
            p.changes[key] = -owned;
        });
    auto apply = [changes = pricing.changes] {
        for (const auto& [key, change] : changes) {
            Models::user->updateGoodsCount(key, static_cast<float>(change));
        }
        if (Models::order != nullptr) {
            Models::order->updateOrdersState();
        }
        markBuildingDirty();
    };
    applyOrOfferLack(apply, pricing.price, pricing.lack, ActionCostGoods, std::move(callback));
}

void BaseController::updateStuffCount(Callback callback, unsigned stuffKey, int count, int sign) {
    updateStuffCount(std::move(callback), CountMap{{stuffKey, count}}, sign);
}

void BaseController::updateStuffCount(Callback callback, const CountMap& stuff, int sign) {
    const LackPricing pricing = priceLacks(
        stuff, sign, [](unsigned key) { return Models::user->getStuffCount(key); },
        [](unsigned key, int owned, long long change, LackPricing& p) {
            const long long missing = -(owned + change);
            int unit = 0;
            auto found = Configures::stuff->find(key);
            if (found != Configures::stuff->end()) {
                unit = found->second.diamond;
            }
            p.price += static_cast<int>(missing * unit);
            p.lack[key] = static_cast<int>(missing);
            p.changes[key] = -owned;
        });
    auto apply = [changes = pricing.changes] {
        for (const auto& [key, change] : changes) {
            Models::user->updateStuffCount(key, change);
        }
        markBuildingDirty();
    };
    applyOrOfferLack(apply, pricing.price, pricing.lack, ActionCostStuff, std::move(callback));
}

void BaseController::applyOrOfferLack(const std::function<void()>& apply, int price,
                                      const CountMap& lack, ActionCostType type,
                                      Callback callback) {
    if (lack.empty()) {
        apply();
        if (callback) {
            callback(nullptr);
        }
        return;
    }
    finishActionWithDiamond(price, lack, type, [apply, callback](void*) {
        apply();
        if (callback) {
            callback(nullptr);
        }
    });
}

void BaseController::updateItemCount(Callback callback, const OrderRewardNode& reward, int sign) {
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
        case BazaariumItemCollection:
            if (Models::building != nullptr) {
                if (CollectionRoomInfo* room = Models::building->getCollectionRoom()) {
                    room->receiveCollection(reward.collections);
                    markBuildingDirty();
                }
            }
            break;
        case BazaariumItemLetter:
            updateLetterCount(std::move(callback), reward.count, sign);
            break;
    }
}

void BaseController::confirmLack(int price, ActionCostType type, const Callback& bought) {
    UserInfo* user = Models::user;
    if (user->getDiamond() < price) {
        noticePurchaseDiamond(price - user->getDiamond());
    } else {
        user->updateDiamondCount(-price);
        markBuildingDirty();
        if (bought) {
            bought(nullptr);
        }
    }
    QN::StatsCollector::getInstance()->buyItemByVMoney(lackItemName(type), 1, price);
}

void BaseController::finishActionWithDiamond(int price, const CountMap& lack, ActionCostType type,
                                             Callback bought) {
    BaseSceneView* scene = getRunningScene();
    if (scene == nullptr) {
        engine::log("Lack offer without a scene");
        return;
    }
    auto* box = scene->topBoxes->createBox<GoodsConfromBoxView>();
    if (box == nullptr) {
        return;
    }
    auto confirm = [this, price, type, bought](void*) { confirmLack(price, type, bought); };
    if (type == ActionCostStuff) {
        box->showStuffBox(lack, price, confirm);
    } else {
        box->showGoodsBox(lack, price, confirm);
    }
}

void BaseController::finishActionWithDiamond(int price, int lackCoins, Callback bought) {
    BaseSceneView* scene = getRunningScene();
    if (scene == nullptr) {
        engine::log("Lack offer without a scene");
        return;
    }
    auto* box = scene->topBoxes->createBox<GoodsConfromBoxView>();
    if (box == nullptr) {
        return;
    }
    box->showCoinBox(lackCoins, price,
                     [this, price, bought](void*) { confirmLack(price, ActionCostCoin, bought); });
}

void BaseController::noticePurchaseDiamond(int /*missing*/) {
    BaseSceneView* scene = getRunningScene();
    if (scene == nullptr) {
        return;
    }
    if (auto* box = scene->topBoxes->createBox<LackDiamondBoxView>()) {
        box->showBox(noOp);
    }
}

void BaseController::purchase(PayPoint* point, PurchaseCallback callback) {
    if (point == nullptr) {
        return;
    }
    if (BaseSceneView* scene = getRunningScene()) {
        scene->getLoading()->show();
    }
    const std::string market = QN::MarketChannelConfMgr::getInstance()->getMarketChannelName();
    QN::PayInfo info;
    char tradeId[160];
    std::snprintf(tradeId, sizeof tradeId, "towerfair2_%s_%ld", market.c_str(),
                  static_cast<long>(gameNow()));
    info.tradeId = tradeId;
    info.productId = point->code;
    info.productName = texts::tr(point->name);
    info.price = static_cast<double>(point->cost);
    info.count = 1;
    info.uid = QN::IDGenerator::getDeviceUUID();
    info.roleLevel = 1;
    info.roleBalance = 1.0;
    if (market == "vivo" || market == "jinli") {
        if (BaseSceneView* scene = getRunningScene()) {
            scene->getLoading()->hide();
        }
    }
    // The pay point lives in the tables for the whole run; only its copy of the data travels.
    QN::Pay::getInstance()->pay(info, [this, point, callback](bool success, const std::string&,
                                                              const std::string&) {
        if (success) {
            showTip(Configures::getInfo(InfoKeys::PurchaseDone));
            if (callback) {
                callback(point, nullptr);
            }
            WeakClient::getInstance()->onPaySuccess(static_cast<int>(point->key), point->cost, 0);
        }
        if (BaseSceneView* scene = getRunningScene()) {
            scene->getLoading()->hide();
        }
    });
}
