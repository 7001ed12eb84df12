// The person strategy: a player who looks at the tower every few seconds and taps what its
// badges show, rather than a bot that plans every tick.

#include <algorithm>

#include "Bot.h"
#include "configures/Configures.h"
#include "models/BedInfo.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderInfo.h"
#include "models/StockingGoodsInfo.h"
#include "models/UserInfo.h"

namespace sim {

namespace {

// Seconds between two looks of a person at the tower.
constexpr long long kPersonLook = 4;
// Bag places a job at the highest factory level needs.
constexpr int kJobRoom = 3;

bool hallFull(HallInfo* hall) {
    for (unsigned i = 0; i < hall->getBedCount(); ++i) {
        BedInfo* bed = hall->getBed(i);
        if (bed != nullptr && (bed->hasState(BedStateEmpty) || bed->hasState(BedStateEmploying) ||
                               bed->hasState(BedStateEmployFinish))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int Bot::plentifulDiamonds() {
    HallInfo* hall = Models::building->getHall();
    const bool bedsToBuy = hall != nullptr && hall->hasPlaceholder();
    return (bedsToBuy ? 2 : 1) * rules::kAddBedsPrice;
}

long long Bot::nextLookAfter(bool tapped, long long idleLook) const {
    if (strategy_ == Strategy::Person) {
        return kPersonLook;
    }
    return tapped ? 1 : idleLook;
}

bool Bot::actAsPerson() {
    // What the badges show: sent orders back, goods and materials on the floors, achievements,
    // a passenger at the lift.
    receiveOrders();
    collect();
    claimAchievements();
    elevator();
    bool forward = false;
    forward = activateFloors() || forward;
    forward = sendBestOrder() || forward;
    forward = expand() || forward;
    forward = decorate(false) || forward;
    forward = upgrade() || forward;
    // A crowded bag is what a person sees first: the materials go to it before the expansion.
    BagConfigure* bag = Models::user->getBag();
    if (bag != nullptr && static_cast<int>(Models::user->getGoodsCount()) * 4 >= bag->storage * 3 &&
        Models::user->isBagAbleToUpgrade()) {
        with("other", [&] { execute(rules::UpgradeBag{}); });
        forward = true;
    }
    forward = buyBeds() || forward;
    forward = recruit() || forward;
    forward = seatResidents() || forward;
    produced_ = produce();
    forward = produced_ || forward;
    forward = buyPlaces() || forward;
    forward = hurryLongWaits() || forward;
    cancelWhenStuck();
    return forward;
}

bool Bot::buyBeds() {
    // Beds are bought when every bed sleeps someone and the diamonds are there.
    HallInfo* hall = Models::building->getHall();
    if (hall == nullptr || !hall->hasPlaceholder() || !hallFull(hall) ||
        Models::user->getDiamond() < rules::kAddBedsPrice) {
        return false;
    }
    const std::size_t before = hall->getBedCount();
    with("beds", [&] { execute(rules::AddBeds{hall}); });
    return hall->getBedCount() > before;
}

bool Bot::hurryLongWaits() {
    const int plentiful = plentifulDiamonds();
    if (Models::user->getDiamond() < plentiful) {
        return false;
    }
    for (BaseFloorInfo* floor : Models::building->getFloors()) {
        if (!floor->isBuilding() || floor->getLeftTime() < kLongDecoration) {
            continue;
        }
        const int price = rules::fastBuildPrice(*floor);
        if (Models::user->getDiamond() - price < plentiful / 2) {
            return false;
        }
        hooks_.price("quick_build", price);
        with("quick_build", [&] { execute(rules::FastBuild{floor->getNumber()}); });
        return !floor->isBuilding();
    }
    for (BaseFloorInfo* floor : Models::building->getFloors()) {
        auto* factory = dynamic_cast<FactoryInfo*>(floor);
        StockingGoodsInfo* job = factory != nullptr ? factory->getStockingGoods() : nullptr;
        if (job == nullptr || job->getLeftTime() < kLongJob) {
            continue;
        }
        const int price = job->getFastStockNeedDiamond();
        if (Models::user->getDiamond() - price < plentiful / 2) {
            continue;
        }
        hooks_.price("finish_now", price);
        with("finish_now", [&] { execute(rules::FinishJob{factory}); });
        return true;
    }
    return false;
}

void Bot::cancelWhenStuck() {
    // An order for goods none of the player's shops can make is sent away; otherwise only a full
    // bag with nothing to send makes a person cancel: the order furthest from ready.
    cancelUnfillableOrders();
    // Full: what is being made already takes the places left, or leaves too few for a job.
    if (rules::bagLeftSpace(rules::State::current()) - pendingUnits() >= kJobRoom) {
        return;
    }
    int worst = -1;
    int worstLack = 0;
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        OrderInfo* order = Models::order->getOrder(static_cast<unsigned>(i));
        if (!order->hasState(OrderStateGenerated)) {
            if (order->hasState(OrderStateSending) || order->hasState(OrderStateWaiting)) {
                return;
            }
            continue;
        }
        int lack = 0;
        for (const auto& [key, count] : order->getGoods()) {
            lack += std::max(0, count - Models::user->getGoodsCount(key));
        }
        if (lack == 0) {
            return;  // this one can be sent
        }
        if (lack > worstLack) {
            worst = static_cast<int>(i);
            worstLack = lack;
        }
    }
    if (worst >= 0) {
        with("other", [&] { execute(rules::CancelOrder{static_cast<unsigned>(worst)}); });
    }
}

}  // namespace sim
