/*
 * Handles a factory's production queue and the pick-up of its output. A line start pays the cost
 * and queues a job, a tap on a grid slot cancels a job or buys a slot, and diamonds finish the
 * current job. Finished goods are collected in two steps: collectGoods puts a unit in flight, and
 * finishCollectGoods adds it to the player's goods. Units in flight count against the bag, so
 * getBagLeftSpace is asked before both collecting and refunding.
 */
#include "controllers/BuildingController.h"

#include "configures/Configures.h"
#include "controllers/BuildingControllerSupport.h"
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "engine/scene/Node.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/boxes/FactoryBoxView.h"

using namespace building_support;

int BuildingController::getBagLeftSpace() {
    UserInfo* user = Models::user;
    BagConfigure* bag = user->getBag();
    long long left =
        (bag != nullptr ? bag->storage : 0) - static_cast<long long>(user->getGoodsCount());
    // Units in flight are not yet in the user's goods count, so their places are reserved here.
    // With storage 50, 40 goods held and 3 units in flight, 7 places are left. The result can be
    // negative, so callers should compare it with what they need, not test it for zero.
    for (BaseFloorInfo* floor : Models::building->getFloors()) {
        if (floor->getType() == FloorTypeFactory) {
            left -= static_cast<long long>(
                static_cast<FactoryInfo*>(floor)->getCollectingGoods().size());
        }
    }
    return static_cast<int>(left);
}

void BuildingController::clickFactoryGrid(FactoryInfo* factory, unsigned slot) {
    if (factory == nullptr) {
        return;
    }
    const std::size_t size = factory->getGridSize();
    // The slot just past the last one stands for buying another. With 3 slots, 0 to 2 address
    // jobs, 3 buys and 4 is ignored.
    if (slot == size) {
        const int price = factory->getUnlockGridCostDiamond();
        updateDiamondCount(
            [factory, price](void*) {
                factory->addCapacity();
                Models::building->dirty = true;
                stats("扩充工厂格子", 1, price);
            },
            price, -1);
        return;
    }
    StockingGoodsInfo* job = slot < size ? factory->getWaitingGoods(slot) : nullptr;
    if (job == nullptr) {
        return;
    }
    GoodsConfigure* basic = Configures::getBasicGoods();
    long long others = 0;
    // Basic goods are measured against the warehouse and the rest, summed, against the bag. A cost
    // of 10 basic goods plus 2 and 3 of two others needs 10 places in the warehouse and 5 in the
    // bag. Both tests come before any change, so a refused cancel leaves the job queued.
    for (const auto& [key, count] : job->getCost()) {
        if (basic != nullptr && key == basic->id) {
            if (Models::user->getWarehouseLeftSpace() < static_cast<float>(count)) {
                showTip(Configures::getInfo(InfoKeys::RefundNoWarehouseRoom));
                return;
            }
        } else {
            others += count;
        }
    }
    if (others > getBagLeftSpace()) {
        showTip(Configures::getInfo(InfoKeys::RefundNoBagRoom));
        return;
    }
    // The cost must be read before cancelStock, while the job still exists.
    const CountMap refund(job->getCost().begin(), job->getCost().end());
    updateGoodsCount(nullptr, refund, 1);
    factory->cancelStock(slot);  // the returned job is freed here
    Models::building->dirty = true;
}

void BuildingController::startStockGoods(FactoryInfo* factory, unsigned line) {
    // The range test stands before isLineLocked because that looks up the line's goods by index.
    if (factory == nullptr || !factory->isActivated() || factory->isBuilding() ||
        line >= factory->getLineCount() || isLineLocked(factory, line)) {
        return;
    }
    if (factory->getWaitingGoodsCount() == static_cast<int>(factory->getGridSize())) {
        showTip(Configures::getInfo(InfoKeys::FactoryQueueFull));
        return;
    }
    // The job is queued in the payment callback, so an unpaid start leaves the queue as it was.
    updateGoodsCount(
        [factory, line](void*) {
            factory->addToStockList(line);
            Models::building->dirty = true;
        },
        factory->getStockCost(line), -1);
}

void BuildingController::fastStock(FactoryInfo* factory) {
    StockingGoodsInfo* job = factory != nullptr ? factory->getStockingGoods() : nullptr;
    if (job == nullptr) {
        return;
    }
    const int price = job->getFastStockNeedDiamond();
    updateDiamondCount(
        [factory, price](void*) {
            // The payment may complete later, so the factory is asked again; the job seen at the
            // tap may have ended by then.
            if (factory->getStockingGoods() == nullptr) {
                return;
            }
            factory->finishStock();
            Models::building->dirty = true;
            stats("快速卖货", 1, price);
        },
        price, -1);
}

void BuildingController::collectGoods(FactoryInfo* factory, engine::Node* goodsNode) {
    if (factory == nullptr || factory->getStockedGoods().empty()) {
        return;
    }
    if (getBagLeftSpace() < 1) {
        if (auto* box = openNormal<FactoryBoxView>()) {
            box->showBox(factory);
        }
        showTip(Configures::getInfo(InfoKeys::BagFull));
        return;
    }
    const unsigned key = goodsNode != nullptr ? static_cast<unsigned>(goodsNode->getTag())
                                              : factory->getStockedGoods().begin()->first;
    if (factory->getStockedGoods().count(key) == 0) {
        return;
    }
    if (goodsNode != nullptr) {
        hooks_.playCollectAnimate(goodsNode, kCollectGoodsFlight, factory);
    }
    factory->collectStockedGoods(key);
}

// Second half of collectGoods. A key that is not in flight adds nothing.
void BuildingController::finishCollectGoods(FactoryInfo* factory, unsigned key) {
    if (factory == nullptr || factory->getCollectingGoods().count(key) == 0) {
        return;
    }
    const unsigned goods = factory->finishCollect(key);
    updateGoodsCount(nullptr, goods, 1, 1);
    Models::building->dirty = true;
    if (Controllers::user != nullptr) {
        Controllers::user->updateAchievement(AchievementType::GoodsCollected, nullptr);
    }
}

// Unlike goods, stuff is not checked against the bag and is credited at once, with no finishing
// call after the flight.
void BuildingController::collectStuff(FactoryInfo* factory, engine::Node* stuffNode) {
    if (factory == nullptr || factory->getDroppedStuff().empty()) {
        return;
    }
    const unsigned key = stuffNode != nullptr ? static_cast<unsigned>(stuffNode->getTag())
                                              : factory->getDroppedStuff().begin()->first;
    if (factory->getDroppedStuff().count(key) == 0) {
        return;
    }
    if (stuffNode != nullptr) {
        hooks_.playCollectAnimate(stuffNode, kCollectStuffFlight, factory);
    }
    const unsigned stuff = factory->collectDroppedStuff(key);
    updateStuffCount(nullptr, stuff, 1, 1);
}

void BuildingController::upgradeFactory(FactoryInfo* factory) {
    if (factory == nullptr || factory->isFullLevel() || !factory->isAbleToUpgrade()) {
        return;
    }
    factory->upgradeLevel();
    Models::building->dirty = true;
}
