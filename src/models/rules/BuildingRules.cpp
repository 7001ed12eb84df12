/*
 * Decides and carries out what the player does with the tower: floors and expansion, factory jobs
 * and the elevator. A check returns a refusal, at times with a reason key, or an allowance with an
 * optional price; the matching execute repeats the check, settles the price and then lets the
 * model change itself. Made goods reach the stock in two steps: CollectGoods starts the
 * collecting, during which the unit already takes bag space, and CompleteCollect grants it. The
 * elevator rules move one state along from accepted through delivering and rewarded to idle.
 */
#include "models/rules/BuildingRules.h"

#include "configures/Configures.h"
#include "engine/base/Log.h"
#include "models/BuildingInfo.h"
#include "models/CollectionRoomInfo.h"
#include "models/ElevatorInfo.h"
#include "models/FactoryInfo.h"
#include "models/OrderFactoryInfo.h"
#include "models/RoughInfo.h"
#include "models/StockingGoodsInfo.h"
#include "models/UserInfo.h"
#include "models/rules/AccountRules.h"

namespace rules {

namespace {

// Pays what the verdict asks; false when it was refused or the holdings do not reach.
bool settle(State& state, const Verdict& verdict, Cover cover) {
    if (verdict.refused) {
        return false;
    }
    // An allowed verdict without a price succeeds with nothing paid.
    return !verdict.price || pay(state, *verdict.price, cover);
}

}  // namespace

// ---- floors ----------------------------------------------------------------------------------

Verdict check(const State& state, const Decorate& intent) {
    // The cast gives null for a floor of another kind as well as for a missing one, so both are
    // refused below.
    auto* rough = dynamic_cast<RoughInfo*>(state.building->getFloor(intent.floor));
    FloorConfigure* record = intent.record;
    if (rough == nullptr || record == nullptr) {
        return Verdict::refuse();
    }
    // The number of floors that already use this record is the index of the next one in
    // buildUnlock and cost. With buildUnlock {0, 2, 5} and two such floors, slot 2 asks for 5
    // activated factories; with three there is no entry left and the floor is refused.
    const int n = state.building->getFloorCount(record, false);
    if (n < 0 || static_cast<std::size_t>(n) >= record->buildUnlock.size()) {
        return Verdict::refuse();
    }
    const auto slot = static_cast<std::size_t>(n);
    if (static_cast<unsigned>(activatedFactories(state)) < record->buildUnlock[slot]) {
        return Verdict::refuse();
    }
    // One floor is built at a time. This comes after the unlock tests, so the reason is given only
    // for a floor that could otherwise be decorated.
    if (state.building->hasBuildingFloor()) {
        return Verdict::refuse(InfoKeys::OtherFloorDecorating);
    }
    // A slot without an entry in the cost list costs 0 coins.
    const int cost = slot < record->cost.size() ? record->cost[slot] : 0;
    return Verdict::allow(quote(state, Payment::coins(cost)));
}

bool execute(State& state, const Decorate& intent, Cover cover) {
    if (!settle(state, check(state, intent), cover)) {
        return false;
    }
    // This cannot be null: the check inside settle has just passed the same cast for the same
    // floor.
    auto* rough = dynamic_cast<RoughInfo*>(state.building->getFloor(intent.floor));
    state.building->decorateFloor(rough, intent.record);
    return true;
}

int fastBuildPrice(const BaseFloorInfo& floor) {
    // Worked out from the time left at the moment of the call, so the price execute charges can
    // differ from one shown earlier.
    return BuildingInfo::waitPrice(floor.getLeftTime());
}

Verdict check(const State& state, const FastBuild& intent) {
    BaseFloorInfo* floor = state.building->getFloor(intent.floor);
    if (floor == nullptr || !floor->isBuilding()) {
        return Verdict::refuse();
    }
    return Verdict::allow(quote(state, Payment::diamonds(fastBuildPrice(*floor))));
}

bool execute(State& state, const FastBuild& intent, Cover cover) {
    if (!settle(state, check(state, intent), cover)) {
        return false;
    }
    state.building->getFloor(intent.floor)->fastBuild();
    return true;
}

Verdict check(const State& /*state*/, const ActivateFloor& intent) {
    BaseFloorInfo* floor = intent.floor;
    // A floor is activated once, and only after its building time is over.
    if (floor == nullptr || floor->isBuilding() || floor->isActivated()) {
        return Verdict::refuse();
    }
    return Verdict::allow();
}

bool execute(State& state, const ActivateFloor& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    BuildingInfo* building = state.building;
    BaseFloorInfo* floor = intent.floor;
    // Activation comes first, because the configure update and the factory count below have to see
    // this floor as activated.
    floor->activateFloor();
    building->updateConfigure();
    // Without a configure or an order model the order capacity stays as it is; the activation
    // still goes on.
    if (building->getConfigure() != nullptr && state.orders != nullptr) {
        state.orders->updateOrderCapacity(building->getConfigure()->orderMax);
    }
    const int factories = activatedFactories(state);
    // Other kinds of floor leave the factory count unchanged, so they report no progress. The
    // value passed is the whole count.
    if (floor->getType() == FloorTypeFactory) {
        progressTo(state, AchievementType::FactoryFloors, factories);
    }
    // The comparison is "at least", so a room that is still absent past the limit is added at a
    // later activation; the null test keeps it to one room.
    if (factories >= Configures::system->collectionRoomOpenLimit &&
        building->getCollectionRoom() == nullptr) {
        // The collection room is added on top of the tower.
        auto found = Configures::floors->find(BaseFloorInfo::kCollectionRoomKey);
        // A missing record is only logged: the floor is already activated, so execute still
        // reports success.
        if (found == Configures::floors->end()) {
            engine::log("Building: no collection room record %u",
                        BaseFloorInfo::kCollectionRoomKey);
        } else {
            building->fastBuildFloor(&found->second);
        }
    }
    return true;
}

Verdict checkExpansionOffer(const State& state) {
    // Tested before the rough floors, so when both hold the reason given is that no expansion is
    // left.
    if (state.building->getNextExpand() == nullptr) {
        return Verdict::refuse(InfoKeys::NoMoreExpansion);
    }
    if (state.building->getFloorCount(FloorTypeRough, false) > 0) {
        return Verdict::refuse(InfoKeys::DecorateRoughFirst);
    }
    return Verdict::allow();
}

Verdict check(const State& state, const Expand& intent) {
    // The intent must hold the very record that is next now. An offer kept from before another
    // expansion no longer matches once the next record has moved on, so the old price cannot be
    // used.
    if (intent.expansion == nullptr || intent.expansion != state.building->getNextExpand()) {
        return Verdict::refuse();
    }
    return Verdict::allow(quote(state, Payment::stuff(intent.expansion->expandStuff)));
}

bool execute(State& state, const Expand& intent, Cover cover) {
    if (!settle(state, check(state, intent), cover)) {
        return false;
    }
    state.building->expandFloor();
    return true;
}

int expansionMaterialLack(const State& state, unsigned stuff) {
    BuildingExpandConfigure* next = state.building->getNextExpand();
    if (next == nullptr) {
        return 0;
    }
    auto wanted = next->expandStuff.find(stuff);
    // A material the expansion does not ask for counts as 0 required, so it is never lacking.
    const int required = wanted != next->expandStuff.end() ? wanted->second : 0;
    // With 8 required and 5 held the need is 3; with 10 held it is -2, which is returned as 0.
    const int need = required - state.user->getStuffCount(stuff);
    return need > 0 ? need : 0;
}

Verdict check(const State& state, const BuyExpansionMaterial& intent) {
    if (state.building->getNextExpand() == nullptr) {
        return Verdict::refuse(InfoKeys::NoMoreExpansion);
    }
    const int need = expansionMaterialLack(state, intent.stuff);
    if (need < 1) {
        return Verdict::refuse();
    }
    auto found = Configures::stuff->find(intent.stuff);
    const int unit = found != Configures::stuff->end() ? found->second.diamond : 0;
    return Verdict::allow(quote(state, Payment::diamonds(need * unit)));
}

bool execute(State& state, const BuyExpansionMaterial& intent, Cover cover) {
    // Taken before the payment, so the grant matches the need that was priced.
    const int need = expansionMaterialLack(state, intent.stuff);
    if (!settle(state, check(state, intent), cover)) {
        return false;
    }
    grant(state, Payment::stuff({{intent.stuff, need}}));
    return true;
}

// ---- factories -------------------------------------------------------------------------------

int activatedFactories(const State& state) {
    // The flag limits the count to activated floors, so a factory still being built does not
    // unlock anything.
    return state.building->getFloorCount(FloorTypeFactory, true);
}

bool isLineLocked(const State& state, FactoryInfo& factory, unsigned line) {
    GoodsConfigure* goods = factory.getLineGoods(line);
    // The number of activated factories must exceed the unlock value: goods with unlock 2 stay
    // locked at two factories and open at the third.
    return goods == nullptr || goods->unlock >= activatedFactories(state);
}

int bagLeftSpace(const State& state) {
    BagConfigure* bag = state.user->getBag();
    // The goods count is unsigned, so it is widened to a signed type first. An overfull bag then
    // gives a negative space instead of wrapping round to a huge one.
    long long left =
        (bag != nullptr ? bag->storage : 0) - static_cast<long long>(state.user->getGoodsCount());
    for (BaseFloorInfo* floor : state.building->getFloors()) {
        // Units being collected are not in the stock yet but will land there, so their places are
        // held. Storage 50 with 45 goods and 3 units on the way leaves 2.
        if (floor->getType() == FloorTypeFactory) {
            left -= static_cast<long long>(
                static_cast<FactoryInfo*>(floor)->getCollectingGoods().size());
        }
    }
    return static_cast<int>(left);
}

Verdict check(const State& state, const BuyFactorySlot& intent) {
    if (intent.factory == nullptr) {
        return Verdict::refuse();
    }
    return Verdict::allow(
        quote(state, Payment::diamonds(intent.factory->getUnlockGridCostDiamond())));
}

bool execute(State& state, const BuyFactorySlot& intent, Cover cover) {
    if (!settle(state, check(state, intent), cover)) {
        return false;
    }
    intent.factory->addCapacity();
    return true;
}

Verdict check(const State& state, const StartJob& intent) {
    FactoryInfo* factory = intent.factory;
    // The order matters: the factory is tested before it is used, and the line number is checked
    // against the line count before isLineLocked looks up its goods.
    if (factory == nullptr || !factory->isActivated() || factory->isBuilding() ||
        intent.line >= factory->getLineCount() || isLineLocked(state, *factory, intent.line)) {
        return Verdict::refuse();
    }
    // Waiting jobs fill the grid; when they equal its size there is no slot for another.
    if (factory->getWaitingGoodsCount() == static_cast<int>(factory->getGridSize())) {
        return Verdict::refuse(InfoKeys::FactoryQueueFull);
    }
    // The ingredients are paid when the job is queued, not when its production starts. CancelJob
    // gives back the cost kept in the job.
    return Verdict::allow(quote(state, Payment::goods(factory->getStockCost(intent.line))));
}

bool execute(State& state, const StartJob& intent, Cover cover) {
    if (!settle(state, check(state, intent), cover)) {
        return false;
    }
    intent.factory->addToStockList(intent.line);
    return true;
}

Verdict check(const State& state, const CancelJob& intent) {
    FactoryInfo* factory = intent.factory;
    // The slot is held against the grid size before the factory is asked for it; a slot without a
    // job ends in the same refusal.
    StockingGoodsInfo* job = factory != nullptr && intent.slot < factory->getGridSize()
                                 ? factory->getWaitingGoods(intent.slot)
                                 : nullptr;
    if (job == nullptr) {
        return Verdict::refuse();
    }
    GoodsConfigure* basic = Configures::getBasicGoods();
    long long others = 0;
    for (const auto& [key, count] : job->getCost()) {
        // The refund goes to two stores: basic goods need room in the warehouse, the rest is
        // summed up for the bag. A cost of 20 basic goods, 3 of one kind and 2 of another needs 20
        // free in the warehouse and 5 in the bag.
        if (basic != nullptr && key == basic->id) {
            if (state.user->getWarehouseLeftSpace() < static_cast<float>(count)) {
                return Verdict::refuse(InfoKeys::RefundNoWarehouseRoom);
            }
        } else {
            others += count;
        }
    }
    // Compared after the loop with the whole sum, since kinds that fit one by one may not fit
    // together. A refund is never given in part.
    if (others > bagLeftSpace(state)) {
        return Verdict::refuse(InfoKeys::RefundNoBagRoom);
    }
    return Verdict::allow();
}

bool execute(State& state, const CancelJob& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    StockingGoodsInfo* job = intent.factory->getWaitingGoods(intent.slot);
    // The cost is copied and granted while the job still exists.
    grant(state, Payment::goods(CountMap(job->getCost().begin(), job->getCost().end())));
    intent.factory->cancelStock(intent.slot);  // the returned job is freed here
    return true;
}

Verdict check(const State& state, const FinishJob& intent) {
    StockingGoodsInfo* job =
        intent.factory != nullptr ? intent.factory->getStockingGoods() : nullptr;
    if (job == nullptr) {
        return Verdict::refuse();
    }
    // This is about the job in production, not the waiting ones, and the job itself names the
    // price.
    return Verdict::allow(quote(state, Payment::diamonds(job->getFastStockNeedDiamond())));
}

bool execute(State& state, const FinishJob& intent, Cover cover) {
    if (!settle(state, check(state, intent), cover)) {
        return false;
    }
    intent.factory->finishStock();
    return true;
}

Verdict check(const State& state, const CollectGoods& intent) {
    FactoryInfo* factory = intent.factory;
    if (factory == nullptr || factory->getStockedGoods().empty()) {
        return Verdict::refuse();
    }
    // One free place is enough, as each call collects a single unit.
    if (bagLeftSpace(state) < 1) {
        return Verdict::refuse(InfoKeys::BagFull);
    }
    // A unit named by the caller must still be among the made goods; with no unit named, execute
    // takes the first.
    if (intent.unit && factory->getStockedGoods().count(*intent.unit) == 0) {
        return Verdict::refuse();
    }
    return Verdict::allow();
}

std::optional<unsigned> execute(State& state, const CollectGoods& intent) {
    if (check(state, intent).refused) {
        return std::nullopt;
    }
    const unsigned unit =
        intent.unit ? *intent.unit : intent.factory->getStockedGoods().begin()->first;
    // Nothing is granted here. The unit goes back to the caller, who passes it to CompleteCollect
    // when the collecting ends.
    intent.factory->collectStockedGoods(unit);
    return unit;
}

Verdict check(const State& /*state*/, const CompleteCollect& intent) {
    // Bag space is not tested again, because bagLeftSpace has counted the unit since its
    // collecting began. Refusing now would strand it.
    if (intent.factory == nullptr || intent.factory->getCollectingGoods().count(intent.unit) == 0) {
        return Verdict::refuse();
    }
    return Verdict::allow();
}

bool execute(State& state, const CompleteCollect& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    // The unit is the key of one made piece; finishCollect turns it into the id of the goods,
    // which is what the stock counts.
    const unsigned goods = intent.factory->finishCollect(intent.unit);
    grant(state, Payment::goods({{goods, 1}}));
    progress(state, AchievementType::GoodsCollected);
    return true;
}

Verdict check(const State& /*state*/, const CollectStuff& intent) {
    FactoryInfo* factory = intent.factory;
    // No bag test here: bagLeftSpace counts goods, and materials take none of that space.
    if (factory == nullptr || factory->getDroppedStuff().empty()) {
        return Verdict::refuse();
    }
    if (intent.unit && factory->getDroppedStuff().count(*intent.unit) == 0) {
        return Verdict::refuse();
    }
    return Verdict::allow();
}

std::optional<unsigned> execute(State& state, const CollectStuff& intent) {
    if (check(state, intent).refused) {
        return std::nullopt;
    }
    const unsigned unit =
        intent.unit ? *intent.unit : intent.factory->getDroppedStuff().begin()->first;
    // Materials have no collecting step in between: the piece is taken from the factory and
    // granted in the same call.
    const unsigned stuff = intent.factory->collectDroppedStuff(unit);
    grant(state, Payment::stuff({{stuff, 1}}));
    return unit;
}

Verdict check(const State& /*state*/, const UpgradeFactory& intent) {
    FactoryInfo* factory = intent.factory;
    if (factory == nullptr || factory->isFullLevel() || !factory->isAbleToUpgrade()) {
        return Verdict::refuse();
    }
    // Allowed without a price: the factory's own conditions decide, and nothing is paid.
    return Verdict::allow();
}

bool execute(State& state, const UpgradeFactory& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    intent.factory->upgradeLevel();
    return true;
}

// ---- the elevator ----------------------------------------------------------------------------

namespace {

ElevatorInfo* elevatorOf(const State& state) {
    // A missing building and a tower without an elevator both come out as null, so callers need a
    // single test.
    return state.building != nullptr ? state.building->getElevator() : nullptr;
}

Verdict needElevator(const State& state) {
    return elevatorOf(state) != nullptr ? Verdict::allow() : Verdict::refuse();
}

}  // namespace

Verdict check(const State& state, const AcceptPassenger&) {
    return needElevator(state);
}

bool execute(State& state, const AcceptPassenger& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    elevatorOf(state)->setState(ElevatorAccepted);
    return true;
}

Verdict check(const State& state, const DropPassenger&) {
    return needElevator(state);
}

bool execute(State& state, const DropPassenger& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    elevatorOf(state)->setState(ElevatorIdle);
    return true;
}

Verdict check(const State& state, const DeliverPassenger& intent) {
    ElevatorInfo* elevator = elevatorOf(state);
    // Only a passenger who was accepted can be delivered, so a repeated call in the delivering
    // state is refused.
    if (elevator == nullptr || elevator->getState() != ElevatorAccepted) {
        return Verdict::refuse();
    }
    // A wrong floor changes nothing: the elevator stays accepted and the player can try another
    // floor.
    if (static_cast<int>(intent.floor) != elevator->getTargetFloor()) {
        return Verdict::refuse(InfoKeys::ElevatorWrongFloor);
    }
    return Verdict::allow();
}

bool execute(State& state, const DeliverPassenger& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    elevatorOf(state)->setState(ElevatorDelivering);
    return true;
}

Verdict check(const State& state, const RewardPassenger&) {
    ElevatorInfo* elevator = elevatorOf(state);
    // The reward is tied to the delivering state, which execute leaves at its end, so one ride is
    // not rewarded twice.
    if (elevator == nullptr || elevator->getState() != ElevatorDelivering) {
        return Verdict::refuse();
    }
    return Verdict::allow();
}

bool execute(State& state, const RewardPassenger& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    ElevatorInfo* elevator = elevatorOf(state);
    // The count and the type are read before the state changes further down.
    const int count = static_cast<int>(elevator->getRewardCount());
    switch (elevator->getRewardType()) {
        case BazaariumItemCoin:
            grant(state, Payment::coins(count));
            break;
        case BazaariumItemDiamond:
            grant(state, Payment::diamonds(count));
            break;
        case BazaariumItemGoods:
            // Without a basic goods record nothing is granted, yet the ride still ends as rewarded
            // and counts as a task. The same goes for the reward types not listed here.
            if (GoodsConfigure* basic = Configures::getBasicGoods()) {
                grant(state, Payment::goods({{basic->id, count}}));
            }
            break;
        default:
            break;
    }
    elevator->setState(ElevatorRewarded);
    progress(state, AchievementType::ElevatorTasks);
    return true;
}

// There is no check for this intent: the elevator is set to idle from whatever state it is in, and
// false means there is no elevator.
bool execute(State& state, const EndPassenger&) {
    ElevatorInfo* elevator = elevatorOf(state);
    if (elevator == nullptr) {
        return false;
    }
    elevator->setState(ElevatorIdle);
    return true;
}

}  // namespace rules
