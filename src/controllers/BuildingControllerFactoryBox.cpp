/*
 * Turns taps on the factory box into rule intents. Slot purchases, cancellations and speed-ups are
 * checked first, and the verdict goes to carryOut with the action to run; collecting and upgrading
 * call rules::execute directly. Goods are collected in two steps, collectGoods and then
 * finishCollectGoods with the unit's key, while stuff needs only one.
 */
#include "controllers/BuildingController.h"

#include "configures/Configures.h"
#include "controllers/BuildingControllerSupport.h"
#include "controllers/Screen.h"
#include "engine/scene/Node.h"
#include "models/FactoryInfo.h"
#include "models/StockingGoodsInfo.h"
#include "models/rules/BuildingRules.h"

using namespace building_support;

int BuildingController::getBagLeftSpace() {
    return rules::bagLeftSpace(rules::State::current());
}

void BuildingController::clickFactoryGrid(FactoryInfo* factory, unsigned slot) {
    if (factory == nullptr) {
        return;
    }
    rules::State state = rules::State::current();
    // The index one past the last slot is the place that buys another: with 4 slots, 0 to 3 go to
    // CancelJob and 4 starts the purchase.
    if (slot == factory->getGridSize()) {
        const rules::BuyFactorySlot intent{factory};
        const rules::Verdict verdict = rules::check(state, intent);
        // An absent price counts as 0. The number is copied because the statistics are sent from a
        // callback, when this verdict may be gone.
        const int price = verdict.price ? verdict.price->payment.amount : 0;
        carryOut(verdict, executing(intent), [price] { stats("扩充工厂格子", 1, price); });
        return;
    }
    const rules::CancelJob intent{factory, slot};
    const rules::Verdict verdict = rules::check(state, intent);
    carryOut(verdict, [intent](rules::Cover) {
        // A new state is taken when the callback runs, because the one above describes the moment
        // of the tap.
        rules::State now = rules::State::current();
        return rules::execute(now, intent);
    });
}

void BuildingController::startStockGoods(FactoryInfo* factory, unsigned line) {
    ask(rules::StartJob{factory, line});
}

void BuildingController::fastStock(FactoryInfo* factory) {
    rules::State state = rules::State::current();
    const rules::FinishJob intent{factory};
    const rules::Verdict verdict = rules::check(state, intent);
    const int price = verdict.price ? verdict.price->payment.amount : 0;
    carryOut(verdict, executing(intent), [price] { stats("快速卖货", 1, price); });
}

void BuildingController::collectGoods(FactoryInfo* factory, engine::Node* goodsNode) {
    rules::State state = rules::State::current();
    rules::CollectGoods intent{factory, std::nullopt};
    if (goodsNode != nullptr) {
        intent.unit = static_cast<unsigned>(goodsNode->getTag());
    }
    const rules::Verdict verdict = rules::check(state, intent);
    if (verdict.refused && verdict.reason == InfoKeys::BagFull) {
        // A full bag: the factory box shows what waits, and the tip says why.
        screen().openFactory(factory);
        showTip(Configures::getInfo(InfoKeys::BagFull));
        return;
    }
    if (verdict.refused) {
        return;
    }
    // The flight copies the node, so it starts before the rule changes the factory's stock.
    if (goodsNode != nullptr) {
        hooks_.playCollectAnimate(goodsNode, kCollectGoodsFlight, factory);
    }
    rules::execute(state, intent);
}

void BuildingController::finishCollectGoods(FactoryInfo* factory, unsigned key) {
    rules::State state = rules::State::current();
    rules::execute(state, rules::CompleteCollect{factory, key});
}

void BuildingController::collectStuff(FactoryInfo* factory, engine::Node* stuffNode) {
    rules::State state = rules::State::current();
    rules::CollectStuff intent{factory, std::nullopt};
    if (stuffNode != nullptr) {
        intent.unit = static_cast<unsigned>(stuffNode->getTag());
    }
    // Unlike in collectGoods, a refusal here is silent whatever its reason.
    if (rules::check(state, intent).refused) {
        return;
    }
    if (stuffNode != nullptr) {
        hooks_.playCollectAnimate(stuffNode, kCollectStuffFlight, factory);
    }
    rules::execute(state, intent);
}

void BuildingController::upgradeFactory(FactoryInfo* factory) {
    rules::State state = rules::State::current();
    rules::execute(state, rules::UpgradeFactory{factory});
}
